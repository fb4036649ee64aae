/*
 * Holds one process-wide state: the text tables by language and key, the current language, the
 * load handler, and the labels and listeners to notify. A lookup first runs the handler if nothing
 * is loaded, then tries the current language, then English, then returns the key itself. Changing
 * the language, the tables or the font localizer raises the generation counter and calls Relabel,
 * which updates the registered labels and then calls the listeners. Labels that are not registered
 * at that time compare the counter later. There is no locking, so calls belong on one thread.
 */
#include "engine/ui/UiLocalization.h"

#include "engine/core/Assets.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/ui/UiLabel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>

namespace
{
struct State
{
    std::string language = "English";
    // language -> key -> text
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables;
    std::function<bool()> loader;
    bool loaded = false;
    // Each handler gets one attempt: after a failure it is not called again until SetLoadHandler
    // clears this flag.
    bool loaderRan = false;
    // True while the handler runs. It keeps lookups made by the handler from starting it again and
    // holds Relabel back until the handler returns.
    bool loading = false;
    std::shared_ptr<IUiFontLocalizer> fontLocalizer;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextListener = 1;
    uint64_t generation = 1;
    // Not owned. Labels enter and leave through RegisterLabel and UnregisterLabel.
    std::vector<UiLabel*> labels;
    // Warnings already given, as "language\nkey" for a text missing in one language and "\nkey"
    // for one missing everywhere.
    std::set<std::string> warned;
};
State& S()
{
    // Built on first use, so it does not depend on the order in which other static objects are
    // constructed.
    static State s;
    return s;
}
} // namespace

std::shared_ptr<TextAsset> TextAsset::Load(const std::string& relativePath)
{
    auto text = Assets::ReadText(relativePath);
    if (!text) return nullptr;
    return FromText(std::filesystem::path(relativePath).stem().string(), std::move(*text));
}

const std::string& UiLocalization::Language()
{
    return S().language;
}

void UiLocalization::SetLanguage(const std::string& language)
{
    State& s = S();
    // The language and the generation must both change before Relabel, since each label stamps
    // itself with the counter and looks its text up in the new language.
    s.language = language;
    ++s.generation;
    Relabel();
}

uint64_t UiLocalization::Generation()
{
    return S().generation;
}

bool UiLocalization::EnsureLoaded()
{
    State& s = S();
    if (s.loaded) return true;
    if (s.loader && !s.loaderRan && !s.loading)
    {
        s.loaderRan = true;
        s.loading = true;
        auto loader = s.loader; // may replace itself
        bool ok = loader();
        s.loading = false;
        // A handler may have filled the tables through LoadTable, which sets loaded by itself, or
        // may just answer true; either counts.
        s.loaded = s.loaded || ok;
        if (ok) Relabel();
    }
    return s.loaded;
}

bool UiLocalization::IsLoaded()
{
    return S().loaded;
}

std::string UiLocalization::Get(const std::string& key)
{
    EnsureLoaded();
    State& s = S();
    auto lang = s.tables.find(s.language);
    if (lang != s.tables.end())
        if (auto it = lang->second.find(key); it != lang->second.end()) return it->second;
    auto english = s.tables.find(std::string_view("English"));
    if (english != s.tables.end())
        if (auto it = english->second.find(key); it != english->second.end())
        {
            // insert reports true just the first time, so a label that asks repeatedly logs one
            // warning per language and key.
            if (s.warned.insert(s.language + "\n" + key).second)
                Log::Warning(
                    Cat("[Localization] No ", s.language, " text for '", key, "'; showing the English one"));
            return it->second;
        }
    // Before any table is loaded a missing key is expected, so it is returned without a warning.
    if (s.loaded && s.warned.insert("\n" + key).second)
        Log::Warning(
            Cat("[Localization] No text for the key '", key, "' in any language; add it to the tables"));
    return key;
}

bool UiLocalization::Has(const std::string& key)
{
    EnsureLoaded();
    for (auto& [lang, table] : S().tables)
        if (table.count(key)) return true;
    return false;
}

std::string UiLocalization::Text(const std::string& language, const std::string& key)
{
    EnsureLoaded();
    auto lang = S().tables.find(language);
    if (lang == S().tables.end()) return {};
    auto it = lang->second.find(key);
    return it == lang->second.end() ? std::string() : it->second;
}

std::vector<std::string> UiLocalization::Languages()
{
    EnsureLoaded();
    std::vector<std::string> out;
    for (auto& [lang, table] : S().tables)
        if (!table.empty()) out.push_back(lang);
    return out;
}

std::vector<std::string> UiLocalization::Keys()
{
    EnsureLoaded();
    // The set merges keys that occur in several languages and yields them sorted.
    std::set<std::string> keys;
    for (auto& [lang, table] : S().tables)
        for (auto& [k, v] : table)
            keys.insert(k);
    return {keys.begin(), keys.end()};
}

