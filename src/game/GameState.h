#pragma once
// Game-wide state: every static the game keeps (the flags gameplay and the screens share, the
// tutorial hands' flags, the settings' static switches, window and screen statics, the singletons'
// handles, the service registry, the hooks of a session) is put back to its start value in one call.
//
// A static registers its reset once, in the .cpp of the class that owns it:
//
//     namespace
//     {
//     const GameStateReset kReset("Screen_Main", GameStateKind::Play, []
//     {
//         Screen_Main::m_HideShapesBar = false;
//         ...
//     });
//     } // namespace
//
// Kinds: `Play` is what one game leaves behind (flags, switches, counters); it is reset whenever the
// main scene is built, so a scene loaded again in the same process (a play test from an editor)
// starts as a fresh one. `Session` is what lives across scene loads: singleton handles, the service
// registry and the hooks that tools and the event log install; those are reset only with the whole
// state (a session starting, every test fixture).
namespace Tollendal::Joinwright
{
enum class GameStateKind
{
    Play,
    Session,
};

/// Registers a reset; construct one as a namespace-scope constant in a .cpp.
class GameStateReset
{
public:
    GameStateReset(const char* name, GameStateKind kind, void (*reset)());
};

/// Puts every registered static back: play state and session state (hooks, handles, registry).
/// Called when a game session begins and before and after every test.
void ResetGameState();
/// Puts the play state back and keeps the session's hooks; called when the main scene is built.
void ResetPlayState();
/// Number of registered resets (tests, diagnostics).
int GameStateResetCount();
} // namespace Tollendal::Joinwright
