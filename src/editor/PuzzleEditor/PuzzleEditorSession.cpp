/*
 * Wires the puzzle editor's components together at start-up, then lays out the screen each frame,
 * answers keys and dropped files, and watches a running play test. Component events arrive in the
 * callbacks that Start registers; most of them end in Say for the status line or RefreshProblems
 * for the checker's findings. SaveAs writes a record once the checker has no findings and
 * remembers its name in m_LastSaved, which Play needs. While m_Playing is set, Update skips the
 * editor's keys and drops until StopPlaying clears it.
 */
#include "editor/PuzzleEditor/PuzzleEditorSession.h"

#include "editor/PuzzleEditor/PictureOutline.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/GameLayer.h"
#include "game/GameState.h"
#include "game/Levels/LevelCheck.h"
#include "game/Levels/UserLevels.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Tollendal::Joinwright::Editor
{
namespace
{
// Built on first use, so it is ready whatever order the program's static objects are set up in.
Handle<PuzzleEditorSession>& CurrentHandle()
{
    static Handle<PuzzleEditorSession> h;
    return h;
}
// Session state, not play state: StopPlaying calls ResetPlayState while this editor is still
// alive, and Current() must go on finding it afterwards.
const GameStateReset kCurrentReset("PuzzleEditorSession", GameStateKind::Session,
                                   [] { CurrentHandle().Reset(); });
} // namespace

PuzzleEditorSession* PuzzleEditorSession::Current()
{
    return CurrentHandle().Get();
}

// The listeners capture a Handle instead of `this` and look it up on each call, so one that fires
// after its target is gone does nothing.
void PuzzleEditorSession::Start()
{
    // A later session's Start replaces this one as the current session.
    CurrentHandle() = Handle<PuzzleEditorSession>(this);
    Handle<PuzzleEditorSession> self(this);
    if (SaveNameDialog* d = m_SaveDialog.Get())
    {
        d->m_OnSaveAs.push_back(
            [self](const std::string& name)
            {
                if (PuzzleEditorSession* s = self.Get()) s->SaveAs(name);
            });
        // Cancelling lowers the flag here, while saving lowers it inside SaveAs on success, so a
        // failed save leaves the dialog up with its message.
        d->m_OnCancelSave.push_back(
            [self]
            {
                if (PuzzleEditorSession* s = self.Get()) s->m_SaveDialogOpen = false;
            });
    }
    if (SelectImageDialog* d = m_ImageDialog.Get())
        d->m_OnPictureChosen.push_back(
            [self](std::shared_ptr<Texture2D> picture, const std::string& name)
            {
                PuzzleEditorSession* s = self.Get();
                if (!s || !s->m_Tracer) return;
                // The tracer judges the picture as it is set, so Problem() is read after this call
                // to choose between the next hint and the complaint.
                s->m_Tracer->SetPicture(std::move(picture), name);
                if (s->m_Tracer->Problem().empty())
                    s->Say(Cat("Picture ", name, ": press \"Trace picture\""));
                else
                    s->Say(s->m_Tracer->Problem(), true);
            });
    if (OutlineTracer* t = m_Tracer.Get())
        t->m_OnNewTracePoints.push_back(
            [self](const std::vector<Vec2>& points, float)
            {
                PuzzleEditorSession* s = self.Get();
                if (!s) return;
                // FitCanvas measures the outline held by the vector editor, not the `points`
                // passed in, so the fit matches the new trace once the vector editor has taken it
                // over.
                s->FitCanvas();
                // The picture's hint is done with; the status line follows the work.
                if (!points.empty())
                    s->Say(Cat("Traced ", points.size(), " points: thin or refine them, then cut"));
            });
    if (VectorObjectEditor* v = m_VectorEditor.Get())
        v->m_OnMessage.push_back(
            [self](const std::string& text)
            {
                if (PuzzleEditorSession* s = self.Get()) s->Say(text, true);
            });
    if (LevelArrangementController* a = m_Arrangement.Get())
        a->m_OnEdited.push_back(
            [self](const std::string&)
            {
                if (PuzzleEditorSession* s = self.Get()) s->RefreshProblems();
            });
    if (PuzzleEditor* e = m_Editor.Get())
    {
        e->m_OnArrangementShown.push_back(
            [self](bool shown)
            {
                PuzzleEditorSession* s = self.Get();
                if (!s) return;
                s->RefreshProblems();
                // The tracing hint no longer applies: the status line says what this step wants.
                if (shown)
                    s->Say(Cat("Arranging ", s->m_Editor->m_CurrentObject->m_Pieces.size(),
                               " pieces: drag them on the board, place their screws, then save"));
                else
                    s->Say("Back to the pieces: pick one to cut or refine, or arrange them again");
            });
        e->m_OnHistoryChanged.push_back(
            [self]
            {
                if (PuzzleEditorSession* s = self.Get()) s->RefreshProblems();
            });
    }
    if (PickObjectInRenderTexture* p = m_PieceSelector.Get())
    {
        // These three listeners go straight to the editor and need nothing from the session, so
        // they hold the editor's handle.
        Handle<PuzzleEditor> editor = m_Editor;
        p->m_OnObjectHovered.push_back(
            [editor](SceneObject* o)
            {
                if (editor) editor->OnPieceHovered(o);
            });
        p->m_OnObjectUnhovered.push_back(
            [editor](SceneObject* o)
            {
                if (editor) editor->OnPieceUnhovered(o);
            });
        p->m_OnObjectSelected.push_back(
            [editor](SceneObject* o)
            {
                if (editor) editor->OnPieceSelected(o);
            });
    }
    if (m_Ui) AddPuzzleEditorPanels(*m_Ui, *this);
    Say("Choose a picture to trace");
}

void PuzzleEditorSession::Say(const std::string& text, bool problem)
{
    // There is one status message, and each call overwrites the last. The flag also picks the log
    // level, so problems show up as warnings.
    m_Message = text;
    m_MessageIsProblem = problem;
    if (problem)
        Log::Warning(Cat("[PuzzleEditor] ", text));
    else
        Log::Info(Cat("[PuzzleEditor] ", text));
}

// ---------------------------------------------------------------- layout

Rect PuzzleEditorSession::CanvasArea() const
{
    const ScreenState& s = Engine::Get().Screen();
    // The floor of 1 keeps the width positive when the window is narrower than the side column. A
    // window 1920 wide gives a canvas of 1440.
    return Rect{0, 0, std::max(1.0f, float(s.width) - kSideWidth), float(s.height)};
}

Rect PuzzleEditorSession::PreviewArea() const
{
    const ScreenState& s = Engine::Get().Screen();
    // With the origin at the bottom, the preview takes the lower part of the side column and
    // leaves 430 pixels above it. A window 1080 high gives a preview of 650.
    const float h = std::max(1.0f, float(s.height) - 430.0f);
    return Rect{float(s.width) - kSideWidth, 0, kSideWidth, h};
}

// Runs each frame from Update, and also directly from Play and StopPlaying so that cameras and
// roots switch at once with m_Playing.
void PuzzleEditorSession::Layout()
{
    const ScreenState& s = Engine::Get().Screen();
    // Both are used as divisors below, so a window of zero size must not reach them.
    const float w = std::max(1.0f, float(s.width)), h = std::max(1.0f, float(s.height));
    const Rect canvas = CanvasArea(), preview = PreviewArea();
    const bool arranging = m_Editor && m_Editor->IsArranging();
    if (Camera* c = m_PreviewCamera.Get())
    {
        // Viewports are fractions of the window: at 1920 by 1080 the preview starts at 1440 / 1920
        // = 0.75 and is 0.25 wide.
        c->viewport = Rect{preview.x / w, preview.y / h, preview.width / w, preview.height / h};
        // The preview and board cameras exclude each other through `arranging`, and both are off
        // while the game scene plays.
        c->SetEnabled(!m_Playing && !arranging);
    }
    if (Camera* c = m_BoardCamera.Get())
    {
        c->viewport = Rect{canvas.x / w, canvas.y / h, canvas.width / w, canvas.height / h};
        c->SetEnabled(!m_Playing && arranging);
    }
    if (SceneObject* b = m_BoardRoot.Get()) b->SetActive(!m_Playing && arranging);
    if (SceneObject* p = m_PreviewRoot.Get()) p->SetActive(!m_Playing && !arranging);
    const bool blocked = m_Ui && m_Ui->WantsPointer();
    if (PickObjectInRenderTexture* p = m_PieceSelector.Get())
    {
        p->m_SelectionPanel = preview;
        p->m_PointerBlocked = blocked;
        const bool want = m_Editor && m_Editor->m_PieceSelectorEnabled && !m_Playing;
        // SetEnabled is called on a change of state and not in every frame.
        if (p->Enabled() != want) p->SetEnabled(want);
    }
    if (MeshPreviewRenderer* t = m_PreviewTurntable.Get())
    {
        t->m_Panel = preview;
        t->m_PointerBlocked = blocked;
    }
    if (LevelArrangementController* a = m_Arrangement.Get())
        a->m_PointerBlocked = blocked || !canvas.Contains(Engine::Get().Input().PointerPosition());
}

void PuzzleEditorSession::FitCanvas()
{
    const VectorObjectEditor* v = m_VectorEditor.Get();
    if (!v || !v->m_VectorObject || v->m_VectorObject->m_Points.empty()) return;
    // Starting at 1 keeps the division below away from zero when the points sit on the origin.
    float extent = 1;
    for (Vec2 p : v->m_VectorObject->m_Points)
        extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
    const Rect c = CanvasArea();
    // The extent is a half-size measured from the origin, so a factor of 0.42 instead of 0.5
    // leaves a margin. A canvas of 1440 by 1080 with an extent of 200 gives 1040 * 0.42 / 200 =
    // 2.184.
    m_CanvasZoom.m_Scale = std::clamp(std::min(c.width, c.height - 40) * 0.42f / extent, 0.05f, 20.0f);
    m_CanvasPan.m_Position = {0, 0};
}

// ---------------------------------------------------------------- the frame

void PuzzleEditorSession::Update()
{
    Layout();
    if (m_Playing)
    {
        // Play stored the count at its start, so one more completed level of this session ends the
        // test.
        const bool done = GameSessionCompletedLevels() > m_CompletedAtPlay;
        if (done || Engine::Get().Input().GetKeyDown(Key::Escape)) StopPlaying();
        // Returning here keeps the Escape that ends a test from also closing an editor dialog.
        return;
    }
    HandleKeys();
    HandleDrops();
}

void PuzzleEditorSession::HandleKeys()
{
    const InputState& in = Engine::Get().Input();
    if (m_Ui && m_Ui->WantsKeyboard()) return; // a text field has the keys
    const bool ctrl = in.GetKey(Key::LeftCtrl) || in.GetKey(Key::RightCtrl);
    const bool shift = in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift);
    if (!m_Editor) return;
    if (ctrl && in.GetKeyDown(Key::Z))
    {
        if (shift)
            m_Editor->Redo();
        else
            m_Editor->Undo();
    }
    else if (ctrl && in.GetKeyDown(Key::Y))
        m_Editor->Redo();
    if (in.GetKeyDown(Key::Escape))
    {
        // One press closes one thing, innermost first: the overwrite question, then the save
        // dialog, then the picture chooser.
        if (m_SaveDialog && m_SaveDialog->m_OverwriteDialog)
            m_SaveDialog->OnCancelOverwrite();
        else if (m_SaveDialogOpen && m_SaveDialog)
            m_SaveDialog->OnCancel();
        else if (m_ImageDialog && m_ImageDialog->m_DialogPanel)
            m_ImageDialog->Close();
    }
}

