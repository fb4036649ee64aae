// The board level editor's save dialog, save routine and play test.
#include "editor/BoardEditor/EditorHandles.h"
#include "editor/BoardEditor/LevelEditor.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "game/GameState.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Levels/BoardLevel.h"
#include "game/Services/EventLog.h"

#include <chrono>
#include <future>
#include <memory>

using Tollendal::Joinwright::Gameplay::LevelLoader;

namespace
{
using Clock = std::chrono::steady_clock;

// Seconds elapsed since t. SaveLevelWithName adds up such spans between its waits, so its total
// holds working time and leaves the waits out.
double Since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}
} // namespace

// Gives "Level " followed by ten letters, 16 characters in all. The index passed to kLetters must
// stay between 0 and 25, because position 26 is the string's terminating null. The name is not
// compared with the saved boards here; SaveLevelDialog_OnSave does that when the designer
// confirms.
std::string LevelEditor::GenerateNewLevelName()
{
    static constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name = "Level ";
    for (int i = 0; i < 10; ++i)
        name += kLetters[Random::Range(0, 26)];
    return name;
}

bool LevelEditor::LevelWithNameExistsAlready(const std::string& levelName)
{
    return BoardLevelIO::Exists(levelName);
}

// Opens the dialog from the Default mode alone. Switching to SavingLevel turns a second call into
// a no-op until a cancel or a finished save sets the mode back to Default.
void LevelEditor::OnSaveLevel()
{
    if (!m_SaveButtonUsable || m_EditMode != EEditMode::Default) return;
    SetEditMode(EEditMode::SavingLevel);
    m_SaveLevel_NameField = GenerateNewLevelName();
    m_SaveProblem.clear();
    m_SavePanelShown = true;
}

// Takes one of three ways: an invalid name leaves the dialog open with the reason, a name already
// in use raises the overwrite question, and a free name goes straight to StartSave.
void LevelEditor::SaveLevelDialog_OnSave()
{
    if (m_Saving || !m_SavePanelShown) return;
    std::string why;
    if (!BoardLevelIO::IsValidBoardName(m_SaveLevel_NameField, why))
    {
        m_SaveProblem = "Cannot save: " + why;
        return;
    }
    // An existing board is replaced only after the designer confirms it.
    if (LevelWithNameExistsAlready(m_SaveLevel_NameField))
    {
        m_SaveOverwritePanelShown = true;
        return;
    }
    StartSave(m_SaveLevel_NameField);
}

// Ignored while a save runs, since the routine still needs the dialog's state and sets the mode
// itself when it ends.
void LevelEditor::SaveLevelDialog_OnCancel()
{
    if (m_Saving) return;
    m_SavePanelShown = false;
    m_SaveOverwritePanelShown = false;
    m_SaveProblem.clear();
    SetEditMode(EEditMode::Default);
}

void LevelEditor::OverwriteDialog_OnOverwrite()
{
    if (m_Saving || !m_SaveOverwritePanelShown) return;
    StartSave(m_SaveLevel_NameField);
}

// Closes the question alone; the save dialog stays open, so the designer can choose another name.
void LevelEditor::OverwriteDialog_OnCancel()
{
    m_SaveOverwritePanelShown = false;
}

// Both ways into a save end here. The name is checked again because the overwrite answer reads the
// name field afresh, and the field may hold something else than when the question was raised.
void LevelEditor::StartSave(const std::string& name)
{
    std::string why;
    if (!BoardLevelIO::IsValidBoardName(name, why))
    {
        m_SaveProblem = "Cannot save: " + why;
        m_SaveOverwritePanelShown = false;
        return;
    }
    m_SaveProblem.clear();
    // Set before the routine starts, so the dialog handlers turn away further clicks. Every exit
    // of SaveLevelWithName has to clear it, or the dialog would stay locked.
    m_Saving = true;
    StartRoutine(SaveLevelWithName(name));
}

