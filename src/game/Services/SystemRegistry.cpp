/*
 * Holds the list behind the registry's templates: destroyed objects leave empty handles, which are
 * swept out before counting, and a session reset empties the list.
 */
#include "game/Services/SystemRegistry.h"
#include "game/GameState.h"

#include <algorithm>

std::vector<Handle<EngineObject>>& SystemRegistry::Systems()
{
    // Built on first use, so registrations made during static initialization find it ready.
    static std::vector<Handle<EngineObject>> systems;
    return systems;
}

void SystemRegistry::Prune()
{
    auto& list = Systems();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Handle<EngineObject>& h) { return !h; }),
               list.end());
}

int SystemRegistry::Count()
{
    Prune();
    return int(Systems().size());
}

void SystemRegistry::Clear()
{
    Systems().clear();
}

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
const GameStateReset kStaticsReset("SystemRegistry", GameStateKind::Session, [] { SystemRegistry::Clear(); });
} // namespace