void PuzzleEditorSession::HandleDrops()
{
    for (const std::string& path : Engine::Get().Input().DroppedFiles())
    {
        std::string ext = fs::path(path).extension().string();
        // Lower case lets ".PNG" through as well. The unsigned char parameter matters because
        // std::tolower is undefined for negative values other than EOF.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (ext != ".png")
        {
            Say(Cat("Only PNG pictures can be traced, not ", fs::path(path).filename().string()), true);
            // A rejected file does not stop the others of the same drop.
            continue;
        }
        if (m_ImageDialog) m_ImageDialog->OfferPicture(path);
        Say(Cat("Dropped picture ", fs::path(path).filename().string(), " is offered first in the chooser"));
    }
}

// ---------------------------------------------------------------- saving and playing

void PuzzleEditorSession::RefreshProblems()
{
    // Cleared before the early return, so leaving the arrangement step also empties the list.
    m_Problems.clear();
    if (!m_Editor || !m_Editor->IsArranging()) return;
    PuzzleLevelData probe;
    // The real name is given at SaveAs, so the probe carries a fixed one.
    probe.name = "level";
    probe.m_PuzzleObject = m_Editor->m_CurrentObject;
    m_Problems = LevelCheck::Check(probe);
}

void PuzzleEditorSession::OpenSaveDialog()
{
    m_SaveDialogOpen = true;
    if (m_SaveDialog)
    {
        // A failure text or overwrite question left from an earlier attempt must not greet the
        // next one.
        m_SaveDialog->m_Message.clear();
        m_SaveDialog->m_OverwriteDialog = false;
    }
}

