// The editors register their scenes here.
#include "editor/EditorLayer.h"

#include "editor/BoardEditor/BoardEditorAutoplay.h"
#include "editor/BoardEditor/BoardEditorScene.h"
#include "editor/BoardEditor/LevelEditor.h"
#include "editor/PuzzleEditor/PuzzleEditorAutoplay.h"
#include "editor/PuzzleEditor/PuzzleEditorScene.h"
#include "editor/PuzzleEditor/PuzzleEditorSession.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Levels/BoardLevel.h"

void RegisterEditorScenes()
{
    RegisterPuzzleEditorScene();
    RegisterBoardEditor();
}

// Passes the options on to both editors before one of their scenes runs. The data folder has to be
// set first of all uses of BoardLevelIO that read or write saved boards.
void BeginEditorSession(const EditorRunOptions& options)
{
    BoardLevelIO::SetDataFolder(options.dataDir);
    BoardEditorRunOptions board;
    board.autoplay = options.autoplay;
    board.headless = options.headless;
    SetBoardEditorRunOptions(board);
    Tollendal::Joinwright::Editor::SetPuzzleEditorAutoplay(options.autoplay, options.headless);
}

// One finished editor is enough; a puzzle editor that is not open counts as not finished.
bool EditorSessionFinished()
{
    const auto* puzzle = Tollendal::Joinwright::Editor::PuzzleEditorSession::Current();
    return BoardEditorSessionFinished() || (puzzle && puzzle->m_Finished);
}

// The board editor's failure takes precedence. The puzzle editor's is read from its autoplay
// component, so it can be reported only while that session object exists.
std::string EditorSessionFailure()
{
    if (!BoardEditorAutoplay::SessionFailure().empty()) return BoardEditorAutoplay::SessionFailure();
    if (const auto* puzzle = Tollendal::Joinwright::Editor::PuzzleEditorSession::Current())
        if (const auto* designer =
                puzzle->Object().GetComponent<Tollendal::Joinwright::Editor::PuzzleEditorAutoplay>())
            return designer->m_Failure;
    return {};
}

bool EditorOwnsEscape()
{
    // The puzzle editor closes its dialogs and leaves its play test with Escape; a board play test
    // returns to the board editor on it.
    const LevelEditor* editor = LevelEditor::Instance.Get();
    // The puzzle editor claims Escape for as long as its session exists. The board editor claims
    // it during a play test and in the frame that used the key, so one press is not handled twice.
    return (editor && (LevelEditor::IsPlayTesting() || editor->EscapeUsedThisFrame())) ||
           Tollendal::Joinwright::Editor::PuzzleEditorSession::Current() != nullptr;
}

// Takes the same path as the editor's play test: load, convert, hand over. LevelLoader is touched
// only after both steps succeed, so a failure leaves its board unchanged.
bool PlaySavedBoard(const std::string& name, std::string& error)
{
    auto setup = BoardLevelIO::Load(name, error);
    if (!setup) return false;
    auto record = BoardLevelPlay::ToPuzzleLevel(*setup, error);
    if (!record)
    {
        // Conversion errors get the file's folder and name put in front; an error from Load is
        // passed on as it came.
        error = std::string(BoardLevelIO::kFolderName) + "/" + name + ".json: " + error;
        return false;
    }
    Tollendal::Joinwright::Gameplay::LevelLoader::SetBoardLevel(record);
    return true;
}
