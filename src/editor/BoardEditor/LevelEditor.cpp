/*
 * Builds and changes the board under the level root and keeps selection, edit mode and undo
 * history in step with it. Update handles a left press, Delete, the undo keys and the screw being
 * carried; LateUpdate then compares the board with the last recorded description and stores a
 * difference as one step. Selection and mode are static, so the handles and panels reach them
 * without a pointer, while materials and buttons are reached through Instance. Undo, Redo and
 * OpenSavedLevel all rebuild the board through ApplyBoard, which destroys the old pieces, so
 * pointers to handles do not survive them.
 */
#include "editor/BoardEditor/LevelEditor.h"

#include "editor/BoardEditor/EditorHandles.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/GameState.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Levels/BoardLevel.h"
#include "game/Levels/WoodPieces.h"
#include "game/Services/EventLog.h"

#include <chrono>
#include <cmath>

using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::LevelLoader;

Handle<LevelEditor> LevelEditor::Instance;
Handle<Plank_Editor> LevelEditor::m_SelectedWoodPiece;
Handle<Screw_Editor> LevelEditor::m_SelectedScrew;
// Set when a screw selection is requested and cleared by the next left press that Update handles,
// so that press does not undo a selection made just before it.
bool LevelEditor::m_ScrewSetThisFrame = false;
bool LevelEditor::m_PlankAddedThisFrame = false;
LevelEditor::EEditMode LevelEditor::m_EditMode = LevelEditor::EEditMode::Default;
std::function<void()> LevelEditor::s_OnPlayTestEnded;

namespace
{
// The editor's selection, mode and hook live across the play test's scene loads: session state.
const Tollendal::Joinwright::GameStateReset kStaticsReset("LevelEditor",
                                                          Tollendal::Joinwright::GameStateKind::Session,
                                                          []
                                                          {
                                                              LevelEditor::ResetStatics();
                                                              // Cleared here and not in ResetStatics, because
                                                              // OnDestroy also calls ResetStatics and the hook has
                                                              // to outlast a single editor.
                                                              LevelEditor::s_OnPlayTestEnded = nullptr;
                                                          });

/// Every material of the first mesh renderer in the object's hierarchy becomes `material`.
void SetScrewMaterials(Screw_Editor* screw, const std::shared_ptr<Material>& material)
{
    if (!screw || !material) return;
    if (MeshRenderer* r = screw->Object().GetComponentInChildren<MeshRenderer>(true))
        for (auto& m : r->sharedMaterials)
            m = material;
}

void SetWoodMaterial(Plank_Editor* piece, const std::shared_ptr<Material>& material)
{
    if (!piece || !material) return;
    if (MeshRenderer* r = piece->Object().GetComponent<MeshRenderer>()) r->SetSharedMaterial(material);
}

// Decides whether LateUpdate records a step. Pieces and screws are compared by index, so the same
// pieces in another order count as a change.
bool SameBoard(const BoardLevelSetup& a, const BoardLevelSetup& b)
{
    if (a.m_Planks.size() != b.m_Planks.size()) return false;
    // The tolerance absorbs float noise from reading positions back out of transforms; without it
    // an untouched board could produce undo steps.
    auto near = [](float x, float y) { return std::abs(x - y) < 1e-3f; };
    auto nearAngle = [](float x, float y)
    {
        // Angles are compared around the circle: 359.995 against 0 gives d = 359.995, which is
        // above 359.99 and so counts as equal, and 360 against 0 gives d = 0.
        const float d = std::fmod(std::abs(x - y), 360.0f);
        return d < 1e-2f || d > 360.0f - 1e-2f;
    };
    for (size_t i = 0; i < a.m_Planks.size(); ++i)
    {
        const BoardPlankSetup &p = a.m_Planks[i], &q = b.m_Planks[i];
        if (p.m_WoodPieceName != q.m_WoodPieceName || p.m_ScrewPositions.size() != q.m_ScrewPositions.size())
            return false;
        if (!near(p.m_LocalPositionOffset.x, q.m_LocalPositionOffset.x) ||
            !near(p.m_LocalPositionOffset.y, q.m_LocalPositionOffset.y))
            return false;
        for (int k = 0; k < 3; ++k)
            if (!nearAngle(p.m_LocalRotation[k], q.m_LocalRotation[k])) return false;
        for (size_t j = 0; j < p.m_ScrewPositions.size(); ++j)
            if (!near(p.m_ScrewPositions[j].x, q.m_ScrewPositions[j].x) ||
                !near(p.m_ScrewPositions[j].y, q.m_ScrewPositions[j].y))
                return false;
    }
    return true;
}
} // namespace

