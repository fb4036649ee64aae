#pragma once
/// Registers the scene "PuzzleEditor": the editor's UI, its cameras and its components.
void RegisterPuzzleEditorScene();