bool PuzzleEditorSession::SaveAs(const std::string& name)
{
    SaveNameDialog* dialog = m_SaveDialog.Get();
    // Shows the reason in the dialog and the status line, and leaves m_SaveDialogOpen alone so the
    // designer can try again.
    auto fail = [&](const std::string& why)
    {
        if (dialog) dialog->m_Message = why;
        Say(why, true);
        return false;
    };
    if (!m_Editor) return false;
    std::shared_ptr<PuzzleLevelData> record = m_Editor->OnSavePuzzleAs(name);
    RefreshProblems();
    // Checks the record about to be written and not m_Problems, which comes from a probe with
    // another name and is empty outside the arrangement step.
    const std::vector<std::string> problems = LevelCheck::Check(*record);
    if (!problems.empty())
        return fail(Cat("Not saved: the level is not playable yet: ", problems.front(),
                        problems.size() > 1 ? Cat(" (and ", problems.size() - 1, " more)") : std::string()));
    const std::string folder = UserLevels::LevelFolder();
    if (folder.empty()) return fail("Not saved: there is no user level folder (no data folder)");
    std::error_code ec;
    // A folder that already exists is no error here, and the error_code overload reports failures
    // without throwing for them.
    fs::create_directories(folder, ec);
    if (ec) return fail(Cat("Not saved: cannot create the level folder ", folder, ": ", ec.message()));
    std::string error;
    if (!PuzzleLevelIO::WriteFile(folder, *record, error)) return fail("Not saved: " + error);
    // Set after the write has succeeded, so a failed save leaves Play on the earlier record.
    m_LastSaved = name;
    m_SaveDialogOpen = false;
    if (dialog) dialog->m_Message.clear();
    Say(Cat("Saved \"", name, "\" to ", (fs::path(folder) / (name + ".json")).string()));
    return true;
}

