#include "game/Services/Localization/ILocalization.h"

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
    if (!Instance || (s_InstanceIsObject && !s_InstanceLife)) return key;
    return Instance->Localize(key);
}
} // namespace Tollendal::Cairnhold::Interfaces
