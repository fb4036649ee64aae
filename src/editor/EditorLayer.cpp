// The editors register their scenes here.
#include "editor/EditorLayer.h"

#include "editor/EditorUi/EditorUi.h"
#include "editor/PuzzleEditor/PuzzleEditorAutoplay.h"
#include "editor/PuzzleEditor/PuzzleEditorScene.h"
#include "editor/PuzzleEditor/PuzzleEditorSession.h"

void RegisterEditorScenes()
{
    RegisterPuzzleEditorScene();
}

void SetEditorAutoplay(bool autoplay, bool headless)
{
    Tollendal::Joinwright::Editor::SetPuzzleEditorAutoplay(autoplay, headless);
}

bool EditorSessionFinished()
{
    const auto* s = Tollendal::Joinwright::Editor::PuzzleEditorSession::Current();
    return s && s->m_Finished;
}

bool EditorHandlesEscape()
{
    return EditorUi::Current() != nullptr;
}

void ResetEditorStatics()
{
    EditorUi::ResetStatics();
    Tollendal::Joinwright::Editor::SetPuzzleEditorAutoplay(false, true);
    Tollendal::Joinwright::Editor::PuzzleEditorSession::ResetStatics();
}