// Runs the save in steps parted by three waits of a quarter second. The name is taken by value
// because the coroutine outlives the call: a reference to m_SaveLevel_NameField would follow later
// edits of that field.
Routine LevelEditor::SaveLevelWithName(std::string newLevelName)
{
    double work = 0;
    Clock::time_point t0 = Clock::now();
    m_SaveInProgressPanelShown = true;
    m_SaveOverwritePanelShown = false;
    work += Since(t0);
    co_await WaitSeconds{0.25f};

    t0 = Clock::now();
    LevelValidator* validator = Validator();
    std::shared_ptr<LevelValidator::LevelSetup> setup =
        validator ? validator->CreateLevelSetup(newLevelName) : nullptr;
    // The built object is not what gets saved. Building it proves that each wood piece has a
    // template before a file is written, and it is destroyed again on both later exits.
    SceneObject* built = setup ? validator->BuildLevelObjectbFromLevelSetup(*setup) : nullptr;
    // The routine is suspended several times before it needs the object again, so it asks the
    // handle each time and skips the destruction when the object has gone meanwhile.
    Handle<SceneObject> builtHandle(built);
    if (!built)
    {
        // The board stopped being valid (or a piece lost its template) while the dialog was open:
        // nothing is written and the dialog stays open with the reason.
        std::string error;
        if (validator && !validator->ValidateLevel(error))
            m_SaveProblem = "Not saved: " + error;
        else
            m_SaveProblem = "Not saved: the level could not be built (see the log)";
        m_SaveInProgressPanelShown = false;
        m_Saving = false;
        m_LastSaveWork = work + Since(t0);
        co_return;
    }
    work += Since(t0);
    co_await WaitSeconds{0.25f};

    // The file is written (and synced) on a worker while the third wait runs, so a slow disk never
    // stalls a frame; the routine goes on once both the wait and the write are over.
    t0 = Clock::now();
    struct Outcome
    {
        bool stored = false;
        std::string error;
    };
    auto outcome = std::make_shared<Outcome>();
    // The worker gets its own copies of the folder and the board, so it shares nothing but the
    // outcome with the main thread. A future from std::async blocks in its destructor until the
    // worker ends, so dropping the routine during the write waits for the file.
    std::future<void> writing =
        std::async(std::launch::async, [folder = BoardLevelIO::Folder(), board = *setup, outcome]
                   { outcome->stored = BoardLevelIO::SaveTo(folder, board, outcome->error); });
    work += Since(t0);
    co_await WaitSeconds{0.25f};
    // A zero timeout only polls, leaving the frame free to go on. The outcome may be read once the
    // future is ready and not before, as the worker writes it without a lock.
    while (writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await NextFrame{};
    t0 = Clock::now();
    const std::string error = outcome->error;
    if (!outcome->stored)
    {
        Log::Error(Cat("Board editor: the board \"", newLevelName, "\" was not saved: ", error));
        // The mode stays SavingLevel and the dialog stays open, so the designer can read the
        // reason and try again.
        m_SaveProblem = "Not saved: " + error;
        if (SceneObject* b = builtHandle.Get()) SceneObject::DestroyImmediate(b);
        m_SaveInProgressPanelShown = false;
        m_Saving = false;
        m_LastSaveWork = work + Since(t0);
        co_return;
    }
    if (SceneObject* b = builtHandle.Get()) SceneObject::DestroyImmediate(b);
    SetEditMode(EEditMode::Default);
    m_SavePanelShown = false;
    m_SaveInProgressPanelShown = false;
    // Must match the file just written: OnPlayTestLevel loads the board by this name once the play
    // button is usable.
    m_LastSavedName = newLevelName;
    EnablePlayButton(true);
    m_Saving = false;
    Log::Info(Cat("Board editor: saved \"", newLevelName, "\" to ", BoardLevelIO::Folder()));
    EventLog::Editor("board_saved", newLevelName);
    m_LastSaveWork = work + Since(t0);
}

// Shows the first rule the board breaks while the pointer rests on the button, and hides the panel
// when it leaves.
void LevelEditor::OnConditionalButtonHovered(bool isHovered)
{
    if (!isHovered)
    {
        m_ErrorPanelShown = false;
        return;
    }
    std::string error;
    LevelValidator* v = Validator();
    if (v && !v->ValidateLevel(error))
    {
        m_ErrorText = error;
        m_ErrorPanelShown = true;
    }
}

void LevelEditor::OnPlaylButtonHovered(bool isHovered)
{
    if (!isHovered)
    {
        m_ErrorPanelShown = false;
        return;
    }
    if (!m_PlayButtonUsable)
    {
        m_ErrorText = "Level must be saved first";
        m_ErrorPanelShown = true;
    }
}

// ---- Play test ----

void LevelEditor::OnPlayTestLevel()
{
    // Loading and converting come before any change to the scene, so a failure leaves the editor
    // as it was, with the message shown.
    if (!m_PlayButtonUsable || m_EditMode != EEditMode::Default) return;
    // The game plays the board as it was saved, read back from its file.
    std::string error;
    auto setup = BoardLevelIO::Load(m_LastSavedName, error);
    auto record = setup ? BoardLevelPlay::ToPuzzleLevel(*setup, error) : nullptr;
    if (!record)
    {
        Log::Error("Board editor: cannot play-test: " + error);
        m_ErrorText = "Cannot play-test: " + error;
        m_ErrorPanelShown = true;
        return;
    }
    m_ErrorPanelShown = false;
    // Handed over before MainScene is requested, so the board is already in place when that scene
    // starts.
    LevelLoader::SetBoardLevel(record);
    m_PlayTestName = m_LastSavedName;
    // The editor's objects are switched off rather than destroyed; ResumeEditingNow switches the
    // same ones on again, with the board as it was.
    if (SceneObject* stuff = m_SceneStuff.Get()) stuff->SetActive(false);
    if (LevelValidator* v = Validator()) v->Object().SetActive(false);
    SetEditMode(EEditMode::PlayTestMode);
    EventLog::Editor("play_test_start", m_PlayTestName);
    Log::Info(Cat("Board editor: play-testing \"", m_PlayTestName, "\""));
    Engine::Get().Scenes().LoadAdditiveAsync("MainScene");
}

// Static entry for callers without an editor at hand; it does nothing when no editor exists.
void LevelEditor::ResumeEditing(float delay)
{
    LevelEditor* e = Instance.Get();
    if (!e) return;
    e->Invoke("ResumeEditing", delay);
}

// Undoes OnPlayTestLevel. The mode check makes a repeated call harmless, and cancelling the
// pending invoke keeps a delayed return from arriving in a later play test.
void LevelEditor::ResumeEditingNow()
{
    if (m_EditMode != EEditMode::PlayTestMode) return;
    CancelInvoke("ResumeEditing");
    SceneManager& scenes = Engine::Get().Scenes();
    scenes.Unload("MainScene");
    scenes.Unload("Game");
    DestroyAllPersistentObjects();
    LevelLoader::ClearBoardLevel();
    // What the game left behind (its flags, switches and counters) goes with it; the editor's own
    // statics are session state and stay.
    Tollendal::Joinwright::ResetPlayState();
    // Runs after the game's scenes and state are cleared but before the editor's objects are
    // active again.
    if (s_OnPlayTestEnded) s_OnPlayTestEnded();
    if (SceneObject* stuff = m_SceneStuff.Get()) stuff->SetActive(true);
    if (LevelValidator* v = Validator()) v->Object().SetActive(true);
    SetEditMode(EEditMode::Default);
    EventLog::Editor("editor_resumed", m_PlayTestName);
    Log::Info(Cat("Board editor: back to editing \"", m_PlayTestName, "\""));
    ++m_PlayTestsDone;
}

// Still true in the frame of the key press even if the mode has already gone back to Default,
// which lets EditorOwnsEscape claim that press.
bool LevelEditor::EscapeUsedThisFrame() const
{
    return Engine::Exists() && m_EscapeFrame == Engine::Get().Frame();
}

// Clears what the game made persistent. The helper object becomes a root of the persistent scene
// itself, so it goes with the rest. The loop counts upward by index and therefore relies on
// Destroy leaving the root list unchanged while it runs.
void LevelEditor::DestroyAllPersistentObjects()
{
    SceneObject* lamb = SceneObject::Create("Sacrificial Lamb");
    SceneManager& scenes = Engine::Get().Scenes();
    scenes.MakePersistent(lamb);
    Scene& persistent = scenes.Persistent();
    for (int i = 0; i < persistent.RootCount(); ++i)
        SceneObject::Destroy(persistent.Root(i));
}
