#pragma once
/// Registers the content tools' scenes ("PuzzleEditor", "BoardEditor") with the engine.
void RegisterEditorScenes();
/// The editors' share of the command line: --autoplay gives the editor scenes their built-in
/// designer (acting every frame when headless, at a person's pace in a window).
void SetEditorAutoplay(bool autoplay, bool headless);
/// True once an editor's built-in designer has finished its session (the program then exits).
bool EditorSessionFinished();
/// True while an editor scene runs: it handles Escape itself (closing dialogs, leaving a play test).
bool EditorHandlesEscape();
/// Forgets the editors' game-wide state (the game-wide reset calls it).
void ResetEditorStatics();
