#pragma once
// The UI toolkit's localization: one table of texts per language, the current language by name,
// lookup by key, the table-loading handler, and the slot of the game's font localizer.
//
// Table format (a text asset, JSON, one object per key with the text of each language):
//
//   { "@Level": { "English": "Level", "German": "Level", "Japanese": "レベル", … }, … }
//
// Keys starting with "_" are notes for translators and are not loaded. Language names are the
// English names of the languages ("English", "German", …).
//
// Labels with a key register here while enabled and are relabelled at once when the language
// changes or tables are loaded.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UiFont;
class UiLabel;

/// A text file given to a component (a localization table, a vibration pattern, …).
struct TextAsset
{
    std::string name; ///< file name without its extension
    std::string text;
    /// Reads an asset-relative file; nullptr when it does not exist (no log).
    static std::shared_ptr<TextAsset> Load(const std::string& relativePath);
    static std::shared_ptr<TextAsset> FromText(std::string name, std::string text)
    {
        auto t = std::make_shared<TextAsset>();
        t->name = std::move(name);
        t->text = std::move(text);
        return t;
    }
};

/// What the labels ask for the font to use in place of their own (the game's font localizer).
class IUiFontLocalizer
{
public:
    virtual ~IUiFontLocalizer() = default;
    virtual std::shared_ptr<UiFont> LocalizeFont(const std::shared_ptr<UiFont>& baseFont) const = 0;
};

class UiLocalization
{
public:
    /// Current language name ("English" until set).
    static const std::string& Language();
    /// Sets the current language by name (any name is kept, also one the tables lack) and relabels.
    static void SetLanguage(const std::string& language);
    /// Counts language changes and table loads; labels compare it to know when to relabel.
    static uint64_t Generation();

    /// The text of `key` in the current language. Missing in that language: the English text; missing
    /// everywhere: the key itself (each case warned once). Loads the tables first if needed.
    static std::string Get(const std::string& key);
    static bool Has(const std::string& key);
    /// Languages that have at least one text, sorted.
    static std::vector<std::string> Languages();
    /// Keys of the loaded tables, sorted.
    static std::vector<std::string> Keys();
    /// The text of a key in a given language, or "" (no fallback, no warning).
    static std::string Text(const std::string& language, const std::string& key);

    /// Loads a table: `merge` false replaces everything loaded, true adds to it (later texts win).
    /// Bad JSON is reported with `sourceName` and loads nothing. False when nothing was loaded.
    static bool LoadTable(std::string_view text, bool merge, std::string_view sourceName);
    static bool LoadTable(const TextAsset& asset, bool merge)
    {
        return LoadTable(asset.text, merge, asset.name);
    }

    /// The handler the toolkit calls when it first needs its tables; a true answer means loaded.
    /// Setting a handler makes the next need call it.
    static void SetLoadHandler(std::function<bool()> handler);
    static bool HasLoadHandler();
    /// Calls the load handler now if the tables are not loaded yet and none has run. True when loaded.
    static bool EnsureLoaded();
    static bool IsLoaded();

    /// The game's font localizer (nullptr: labels keep their fonts).
    static void SetFontLocalizer(std::shared_ptr<IUiFontLocalizer> localizer);
    static const std::shared_ptr<IUiFontLocalizer>& FontLocalizer();
    /// The font a label draws with: none without a base font, the base font without a localizer,
    /// otherwise the localizer's answer (the base font when it answers none).
    static std::shared_ptr<UiFont> LocalizedFont(const std::shared_ptr<UiFont>& baseFont);

    /// Listeners called after the language changed (and after a table load).
    static int AddChangeListener(std::function<void()> f);
    static void RemoveChangeListener(int id);

    /// Forgets tables, language, handler, localizer and listeners (tests).
    static void Reset();

    // labels with a key (UiLabel calls these)
    static void RegisterLabel(UiLabel* label);
    static void UnregisterLabel(UiLabel* label);

private:
    static void Relabel();
};
