#pragma once
// The scene "BoardEditor": the editor camera, the reference board ("Reference") inside the level
// validator with the level root, the screw source ("Screw Spawner"), the palette of wood pieces and
// the board level editor itself; and the editor's templates ("BoardEditor/Screw",
// "BoardEditor/BaseLevel", "WoodPieces/...").
#include <string>

class Scene;

/// Registers the scene "BoardEditor" and its templates.
void RegisterBoardEditor();
/// Fills the scene (registers the templates first).
void BuildBoardEditorScene(Scene& scene);

/// Switches of a board editor session (from the command line).
struct BoardEditorRunOptions
{
    bool autoplay = false; ///< the built-in designer performs a whole session and then ends it
    bool headless = true;  ///< headless: the built-in designer acts as fast as it can
};
void SetBoardEditorRunOptions(const BoardEditorRunOptions& options);
const BoardEditorRunOptions& GetBoardEditorRunOptions();
/// True once the built-in designer has finished its session (the program then exits).
/// (The options and the editor's statics are put back by the game-wide reset, GameState.h.)
bool BoardEditorSessionFinished();
