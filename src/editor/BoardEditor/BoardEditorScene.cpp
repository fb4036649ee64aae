/*
 * Builds the board editor's scene from code: cameras and light, the reference board with the level
 * root under the validator, the screw tray, the palette entries, and the LevelEditor with its
 * panels. BuildBoardEditorScene registers the templates, creates the objects and then ties them
 * together through handles, so the validator and the level root must exist before the editor that
 * receives them. Some object names are part of the contract, since the pointer and panel code look
 * up "Reference" and "Palette" by name. The run options are kept in one static value that the
 * builder reads to decide whether to add the built-in designer.
 */
#include "editor/BoardEditor/BoardEditorScene.h"

#include "editor/BoardEditor/BoardEditorAutoplay.h"
#include "editor/BoardEditor/BoardEditorPanels.h"
#include "editor/BoardEditor/EditorHandles.h"
#include "editor/BoardEditor/LevelEditor.h"
#include "editor/BoardEditor/LevelValidator.h"
#include "editor/EditorUi/EditorUi.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/GameState.h"
#include "game/Levels/WoodPieces.h"
#include "game/Looks/GameLooks.h"
#include "game/templates/GameTemplates.h"

#include <algorithm>
#include <cmath>

namespace
{
// The value is created on the first call, so it is ready for any caller, whatever order the
// program's static objects are set up in.
BoardEditorRunOptions& Options()
{
    static BoardEditorRunOptions o;
    return o;
}
// Set once per run before the first scene (after the session's reset), so session state.
const Tollendal::Joinwright::GameStateReset kOptionsReset("Board editor options",
                                                          Tollendal::Joinwright::GameStateKind::Session,
                                                          [] { Options() = BoardEditorRunOptions{}; });

/// Where the board lies in the world: as the game's level, turned so the slabs' fronts face the camera.
const Vec3 kBoardPosition{0.0f, 0.0f, 16.0f};
/// Board-frame position of the screw source, to the right of the board.
const Vec3 kSpawnerOnBoard{6.3f, 0.0f, -5.2f};

/// A screw head standing on the board's up axis, `height` above its origin.
void AddScrewLook(SceneObject& parent, Vec3 at, const std::shared_ptr<Material>& material)
{
    SceneObject* head = SceneObject::Create("Head", &parent);
    head->GetTransform().SetLocalPosition(at);
    head->AddComponent<MeshFilter>()->mesh = GameLooks::ScrewHeadMesh(0);
    auto* r = head->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(material);
    r->shadowMesh = GameLooks::ScrewHeadShadowMesh();
}

// The box collider spans heights 0 to 1.4 above the origin and so encloses the head's position at
// 0.75. It sits on the root beside Screw_Editor because the pointer code looks for its target only
// on the object that was hit, not on parents.
void BuildScrewTemplate(SceneObject& root)
{
    auto* box = root.AddComponent<BoxCollider>();
    box->center = Vec3(0.0f, 0.7f, 0.0f);
    box->size = Vec3(0.6f, 1.4f, 0.6f);
    root.AddComponent<Screw_Editor>();
    AddScrewLook(root, Vec3(0.0f, 0.75f, 0.0f), GameLooks::ScrewMaterial(0));
}

void BuildBaseLevelTemplate(SceneObject& root)
{
    // Only a container: it is built, stored and removed while hidden.
    root.SetActive(false);
    // The same turn as the validator object gets, so a stored level has the orientation of the
    // board in the scene.
    root.GetTransform().SetLocalRotation(Math::Euler(-90.0f, 0.0f, 0.0f));
}

/// Keeps the board and the screw source in view beside the editor's panel column.
class EditorCameraFit : public Component
{
public:
    /// Fraction of the screen's width the panels take on the left.
    static float PanelFraction(int screenWidth)
    {
        // At a width of 1280 the panels take (290 + 20) / 1280, about 0.24 of the screen. Below
        // roughly 689 pixels the cap of 0.45 holds, so the board keeps at least 55 percent of the
        // width. A width of zero gives 0 instead of a division by zero.
        return screenWidth > 0
                   ? std::min(0.45f, (BoardEditorPanels::kColumnWidth + 20.0f) / float(screenWidth))
                   : 0.0f;
    }
    // Worked out again each frame, so the view follows a change of window size or field of view.
    void LateUpdate() override
    {
        Camera* cam = Object().GetComponent<Camera>();
        if (!cam) return;
        const ScreenState& s = Engine::Get().Screen();
        const float left = PanelFraction(s.width);
        cam->viewport = Rect{left, 0.0f, 1.0f - left, 1.0f};
        // The lower bound keeps the division by the aspect below from blowing up in an extremely
        // narrow view.
        const float aspect = std::max(0.1f, cam->Aspect());
        const float halfHeight = 7.8f, halfWidth = 7.4f;
        const float t = std::tan(glm::radians(cam->fieldOfView * 0.5f));
        // The larger need decides: at aspect 1.2 the width asks for 7.4 / 1.2 = 6.2, so the
        // height's 7.8 wins; at aspect 0.8 the width asks for 9.25 and wins. With a 60 degree
        // field of view, 7.8 / 0.577 puts the camera about 13.5 in front of the board.
        const float distance = std::max(halfHeight, halfWidth / aspect) / t;
        // Shifted right of the board's centre because the tray reaches x = 7.2 while the board
        // ends at 4.6; the view then covers at least -6.5 to 8.3.
        cam->GetTransform().SetPosition(Vec3(0.9f, 0.0f, kBoardPosition.z - distance));
    }
};
} // namespace