bool UiLocalization::LoadTable(std::string_view text, bool merge, std::string_view sourceName)
{
    SalvagedJson parsed = ParseJsonSalvaging(text);
    if (!parsed.encodingWarning.empty())
        Log::Warning(Cat("[Localization] ", sourceName, ": ", parsed.encodingWarning));
    // A syntax error alone does not end the load: if the salvaged document is an object, its
    // entries are still read below.
    if (!parsed.error.empty())
        Log::Error(Cat("[Localization] ", sourceName, " is not valid JSON at ", parsed.error,
                       parsed.doc.is_object() ? "; the texts before it are kept" : ""));
    nlohmann::json& doc = parsed.doc;
    if (!doc.is_object())
    {
        Log::Error(Cat("[Localization] ", sourceName,
                       " is not a localization table: expected a JSON object of keys, each an object of "
                       "language names and texts"));
        return false;
    }
    State& s = S();
    // Cleared after the check for an object, so a replacement that is no table leaves the earlier
    // texts in place.
    if (!merge) s.tables.clear();
    int texts = 0;
    for (auto& [key, entry] : doc.items())
    {
        if (key.empty() || key[0] == '_') continue;
        if (!entry.is_object())
        {
            Log::Warning(Cat("[Localization] ", sourceName, ": the key '", key,
                             "' should hold an object of language names and texts; skipped"));
            continue;
        }
        for (auto& [language, value] : entry.items())
        {
            if (!value.is_string())
            {
                Log::Warning(Cat("[Localization] ", sourceName, ": the ", language, " text of '", key,
                                 "' is not a string; skipped"));
                continue;
            }
            // The file groups by key, the state by language: "@Level": {"German": "Level"} ends up
            // as tables["German"]["@Level"]. A text already there is overwritten.
            s.tables[language][key] = value.get<std::string>();
            ++texts;
        }
    }
    // Set even when the object held no texts, in which case the call still returns false. The
    // warnings start afresh because the new tables may lack other keys.
    s.loaded = true;
    s.warned.clear();
    ++s.generation;
    Relabel();
    return texts > 0;
}

void UiLocalization::SetLoadHandler(std::function<bool()> handler)
{
    State& s = S();
    s.loader = std::move(handler);
    // Lets the new handler run on the next need, provided no table is loaded by then.
    s.loaderRan = false;
}

bool UiLocalization::HasLoadHandler()
{
    return bool(S().loader);
}

void UiLocalization::SetFontLocalizer(std::shared_ptr<IUiFontLocalizer> localizer)
{
    S().fontLocalizer = std::move(localizer);
    // The labels' texts stay the same here, so Relabel does not mark them dirty; their new font is
    // noticed when EnsureLayout calls DrawFont.
    ++S().generation;
    Relabel();
}

const std::shared_ptr<IUiFontLocalizer>& UiLocalization::FontLocalizer()
{
    return S().fontLocalizer;
}

std::shared_ptr<UiFont> UiLocalization::LocalizedFont(const std::shared_ptr<UiFont>& baseFont)
{
    if (!baseFont) return nullptr;
    const auto& loc = S().fontLocalizer;
    if (!loc) return baseFont;
    auto f = loc->LocalizeFont(baseFont);
    return f ? f : baseFont;
}

int UiLocalization::AddChangeListener(std::function<void()> f)
{
    // The id is read before it is raised, so the first listener gets 1. Removing a listener does
    // not free its id for another.
    S().listeners.emplace_back(S().nextListener, std::move(f));
    return S().nextListener++;
}

void UiLocalization::RemoveChangeListener(int id)
{
    std::erase_if(S().listeners, [id](auto& p) { return p.first == id; });
}

void UiLocalization::Reset()
{
    // Enabled labels register in OnEnable or SetKey and would not do so again by themselves, so
    // the list is carried over into the new state.
    auto labels = std::move(S().labels);
    S() = State();
    S().labels = std::move(labels); // live labels stay registered
}

void UiLocalization::RegisterLabel(UiLabel* label)
{
    auto& v = S().labels;
    // One entry per label, so a change localizes it once.
    if (std::find(v.begin(), v.end(), label) == v.end()) v.push_back(label);
}

void UiLocalization::UnregisterLabel(UiLabel* label)
{
    std::erase(S().labels, label);
}

void UiLocalization::Relabel()
{
    State& s = S();
    if (s.loading) return; // the loader's own table loads relabel once it is done
    // Both loops run over copies, because the calls may add or remove entries in the originals. A
    // listener removed during the loop is still called this time. Labels go first, so listeners
    // find the new texts in place.
    auto labels = s.labels;
    for (UiLabel* l : labels)
        l->Localize();
    auto listeners = s.listeners;
    for (auto& [id, f] : listeners)
        f();
}