void PuzzleEditorSession::Play()
{
    if (m_LastSaved.empty() || m_Playing) return;
    Engine& e = Engine::Get();
    if (!e.Scenes().IsRegistered("Game"))
    {
        Say("The game scene is not available in this program", true);
        return;
    }
    // Set before Layout so that the editor's cameras and roots are off when the game scene is
    // added.
    m_Playing = true;
    m_CompletedAtPlay = GameSessionCompletedLevels();
    UserLevels::SetPlayFirst(m_LastSaved);
    Layout();
    e.Scenes().LoadAdditive("Game");
    Say(Cat("Playing \"", m_LastSaved, "\": finish it or press Escape to come back"));
}

void PuzzleEditorSession::StopPlaying()
{
    if (!m_Playing) return;
    Engine& e = Engine::Get();
    // The scene may already be gone by now, so it is looked up before unloading.
    if (e.Scenes().Get("Game")) e.Scenes().Unload("Game");
    m_Playing = false;
    UserLevels::TakePlayFirst();
    // The game's flags and switches go with its scene; the editor's statics are session state.
    ResetPlayState();
    Layout();
    Say(Cat("Back from playing \"", m_LastSaved, "\""));
}

std::vector<std::string> PuzzleEditorSession::SavedRecordNames() const
{
    std::vector<std::string> names;
    for (const auto& r : UserLevels::LoadAll())
        names.push_back(r->name);
    return names;
}

bool PuzzleEditorSession::OpenSaved(const std::string& name)
{
    std::shared_ptr<PuzzleLevelData> record = UserLevels::Find(name);
    // A record without a puzzle object counts as unreadable, because there would be nothing to
    // edit.
    if (!record || !record->m_PuzzleObject)
    {
        Say(Cat("Cannot open \"", name, "\": no readable record of that name"), true);
        return false;
    }
    if (!m_Editor) return false;
    m_Editor->OpenRecord(*record);
    // An opened record counts as the last saved one, so Play works at once. Play goes by this
    // name, so later edits need saving before they can be played.
    m_LastSaved = name;
    if (m_SaveDialog) m_SaveDialog->m_InputField = name;
    FitCanvas();
    RefreshProblems();
    Say(Cat("Opened \"", name, "\""));
    return true;
}
} // namespace Tollendal::Joinwright::Editor
