#include "game/GameState.h"

#include <vector>

namespace Tollendal::Joinwright
{
namespace
{
struct Entry
{
    const char* name;
    GameStateKind kind;
    void (*reset)();
};

/// Built on first use: registrations run during static initialisation, in any order of files.
std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

void Run(bool withSession)
{
    for (const Entry& e : Entries())
        if (withSession || e.kind == GameStateKind::Play) e.reset();
}
} // namespace

GameStateReset::GameStateReset(const char* name, GameStateKind kind, void (*reset)())
{
    Entries().push_back({name, kind, reset});
}

void ResetGameState()
{
    Run(true);
}

void ResetPlayState()
{
    Run(false);
}

int GameStateResetCount()
{
    return int(Entries().size());
}
} // namespace Tollendal::Joinwright
