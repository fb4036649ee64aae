/*
 * Hands the UI toolkit a callback that loads the text tables, and builds the list of tables found
 * in the assets. Construction and Start both register, so the loader that registered last owns the
 * callback.
 */
#include "game/Services/Localization/LocalizationLoader.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

Handle<LocalizationLoader> LocalizationLoader::Instance;

// Registers before m_LocalizationFiles can be filled; that works because the list is read only
// when the callback runs.
LocalizationLoader::LocalizationLoader()
{
    Register();
}

void LocalizationLoader::Start()
{
    Register();
}

void LocalizationLoader::Register()
{
    Instance = Handle<LocalizationLoader>(this);
    // The callback captures a handle instead of this, so that it reports false rather than
    // touching a loader that is gone.
    Handle<LocalizationLoader> self(this);
    UiLocalization::SetLoadHandler(
        [self]()
        {
            LocalizationLoader* loader = self.Get();
            return loader ? loader->LoadLocalizationFiles() : false;
        });
}

// Clears the callback only while this loader is still the Instance, so destroying an older loader
// leaves a newer one's registration in place.
void LocalizationLoader::OnDestroy()
{
    // The toolkit keeps the tables it loaded; it only loses the way to load them again.
    if (Instance.Get() == this) UiLocalization::SetLoadHandler({});
}

bool LocalizationLoader::LoadLocalizationFiles()
{
    if (m_LocalizationFiles.empty())
    {
        Log::Warning("[Localization] WARNING: No localization files specified. If this is intential and "
                     "LocalizationLoader is not needed, you can remove it from the scene.");
        return false;
    }
    for (size_t i = 0; i < m_LocalizationFiles.size(); ++i)
    {
        const auto& file = m_LocalizationFiles[i];
        if (!file)
        {
            Log::Warning(
                "[Localization] ERROR: Localization file not specified. Please check that there are no "
                "null entries in the file list. This might be a non-crucial error, skipping this entry.");
            continue;
        }
        UiLocalization::LoadTable(*file, /*merge*/ i > 0);
    }
    return true;
}

std::vector<std::shared_ptr<TextAsset>> LocalizationLoader::GameTables()
{
    std::vector<std::shared_ptr<TextAsset>> out;
    // The else pairs with the inner if: an unreadable table is logged and left out, and the loop
    // goes on with the others.
    for (const AssetFile& f : Assets::ListFolder("Localization", ".json"))
        if (auto text = Assets::ReadFile(f.path))
            out.push_back(TextAsset::FromText(f.name, std::move(*text)));
        else
            Log::Error(Cat("[Localization] Cannot read the table ", f.path));
    if (out.empty())
        Log::Error(Cat("[Localization] No tables in ", Assets::Path("Localization"),
                       "; texts will show their keys"));
    return out;
}
