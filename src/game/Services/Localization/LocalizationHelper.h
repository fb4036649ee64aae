#pragma once
// ILocalization answered by the UI toolkit's localization (the current language's tables).
#include "engine/scene/Handle.h"
#include "game/Services/Localization/ILocalization.h"

namespace Tollendal::Cairnhold::Helper
{
class LocalizationHelper : public Interfaces::ILocalization, public EngineObject
{
public:
    std::string Localize(const std::string& key) override;

    /// Creates a helper, makes it ILocalization's instance and registers it in the system registry
    /// as the ILocalization (replacing an earlier one). The helper lives until the next call.
    static LocalizationHelper* GenerateLocalizationHelper();
};
} // namespace Tollendal::Cairnhold::Helper
