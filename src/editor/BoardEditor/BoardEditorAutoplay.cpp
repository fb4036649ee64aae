#include "editor/BoardEditor/BoardEditorAutoplay.h"

namespace
{
bool g_finished = false;
}

void BoardEditorAutoplay::Start()
{
    StartRoutine(_Session());
}

bool BoardEditorAutoplay::SessionFinished()
{
    return g_finished;
}

void BoardEditorAutoplay::ResetStatics()
{
    g_finished = false;
}

Routine BoardEditorAutoplay::_Session()
{
    g_finished = true;
    co_return;
}