void RegisterBoardEditor()
{
    Engine::Get().Scenes().Register("BoardEditor", BuildBoardEditorScene);
}

void BuildBoardEditorScene(Scene&)
{
    Templates::Register("BoardEditor/Screw", BuildScrewTemplate);
    Templates::Register("BoardEditor/BaseLevel", BuildBaseLevelTemplate);
    WoodPieces::RegisterTemplates();

    SceneObject* stuff = SceneObject::Create("Editor Stuff");
    SceneObject* camObject = SceneObject::Create("Editor Camera", stuff);
    auto* cam = camObject->AddComponent<Camera>();
    cam->isMain = true;
    cam->background = Rgba::Hex(0x2b3340);
    // Only a starting place: EditorCameraFit moves the camera in its LateUpdate.
    camObject->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -2.5f));
    camObject->AddComponent<EditorCameraFit>();
    // Clears the whole window (the panel column too) before the board's camera draws its part.
    SceneObject* backdrop = SceneObject::Create("Backdrop Camera", stuff);
    auto* backdropCam = backdrop->AddComponent<Camera>();
    // With an empty mask this camera draws no objects, only its background colour.
    backdropCam->cullingMask = 0;
    backdropCam->depth = -10;
    backdropCam->background = Rgba::Hex(0x1e232b);
    SceneObject* light = SceneObject::Create("Directional Light", stuff);
    light->GetTransform().SetLocalRotation(Math::Euler(50.0f, -30.0f, 0.0f));
    auto* sun = light->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Rgba(1.0f, 0.96f, 0.9f, 1.0f);
    stuff->AddComponent<EditorPointer>();

    SceneObject* validatorObject = SceneObject::Create("Level Validator");
    // This object is the board's frame. The reference board and the level root are its children,
    // so positions on the board are local to it.
    validatorObject->GetTransform().SetLocalPose(kBoardPosition, Math::Euler(-90.0f, 0.0f, 0.0f));
    auto* validator = validatorObject->AddComponent<LevelValidator>();
    // The drag code in EditorHandles.cpp accepts only hits on an object with exactly this name and
    // converts them into its parent's axes. Renaming it, or moving it under another parent, would
    // break the dragging of pieces and screws.
    SceneObject* reference = SceneObject::Create("Reference", validatorObject);
    reference->AddComponent<MeshFilter>()->mesh =
        GameplayTemplates::BoxMesh({-4.6f, -0.5f, -7.2f}, {4.6f, 0.0f, 7.2f}, "ReferenceBoard");
    auto* boardRenderer = reference->AddComponent<MeshRenderer>();
    boardRenderer->SetSharedMaterial(GameLooks::BoardMaterial());
    boardRenderer->castShadows = false;
    auto* boardCollider = reference->AddComponent<BoxCollider>();
    // Matches the mesh above: 9.2 by 14.4, with the top face at height 0, where the pointer's ray
    // lands.
    boardCollider->center = Vec3(0.0f, -0.25f, 0.0f);
    boardCollider->size = Vec3(9.2f, 0.5f, 14.4f);
    SceneObject* levelRoot = SceneObject::Create("Level Root", validatorObject);

    SceneObject* spawner = SceneObject::Create("Screw Spawner", stuff);
    // The tray belongs to the editor's content, not to the validator, so its board-frame position
    // is converted to a world pose here. The validator's pose must already be set.
    spawner->GetTransform().SetPositionAndRotation(
        validatorObject->GetTransform().TransformPoint(kSpawnerOnBoard),
        validatorObject->GetTransform().Rotation());
    spawner->AddComponent<MeshFilter>()->mesh =
        GameplayTemplates::BoxMesh({-0.9f, -0.3f, -0.9f}, {0.9f, 0.1f, 0.9f}, "ScrewTray");
    spawner->AddComponent<MeshRenderer>()->SetSharedMaterial(GameLooks::WoodMaterial(2));
    auto* spawnerCollider = spawner->AddComponent<BoxCollider>();
    // Reaches from height -0.3 to 0.9, so it takes in the tray and the positions of the four heads
    // at 0.45, and a press on a head counts as one on the tray.
    spawnerCollider->center = Vec3(0.0f, 0.3f, 0.0f);
    spawnerCollider->size = Vec3(1.8f, 1.2f, 1.8f);
    for (Vec3 at : {Vec3(-0.4f, 0.45f, -0.4f), Vec3(0.4f, 0.45f, -0.4f), Vec3(-0.4f, 0.45f, 0.4f),
                    Vec3(0.4f, 0.45f, 0.4f)})
        AddScrewLook(*spawner, at, GameLooks::ScrewMaterial(0));

    SceneObject* palette = SceneObject::Create("Palette", stuff);
    // The entries have no looks of their own; BoardEditorPanels reads the buttons under this
    // object and draws them.
    for (const std::string& name : WoodPieces::Names())
    {
        SceneObject* entry = SceneObject::Create("WoodPiece_Button " + name, palette);
        auto* button = entry->AddComponent<WoodPiece_Button>();
        button->m_WoodPiece = WoodPieces::TemplatePath(name);
        button->m_Label = name;
    }

    SceneObject* editorObject = SceneObject::Create("Board Editor");
    auto* editor = editorObject->AddComponent<LevelEditor>();
    editor->m_LevelRoot = Handle<Transform>(&levelRoot->GetTransform());
    editor->m_LevelValidator = Handle<LevelValidator>(validator);
    editor->m_SceneStuff = Handle<SceneObject>(stuff);
    editor->m_WoodMaterial = GameLooks::WoodMaterial(0);
    // Cloned so that the tint for the selected piece does not colour the unselected ones, which
    // use the original material. The screw materials below follow the same rule.
    editor->m_SelectedWoodMaterial = GameLooks::WoodMaterial(0)->Clone();
    editor->m_SelectedWoodMaterial->SetColor("_Color", Rgba(0.6f, 0.85f, 1.0f, 1.0f));
    editor->m_ScrewMaterial = GameLooks::ScrewMaterial(0);
    editor->m_SelectedScrewMaterial = GameLooks::ScrewMaterial(0)->Clone();
    editor->m_SelectedScrewMaterial->SetColor("_Color", Rgba(1.0f, 0.5f, 0.2f, 1.0f));

    // The panels live outside the editor's content: they stay (hidden) through a play test, so a
    // button that starts one never switches off the panel layer that is drawing it.
    SceneObject* uiObject = SceneObject::Create("Editor UI");
    auto* ui = uiObject->AddComponent<EditorUi>();
    auto* panels = uiObject->AddComponent<BoardEditorPanels>();
    // Both handles must be set before the panels' Start, which registers nothing when m_Ui is
    // empty.
    panels->m_Editor = Handle<LevelEditor>(editor);
    panels->m_Ui = Handle<EditorUi>(ui);

    // The options are read while the scene is built, so a change made later does not add the
    // designer to a scene that already stands.
    if (Options().autoplay)
        editorObject->AddComponent<BoardEditorAutoplay>()->m_Headless = Options().headless;
}

void SetBoardEditorRunOptions(const BoardEditorRunOptions& options)
{
    Options() = options;
}

const BoardEditorRunOptions& GetBoardEditorRunOptions()
{
    return Options();
}

bool BoardEditorSessionFinished()
{
    return BoardEditorAutoplay::SessionFinished();
}
