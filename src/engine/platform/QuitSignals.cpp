#include "engine/platform/QuitSignals.h"

#include <SDL.h>

#include <signal.h>

namespace
{
volatile sig_atomic_t g_requested = 0;

extern "C" void OnQuitSignal(int sig)
{
    g_requested = sig;
}
} // namespace

namespace QuitSignals
{
void Install()
{
    // SDL would turn these into quit events of its own; ours reach headless runs too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART; // the second signal takes the default way out
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int Requested()
{
    return int(g_requested);
}

void Reset()
{
    g_requested = 0;
}
} // namespace QuitSignals
