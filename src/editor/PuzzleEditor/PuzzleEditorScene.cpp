// The scene "PuzzleEditor":
//
//   PuzzleEditor            EditorUi, PuzzleEditor, VectorObjectEditor, OutlineTracer, SaveNameDialog,
//                           SelectImageDialog, PickObjectInRenderTexture, PuzzleEditorSession
//     Editor Light
//     Preview               MeshPreviewRenderer turns this: the 3D preview beside the panels
//       Preview Camera
//       Preview Mesh 1, 2   the vector object editor's previews (polygon, or the two cut pieces)
//       Piece Previews      one child per piece (PuzzleEditor.m_PreviewMeshRoot)
//     Board                 LevelArrangementController; shown in the arrangement
//       Board Camera, Board Slab, Screw Tray (the screw source)
//       Board Root          the level's frame: pieces and their screws
#include "editor/PuzzleEditor/PuzzleEditorScene.h"

#include "editor/PuzzleEditor/PuzzleEditorAutoplay.h"
#include "editor/PuzzleEditor/PuzzleEditorSession.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/GameState.h"
#include "game/Looks/GameLooks.h"
#include "game/templates/GameTemplates.h"

#include <cstdlib>

namespace Tollendal::Joinwright::Editor
{
namespace
{
// Both are read only while the scene is being built, so a change has no effect on a scene that
// already exists.
bool g_autoplay = false, g_headless = true;
// Set from the command line once the session has begun (after its reset).
const GameStateReset kRunOptionsReset("Puzzle editor options", GameStateKind::Session,
                                      []
                                      {
                                          // These repeat the initial values above, so that a new
                                          // session starts like a fresh process; keep the two in
                                          // step.
                                          g_autoplay = false;
                                          g_headless = true;
                                      });

// Creates a visible object without a collider. Anything that must be found by a physics query
// needs one added by the caller, as the screw tray does below.
SceneObject* Solid(const char* name, SceneObject* parent, std::shared_ptr<Mesh> mesh,
                   std::shared_ptr<Material> m)
{
    SceneObject* o = SceneObject::Create(name, parent);
    o->AddComponent<MeshFilter>()->mesh = mesh;
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(m));
    return o;
}

// Builds the whole tree and then wires it: objects and cameras come first, then the components
// that need handles to them, and last the session that gathers those handles for the panels.
void BuildPuzzleEditorScene(Scene&)
{
    SceneObject* root = SceneObject::Create("PuzzleEditor");
    auto* ui = root->AddComponent<EditorUi>();

    SceneObject* light = SceneObject::Create("Editor Light", root);
    light->GetTransform().SetLocalRotation(Math::Euler(60.0f, -25.0f, 0.0f));
    auto* sun = light->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Rgba(1.0f, 0.97f, 0.92f, 1.0f);

    // The preview: pieces lie in the XZ plane with their thickness along +Y; the camera looks down.
    SceneObject* preview = SceneObject::Create("Preview", root);
    // The camera is a child of the root and not of Preview. Preview is what the turntable turns,
    // and a camera below it would turn along, so the pieces would seem to stand still.
    SceneObject* previewCam = SceneObject::Create("Preview Camera", root);
    // Aims the view at the origin: pitched down by 70 degrees from a height of 13.5, the axis
    // moves forward 13.5 / tan 70, about 4.9, before it meets the XZ plane.
    previewCam->GetTransform().SetLocalPosition({0, 13.5f, -4.9f});
    previewCam->GetTransform().SetLocalRotation(Math::Euler(70.0f, 0.0f, 0.0f));
    auto* pcam = previewCam->AddComponent<Camera>();
    pcam->background = Rgba::Hex(0x1f232a);
    pcam->depth = 1;
    auto wood = GameLooks::WoodMaterial(0);
    // The highlight is a clone because the wood material is shared by the first preview mesh, the
    // piece previews and the arrangement. Setting the colour on the original would tint them all.
    auto highlight = wood->Clone();
    highlight->SetColor(Rgba(1.0f, 0.85f, 0.45f, 1.0f));
    auto* mesh1 = SceneObject::Create("Preview Mesh 1", preview)->AddComponent<MeshGenerator>();
    mesh1->Object().AddComponent<MeshRenderer>()->SetSharedMaterial(wood);
    auto* mesh2 = SceneObject::Create("Preview Mesh 2", preview)->AddComponent<MeshGenerator>();
    // A different wood from the first mesh, so the two halves of a cut can be told apart.
    mesh2->Object().AddComponent<MeshRenderer>()->SetSharedMaterial(GameLooks::WoodMaterial(2));
    SceneObject* pieceRoot = SceneObject::Create("Piece Previews", preview);

    // The arrangement board, seen from above: polygon x is board X, polygon y board Z.
    SceneObject* board = SceneObject::Create("Board", root);
    SceneObject* boardCam = SceneObject::Create("Board Camera", board);
    // Straight above the board and pitched by 90 degrees, so the pieces are seen without any tilt.
    boardCam->GetTransform().SetLocalPosition({0, 19, 0});
    boardCam->GetTransform().SetLocalRotation(Math::Euler(90.0f, 0.0f, 0.0f));
    auto* bcam = boardCam->AddComponent<Camera>();
    bcam->background = Rgba::Hex(0x23272e);
    bcam->depth = 1;
    auto* slab =
        Solid("Board Slab", board, GameplayTemplates::BoxMesh({-4.6f, -1.0f, -7.2f}, {4.6f, -0.4f, 7.2f}, ""),
              GameLooks::BoardMaterial());
    slab->GetComponent<MeshRenderer>()->castShadows = false;
    SceneObject* tray =
        Solid("Screw Tray", board, GameplayTemplates::BoxMesh({-1.0f, -0.6f, -1.0f}, {1.0f, -0.3f, 1.0f}, ""),
              GameLooks::ScrewMaterial(1));
    // The tray spans x from 6 to 8, clear of the slab, whose edge is at 4.6, so it does not cover
    // any of the board.
    tray->GetTransform().SetLocalPosition({7.0f, 0, 5.5f});
    // The collider has the tray's 2 by 2 footprint but is 1.2 high against the mesh's 0.3, so it
    // also takes in space above the tray, where the screw sits.
    tray->AddComponent<BoxCollider>()->size = {2.0f, 1.2f, 2.0f};
    Solid("Tray Screw", tray, GameLooks::ScrewHeadMesh(0), GameLooks::ScrewMaterial(0));
    SceneObject* boardRoot = SceneObject::Create("Board Root", board);

    auto* arrangement = board->AddComponent<LevelArrangementController>();
    arrangement->m_MeshSpawnRoot = Handle<SceneObject>(boardRoot);
    arrangement->m_RenderCamera = Handle<Camera>(bcam);
    arrangement->m_ScrewSpawner = Handle<SceneObject>(tray);
    arrangement->m_WoodNormal = wood;
    arrangement->m_WoodHighlighted = highlight;
    arrangement->m_Chalk = GameLooks::ChalkMaterial();

    auto* vectorEditor = root->AddComponent<VectorObjectEditor>();
    vectorEditor->m_MeshGenerator1 = Handle<MeshGenerator>(mesh1);
    vectorEditor->m_MeshGenerator2 = Handle<MeshGenerator>(mesh2);
    auto* tracer = root->AddComponent<OutlineTracer>();
    Handle<VectorObjectEditor> ve(vectorEditor);
    // Connects tracing to editing: each new outline goes to the vector editor together with its
    // factor. The callback holds a Handle and tests it, so it does nothing if the vector editor is
    // gone.
    tracer->m_OnNewTracePoints.push_back(
        [ve](const std::vector<Vec2>& points, float factor)
        {
            if (ve) ve->OnNewTracePoints(points, factor);
        });

    auto* editor = root->AddComponent<PuzzleEditor>();
    editor->m_VectorObjectEditor = ve;
    editor->m_PreviewMeshRoot = Handle<SceneObject>(pieceRoot);
    editor->m_PreviewMaterial = wood;
    editor->m_PreviewHighlightMaterial = highlight;
    editor->m_LevelArrangement = Handle<LevelArrangementController>(arrangement);

    auto* picker = root->AddComponent<PickObjectInRenderTexture>();
    picker->m_RenderCamera = Handle<Camera>(pcam);
    // Starts disabled to match PuzzleEditor, whose m_PieceSelectorEnabled is false until a piece
    // is to be picked.
    picker->SetEnabled(false);
    auto* turntable = root->AddComponent<MeshPreviewRenderer>();
    turntable->m_PreviewObject = Handle<SceneObject>(preview);

    // The session is the one object the panels are given, so a component they show has to be
    // handed over here. Panel code checks several of these handles and draws nothing for an empty
    // one.
    auto* session = root->AddComponent<PuzzleEditorSession>();
    session->m_Ui = Handle<EditorUi>(ui);
    session->m_Editor = Handle<PuzzleEditor>(editor);
    session->m_VectorEditor = ve;
    session->m_Tracer = Handle<OutlineTracer>(tracer);
    session->m_Arrangement = Handle<LevelArrangementController>(arrangement);
    session->m_SaveDialog = Handle<SaveNameDialog>(root->AddComponent<SaveNameDialog>());
    session->m_ImageDialog = Handle<SelectImageDialog>(root->AddComponent<SelectImageDialog>());
    session->m_PieceSelector = Handle<PickObjectInRenderTexture>(picker);
    session->m_PreviewTurntable = Handle<MeshPreviewRenderer>(turntable);
    session->m_PreviewCamera = Handle<Camera>(pcam);
    session->m_BoardCamera = Handle<Camera>(bcam);
    session->m_PreviewRoot = Handle<SceneObject>(preview);
    session->m_BoardRoot = Handle<SceneObject>(board);
    session->m_PointCount.m_VectorObjectEditor = ve;
    // Points at Preview, which holds both preview meshes and the piece previews; the board and its
    // screws are outside it.
    session->m_VertexCount.m_AllMeshesRoot = Handle<SceneObject>(preview);
    // The editor starts outside the arrangement, so the board is hidden, along with the Board
    // Camera below it. This comes last, after the board's children and controller have been
    // created and connected.
    board->SetActive(false);

    if (g_autoplay)
    {
        auto* autoplay = root->AddComponent<PuzzleEditorAutoplay>();
        autoplay->m_Headless = g_headless;
        // getenv returns null when the variable is not set, and m_ScreenshotDir then keeps its
        // default.
        if (const char* shots = std::getenv("JOINWRIGHT_EDITOR_SHOTS")) autoplay->m_ScreenshotDir = shots;
    }
}
} // namespace

// Call this after the session's reset, which would put the defaults back, and before the scene is
// built, which reads both values.
void SetPuzzleEditorAutoplay(bool autoplay, bool headless)
{
    g_autoplay = autoplay;
    g_headless = headless;
}
} // namespace Tollendal::Joinwright::Editor

// Only stores the builder under its name; no object is created until the scene is loaded. The
// builder has internal linkage, so this function is how other code makes the scene available.
void RegisterPuzzleEditorScene()
{
    Engine::Get().Scenes().Register("PuzzleEditor", Tollendal::Joinwright::Editor::BuildPuzzleEditorScene);
}
