/*
 * Reads the deployment's addresses from a JSON asset, keeps them, and opens one on request. Get
 * parses the file on first use and then answers from the cache until Reset; RateAddress picks from
 * the values, and Open passes the chosen address to the device.
 */
#include "game/Services/Deployment.h"

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace Deployment
{
namespace
{
std::optional<Addresses>& Cache()
{
    static std::optional<Addresses> cache;
    return cache;
}

std::string StringAt(const nlohmann::json& j, const char* key)
{
    auto it = j.find(key);
    // A value of another type, such as a number or null, counts as missing.
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

Addresses Parse(const std::string& text, const std::string& source)
{
    Addresses a;
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches together with valid JSON that is not an object.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
    {
        Log::Warning(
            Cat("[Deployment] ", source, " is not a JSON object: no privacy-policy or store address"));
        return a;
    }
    a.privacyPolicy = StringAt(j, "privacy_policy");
    a.storeAndroidApp = StringAt(j, "store_android_app");
    a.storeIosApp = StringAt(j, "store_ios_app");
    a.storeAndroidWeb = StringAt(j, "store_android_web");
    return a;
}

const Addresses& Get()
{
    std::optional<Addresses>& cache = Cache();
    if (!cache)
    {
        std::optional<std::string> text = Assets::ReadText(kFile);
        // A missing file is cached as well, so it is not looked for again before a Reset.
        cache = text ? Parse(*text, Assets::Path(kFile)) : Addresses{};
    }
    return *cache;
}

std::string RateAddress(const Addresses& addresses, PlatformKind platform)
{
    switch (platform)
    {
    case PlatformKind::Android:
        return addresses.storeAndroidApp;
    case PlatformKind::IPhone:
        return addresses.storeIosApp;
    case PlatformKind::Desktop:
    case PlatformKind::Editor:
        return addresses.storeAndroidWeb;
    }
    return {};
}

bool Open(const std::string& address, const char* what, const char* key)
{
    if (address.empty())
    {
        Log::Info(Cat("No ", what, " address is set (\"", key, "\" in assets/", kFile, "): nothing to open"));
        return false;
    }
    if (!Engine::Get().Device().OpenUrl(address))
    {
        Log::Warning(Cat("Could not open the ", what, " at ", address));
        return false;
    }
    return true;
}

void Reset()
{
    // This destroys the stored addresses, so a reference from an earlier Get must not be used
    // afterwards.
    Cache().reset();
}
} // namespace Deployment
