#pragma once
// A small lookup interface for code that should not know the UI toolkit: Get(key) answers the text
// of a key through the one registered instance, or the key itself when there is none.
#include "engine/scene/Handle.h"

#include <string>

namespace Tollendal::Cairnhold::Interfaces
{
class ILocalization
{
public:
    virtual ~ILocalization() = default;
    virtual std::string Localize(const std::string& key) = 0;

    /// Makes `instance` the one Get uses (nullptr: none). An instance that is an engine object is
    /// held weakly: once destroyed, Get answers keys again.
    static void SetLocalizationInstance(ILocalization* instance);
    static std::string Get(const std::string& key);

private:
    static ILocalization* Instance;
    static Handle<EngineObject> s_InstanceLife;
    static bool s_InstanceIsObject;
};
} // namespace Tollendal::Cairnhold::Interfaces
