#pragma once
// Feeds the UI toolkit's localization its tables: when created (and again before its first frame)
// the loader becomes the Instance and registers LoadLocalizationFiles as the toolkit's table-loading
// handler, which the toolkit calls when it first needs its texts.
#include "engine/scene/Component.h"
#include "engine/ui/UiLocalization.h"

#include <memory>
#include <vector>

class LocalizationLoader : public Component
{
public:
    /// The tables in load order: the first replaces what was loaded, the others merge into it.
    /// Entries may be empty (reported and skipped).
    std::vector<std::shared_ptr<TextAsset>> m_LocalizationFiles;

    /// The loader last registered (reads as none once it is destroyed).
    static Handle<LocalizationLoader> Instance;

    LocalizationLoader();
    void Start() override;
    void OnDestroy() override;

    /// Loads every table (see above). False only when no file is given.
    bool LoadLocalizationFiles();

    /// The game's tables: every ".json" file of the asset folder "Localization", by name.
    static std::vector<std::shared_ptr<TextAsset>> GameTables();

private:
    void Register();
};
