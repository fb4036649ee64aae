#pragma once
// The content tools as the executable sees them.
#include <string>

/// Registers the content tools' scenes ("PuzzleEditor", "BoardEditor") with the engine.
void RegisterEditorScenes();

struct EditorRunOptions
{
    std::string dataDir;   ///< the user's data folder (saved boards go to <dataDir>/BoardLevels)
    bool autoplay = false; ///< the editors' built-in designer performs a session and ends it
    bool headless = true;
};
/// Called once after the engine exists and before the first scene loads.
void BeginEditorSession(const EditorRunOptions& options);
/// True once an editor's built-in designer has finished (the program then exits).
bool EditorSessionFinished();
/// Why an editor's built-in designer stopped short of its whole session ("" when it did it all or
/// none ran); the program then exits with status 1.
std::string EditorSessionFailure();
/// True while an editor handles Escape itself (a board play test returns to the editor on Escape).
bool EditorOwnsEscape();
/// Plays the saved board NAME instead of the level records (--board-level). False with `error` set
/// when it cannot be read or names a wood piece that does not exist.
bool PlaySavedBoard(const std::string& name, std::string& error);
