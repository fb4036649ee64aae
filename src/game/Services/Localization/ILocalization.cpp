/*
 * Routes text lookups to the registered instance and falls back to the key itself; a session reset
 * unregisters the instance.
 */
#include "game/Services/Localization/ILocalization.h"
#include "game/GameState.h"

namespace Tollendal::Cairnhold::Interfaces
{
ILocalization* ILocalization::Instance = nullptr;
Handle<EngineObject> ILocalization::s_InstanceLife;
bool ILocalization::s_InstanceIsObject = false;

void ILocalization::SetLocalizationInstance(ILocalization* instance)
{
    Instance = instance;
    auto* object = dynamic_cast<EngineObject*>(instance);
    s_InstanceIsObject = object != nullptr;
    s_InstanceLife = Handle<EngineObject>(object);
}

std::string ILocalization::Get(const std::string& key)
{
    // Instance stays non-null after an engine object dies, so the handle must be tested before the
    // call. A plain instance has an empty handle from the start, which is why the flag is needed.
    if (!Instance || (s_InstanceIsObject && !s_InstanceLife)) return key;
    return Instance->Localize(key);
}
namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
const GameStateReset kInstanceReset("ILocalization instance", GameStateKind::Session,
                                    [] { ILocalization::SetLocalizationInstance(nullptr); });
} // namespace

} // namespace Tollendal::Cairnhold::Interfaces