void LevelEditor::ResetStatics()
{
    Instance.Reset();
    m_SelectedWoodPiece.Reset();
    m_SelectedScrew.Reset();
    m_ScrewSetThisFrame = false;
    m_PlankAddedThisFrame = false;
    m_EditMode = EEditMode::Default;
}

const MessageTable& LevelEditor::Messages() const
{
    static const MessageTable table({
        MessageEntry::Of<&LevelEditor::ResumeEditingNow>("ResumeEditing"),
    });
    return table;
}

// ---- Lifecycle ----

void LevelEditor::Awake()
{
    Instance = Handle<LevelEditor>(this);
    m_EditMode = EEditMode::Default;
    Level::s_IsPlayTesting = [] { return LevelEditor::IsPlayTesting(); };
    // The hooks capture nothing and go through Instance, so they hold no pointer to an editor that
    // may be gone. The event is logged only while an editor exists.
    Level::s_ResumeEditing = [](float delay)
    {
        if (LevelEditor* e = LevelEditor::Instance.Get())
            EventLog::Editor("play_test_complete", e->m_PlayTestName);
        LevelEditor::ResumeEditing(delay);
    };
}

void LevelEditor::Start()
{
    ValidateLevelAndActivateSaveButton();
    // The board at start is the baseline of the history; otherwise the first LateUpdate would
    // record the pieces already there as a change.
    if (LevelValidator* v = Validator()) m_Current = v->DescribeBoard("");
}

void LevelEditor::OnDestroy()
{
    // An editor that is no longer the registered one must leave the hooks and statics alone, since
    // they belong to its successor.
    if (Instance.Get() != this) return;
    // Has to come before ResetStatics, which puts the mode back to Default and would make this
    // test fail.
    if (IsPlayTesting()) LevelLoader::ClearBoardLevel();
    Level::s_IsPlayTesting = nullptr;
    Level::s_ResumeEditing = nullptr;
    ResetStatics();
}

// ---- Buttons and state ----

void LevelEditor::ValidateLevelAndActivateSaveButton()
{
    std::string error;
    LevelValidator* v = Validator();
    // Without a validator the board counts as not savable. The error text is dropped here; only
    // the button state is kept.
    m_SaveButtonUsable = v && v->ValidateLevel(error);
    m_SaveLabelAlpha = m_SaveButtonUsable ? 1.0f : 0.5f;
}

void LevelEditor::EnablePlayButton(bool enable)
{
    m_PlayButtonUsable = enable;
    m_PlayLabelAlpha = enable ? 1.0f : 0.5f;
}

void LevelEditor::SetEditMode(EEditMode newMode)
{
    m_EditMode = newMode;
    if (newMode != EEditMode::Default)
    {
        SetSelectedPlank(nullptr);
        SetSelectedScrew(nullptr);
        // While a screw is carried the highlight of the piece under it belongs to
        // UpdateScrewAdding, so this mode returns before the clean-up below. The other modes take
        // the highlight off.
        if (newMode == EEditMode::ScrewAdding) return;
    }
    if (Plank_Editor* target = m_ScrewDropHoveredPlank.Get()) SetWoodMaterial(target, m_WoodMaterial);
    m_ScrewDropHoveredPlank.Reset();
}

