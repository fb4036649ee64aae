#pragma once
// SIGTERM and SIGINT (a session ending, Ctrl+C in the terminal) ask the game to quit: the main loop
// ends after the frame it is in and the program leaves the usual way (the save written, the data
// folder's lock released, exit status 0). A second signal while it is leaving stops it at once.
namespace QuitSignals
{
/// Installs the handlers (once, before the window opens, so SDL keeps its hands off them).
void Install();
/// The signal that asked to quit (SIGTERM, SIGINT), or 0.
int Requested();
/// Forgets a request (tests).
void Reset();
} // namespace QuitSignals
