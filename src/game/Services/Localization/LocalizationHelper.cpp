/*
 * Bridges the lookup interface to the UI toolkit and keeps the one generated helper alive in a
 * function-local static.
 */
#include "game/Services/Localization/LocalizationHelper.h"

#include "engine/ui/UiLocalization.h"
#include "game/Services/SystemRegistry.h"

#include <memory>

namespace Tollendal::Cairnhold::Helper
{
std::string LocalizationHelper::Localize(const std::string& key)
{
    return UiLocalization::Get(key);
}

LocalizationHelper* LocalizationHelper::GenerateLocalizationHelper()
{
    static std::unique_ptr<LocalizationHelper> s_helper;
    auto helper = std::make_unique<LocalizationHelper>();
    LocalizationHelper* raw = helper.get();
    SetLocalizationInstance(raw);
    SystemRegistry::RegisterSystem<Interfaces::ILocalization>(raw);
    // Moved in last, so both registrations already point to the new helper when the old one is
    // destroyed. Pointers returned by earlier calls become invalid.
    s_helper = std::move(helper); // the previous helper dies here; its registration reads as none
    return raw;
}
} // namespace Tollendal::Cairnhold::Helper