void LevelEditor::SetSelectedPlank(Plank_Editor* selected)
{
    LevelEditor* e = Instance.Get();
    if (!e) return;
    // Comes before the equality test so that picking up the already selected piece also disables
    // play: a drag may be about to change the board.
    if (selected) e->EnablePlayButton(false);
    if (selected == m_SelectedWoodPiece.Get()) return;
    // The two selection setters call each other. The recursion ends because at most one of piece
    // and screw is selected, so the nested call finds its own selection already null and returns.
    SetSelectedScrew(nullptr);
    SetWoodMaterial(m_SelectedWoodPiece.Get(), e->m_WoodMaterial);
    m_SelectedWoodPiece = Handle<Plank_Editor>(selected);
    if (selected) SetWoodMaterial(selected, e->m_SelectedWoodMaterial);
    e->ValidateLevelAndActivateSaveButton();
}

void LevelEditor::SetSelectedScrew(Screw_Editor* selected)
{
    LevelEditor* e = Instance.Get();
    if (!e) return;
    if (selected) e->EnablePlayButton(false);
    // Set even when the selection stays the same, so pressing the already selected screw does not
    // let Update deselect it.
    m_ScrewSetThisFrame = true;
    if (selected == m_SelectedScrew.Get()) return;
    SetSelectedPlank(nullptr);
    SetScrewMaterials(m_SelectedScrew.Get(), e->m_ScrewMaterial);
    m_SelectedScrew = Handle<Screw_Editor>(selected);
    if (selected) SetScrewMaterials(selected, e->m_SelectedScrewMaterial);
    e->ValidateLevelAndActivateSaveButton();
}

Plank_Editor* LevelEditor::AddWoodPiece(const std::string& woodPieceTemplate, bool attachToMouse)
{
    LevelEditor* e = Instance.Get();
    if (!e) return nullptr;
    SetSelectedPlank(nullptr);
    // Tells Update that the left press which picked the palette entry must not clear the selection
    // of the piece it has just added.
    m_PlankAddedThisFrame = true;
    Transform* root = e->m_LevelRoot.Get();
    SceneObject* piece = Templates::Instantiate(woodPieceTemplate, root ? &root->Object() : nullptr);
    if (!piece)
    {
        Log::Warning(Cat("Board editor: the wood piece template \"", woodPieceTemplate,
                         "\" does not exist; nothing was added (check the asset folder \"",
                         WoodPieces::kFolder, "\")"));
        return nullptr;
    }
    Transform& t = piece->GetTransform();
    t.SetLocalPose(Vec3(0.0f, 0.2f, 0.0f), Math::Identity());
    t.SetLocalScale(Vec3(1.0f));
    auto* collider = piece->AddComponent<MeshCollider>();
    // The collider takes the piece's own mesh, so that rays from the mouse can hit the piece and
    // find its handle.
    if (const MeshFilter* f = piece->GetComponent<MeshFilter>()) collider->mesh = f->mesh;
    Plank_Editor* handle = piece->AddComponent<Plank_Editor>();
    SetWoodMaterial(handle, e->m_WoodMaterial);
    if (attachToMouse)
        if (const Camera* cam = Camera::Main())
        {
            for (const RaycastHit& hit :
                 Physics::RaycastAll(cam->ScreenPointToRay(Input::MousePosition()), 100.0f))
                if (SceneObject* o = hit.Object(); o && o->Name() == "Reference")
                {
                    t.SetPosition(hit.point);
                    const Vec3 local = t.LocalPosition();
                    // The hit point is taken in world space, then only the height is replaced in
                    // the root's space: a local hit of (1.3, 0.05, -0.4) becomes (1.3, 0.2, -0.4).
                    t.SetLocalPosition(Vec3(local.x, 0.2f, local.z));
                    break;
                }
            // Called after the piece has been moved under the mouse, because the drag takes its
            // start from there. If the ray missed the reference board, the drag starts from the
            // default place.
            handle->StartDraggingBoard();
        }
    e->ValidateLevelAndActivateSaveButton();
    return handle;
}

