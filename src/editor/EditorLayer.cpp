// The editors register their scenes here.
#include "editor/EditorLayer.h"

#include "editor/PuzzleEditor/PuzzleEditorScene.h"

void RegisterEditorScenes()
{
    RegisterPuzzleEditorScene();
}
