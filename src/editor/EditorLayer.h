#pragma once
/// Registers the content tools' scenes ("PuzzleEditor", "BoardEditor") with the engine.
void RegisterEditorScenes();