// Leaves the undo history alone, so clearing the board is itself picked up by LateUpdate as an
// undoable step.
void LevelEditor::OnNewLevel()
{
    if (Transform* root = m_LevelRoot.Get())
        while (root->ChildCount() > 0)
            SceneObject::DestroyImmediate(&root->GetChild(0)->Object());
    m_ScrewToAdd.Reset();
    ValidateLevelAndActivateSaveButton();
    EnablePlayButton(false);
}

// ---- Per-frame step ----

bool LevelEditor::AnyGestureRunning() const
{
    if (m_ScrewToAdd) return true;
    if (LevelValidator* v = Validator())
    {
        for (Plank_Editor* p : v->Pieces())
            if (p->IsBusy()) return true;
        for (Screw_Editor* s : v->Screws())
            if (s->m_IsBeingDragged) return true;
    }
    // A held mouse button counts as a gesture even when no handle is busy, so a change is recorded
    // only after release and undo cannot rebuild the board in the middle of a drag.
    return Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2);
}

void LevelEditor::Update()
{
    if (m_EditMode == EEditMode::PlayTestMode)
    {
        // Escape hands back to the editor at once, whatever the game is doing.
        if (Input::GetKeyDown(Key::Escape))
        {
            // Remembered so that the same key press can be recognised as used up in this frame.
            m_EscapeFrame = Engine::Get().Frame();
            ResumeEditingNow();
        }
        return;
    }
    UpdateScrewAdding();
    const bool dialogOpen = m_EditMode == EEditMode::SavingLevel; // the save dialog is modal
    if (Input::GetKeyDown(Key::Delete) && !dialogOpen)
    {
        if (Plank_Editor* piece = m_SelectedWoodPiece.Get()) SceneObject::DestroyImmediate(&piece->Object());
        m_SelectedWoodPiece.Reset();
        if (Screw_Editor* screw = m_SelectedScrew.Get()) SceneObject::DestroyImmediate(&screw->Object());
        m_SelectedScrew.Reset();
        ValidateLevelAndActivateSaveButton();
        EnablePlayButton(false);
    }
    const bool ctrl = Input::GetKey(Key::LeftCtrl) || Input::GetKey(Key::RightCtrl);
    const bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    if (ctrl && m_EditMode == EEditMode::Default && !AnyGestureRunning())
    {
        if (Input::GetKeyDown(Key::Z) && !shift)
            Undo();
        else if (Input::GetKeyDown(Key::Y) || (Input::GetKeyDown(Key::Z) && shift))
            Redo();
    }
    if (Input::GetMouseButtonDown(0))
    {
        // Runs after the pointer has notified the handles and before the handles' own update, so a
        // press on empty board deselects, while a piece pressed directly can select itself again
        // afterwards.
        if (!m_PlankAddedThisFrame) SetSelectedPlank(nullptr);
        m_PlankAddedThisFrame = false;
        if (!m_ScrewSetThisFrame) SetSelectedScrew(nullptr);
        m_ScrewSetThisFrame = false;
        const bool overPanels = EditorPointer::s_PointerOverPanels && EditorPointer::s_PointerOverPanels();
        const Camera* cam = Camera::Main();
        if (cam && !dialogOpen && !overPanels && !m_ScrewToAdd)
            if (auto hit = Physics::Raycast(cam->ScreenPointToRay(Input::MousePosition())))
                if (SceneObject* o = hit->Object(); o && o->Name() == "Screw Spawner")
                {
                    Transform* root = m_LevelRoot.Get();
                    SceneObject* screw =
                        Templates::Instantiate(m_ScrewTemplate, root ? &root->Object() : nullptr);
                    if (!screw)
                        Log::Warning(
                            Cat("Board editor: the screw template \"", m_ScrewTemplate, "\" does not exist"));
                    else
                    {
                        Transform& t = screw->GetTransform();
                        t.SetLocalRotation(Math::Identity());
                        t.SetLocalScale(Vec3(1.0f));
                        t.SetPosition(hit->point);
                        const Vec3 local = t.LocalPosition();
                        t.SetLocalPosition(Vec3(local.x, 0.2f, local.z));
                        SetScrewMaterials(screw->GetComponent<Screw_Editor>(), m_ScrewMaterial);
                        // Switching the mode first drops the selection and stops wood and screw
                        // editing before the screw counts as carried.
                        SetEditMode(EEditMode::ScrewAdding);
                        m_ScrewToAdd = Handle<SceneObject>(screw);
                    }
                }
    }
}

void LevelEditor::UpdateScrewAdding()
{
    SceneObject* screw = m_ScrewToAdd.Get();
    if (!screw) return;
    if (!Input::GetMouseButton(0))
    {
        // The target is the one found in an earlier frame, since the search below is skipped on
        // release. With no piece under the mouse the new screw is discarded.
        if (Plank_Editor* target = m_ScrewDropHoveredPlank.Get())
        {
            screw->SetParent(&target->Object(), true);
            EnablePlayButton(false);
        }
        else
            SceneObject::DestroyImmediate(screw);
        m_ScrewToAdd.Reset();
        // Also restores the normal material of the piece that received the screw and forgets it as
        // the drop target.
        SetEditMode(EEditMode::Default);
        ValidateLevelAndActivateSaveButton();
        return;
    }
    Plank_Editor* candidate = nullptr;
    if (const Camera* cam = Camera::Main())
        for (const RaycastHit& hit : Physics::RaycastAll(cam->ScreenPointToRay(Input::MousePosition())))
        {
            SceneObject* o = hit.Object();
            if (!o) continue;
            if (o->Name() == "Reference")
            {
                Transform& t = screw->GetTransform();
                t.SetPosition(hit.point);
                const Vec3 local = t.LocalPosition();
                t.SetLocalPosition(Vec3(local.x, 0.2f, local.z));
            }
            // With several pieces along the ray, the last one in the hit list wins.
            if (Plank_Editor* p = o->GetComponent<Plank_Editor>()) candidate = p;
        }
    Plank_Editor* target = m_ScrewDropHoveredPlank.Get();
    if (candidate)
    {
        if (target && target != candidate)
        {
            SetWoodMaterial(target, m_WoodMaterial);
            m_ScrewDropHoveredPlank.Reset();
        }
        if (candidate != m_ScrewDropHoveredPlank.Get())
        {
            m_ScrewDropHoveredPlank = Handle<Plank_Editor>(candidate);
            SetWoodMaterial(candidate, m_SelectedWoodMaterial);
        }
    }
    else if (target)
    {
        SetWoodMaterial(target, m_WoodMaterial);
        m_ScrewDropHoveredPlank.Reset();
    }
}

// ---- Undo and redo ----

void LevelEditor::LateUpdate()
{
    LevelValidator* v = Validator();
    if (!v || m_EditMode != EEditMode::Default || AnyGestureRunning()) return;
    LevelValidator::LevelSetup now = v->DescribeBoard("");
    if (SameBoard(now, m_Current)) return;
    // Drops the undone steps: with 5 steps and 2 undone the index is 3, so a new change keeps 3,
    // becomes the fourth and leaves nothing to redo.
    m_Steps.resize(m_UndoIndex);
    m_Steps.push_back({m_Current, now});
    m_UndoIndex = m_Steps.size();
    m_Current = std::move(now);
}

bool LevelEditor::ApplyBoard(const LevelValidator::LevelSetup& setup, std::string& error)
{
    // All names are checked before anything is destroyed, which is what leaves the board untouched
    // on failure.
    for (size_t i = 0; i < setup.m_Planks.size(); ++i)
        if (!Templates::Exists(WoodPieces::TemplatePath(setup.m_Planks[i].m_WoodPieceName)))
        {
            error = Cat("piece ", i + 1, " is the wood piece \"", setup.m_Planks[i].m_WoodPieceName,
                        "\", which no longer exists under \"", WoodPieces::kFolder, "/\"");
            return false;
        }
    SetSelectedPlank(nullptr);
    SetSelectedScrew(nullptr);
    OnNewLevel();
    for (const LevelValidator::PlankSetup& p : setup.m_Planks)
    {
        Plank_Editor* piece = AddWoodPiece(WoodPieces::TemplatePath(p.m_WoodPieceName), false);
        if (!piece) continue;
        Transform& t = piece->GetTransform();
        // The stored offset is two-dimensional: its y is the board's local z, and the height is
        // the fixed 0.2.
        t.SetLocalPosition(Vec3(p.m_LocalPositionOffset.x, 0.2f, p.m_LocalPositionOffset.y));
        t.SetLocalEulerAngles(p.m_LocalRotation);
        for (Vec2 s : p.m_ScrewPositions)
        {
            SceneObject* screw = Templates::Instantiate(m_ScrewTemplate, &piece->Object());
            if (!screw) continue;
            // Upright on the board, wherever the piece is turned or flipped.
            screw->GetTransform().SetLocalPosition(Vec3(s.x, 0.0f, s.y));
            screw->GetTransform().SetRotation(m_LevelRoot ? m_LevelRoot->Rotation() : Math::Identity());
            SetScrewMaterials(screw->GetComponent<Screw_Editor>(), m_ScrewMaterial);
        }
    }
    // AddWoodPiece set this flag for each piece; left on, it would make the next left press keep a
    // selection it should clear.
    m_PlankAddedThisFrame = false;
    ValidateLevelAndActivateSaveButton();
    EnablePlayButton(false);
    // Taking the rebuilt board as current keeps LateUpdate from recording an undo or redo as a new
    // step.
    if (LevelValidator* v = Validator()) m_Current = v->DescribeBoard("");
    return true;
}

void LevelEditor::Undo()
{
    if (!CanUndo() || m_EditMode != EEditMode::Default) return;
    std::string error;
    // The index moves only after success, so a failed undo leaves the history where it was. With
    // the index at 3, step 2 is reverted and the index becomes 2.
    if (ApplyBoard(m_Steps[m_UndoIndex - 1].before, error))
        --m_UndoIndex;
    else
        Log::Warning("Board editor: cannot undo: " + error);
}

void LevelEditor::Redo()
{
    if (!CanRedo() || m_EditMode != EEditMode::Default) return;
    std::string error;
    // The step at the index is the first undone one; its "after" board is restored.
    if (ApplyBoard(m_Steps[m_UndoIndex].after, error))
        ++m_UndoIndex;
    else
        Log::Warning("Board editor: cannot redo: " + error);
}

bool LevelEditor::OpenSavedLevel(const std::string& name, std::string& error)
{
    if (m_EditMode != EEditMode::Default) return (error = "finish the current step first"), false;
    auto setup = BoardLevelIO::Load(name, error);
    if (!setup) return false;
    // Kept because ApplyBoard overwrites m_Current, and the old description is needed as the
    // "before" of the step. If the opened board matches it, no step results.
    LevelValidator::LevelSetup before = m_Current;
    if (!ApplyBoard(*setup, error))
    {
        error = Cat(BoardLevelIO::kFolderName, "/", name, ".json: ", error);
        return false;
    }
    // Opening is one step: LateUpdate records it as the change from the board before.
    m_Current = std::move(before);
    m_SaveLevel_NameField = name;
    return true;
}
