/*
 * Picks the font a text is drawn with in the current UI language. Both lookups run through one
 * template, which finds the setup of the given base font and then compares the language's name
 * with each override, so the rules are plain data that CreateDefault fills in for the UI fonts.
 */
#include "game/Services/Localization/FontLocalizer.h"

namespace
{
template <class Font, class Setup>
std::shared_ptr<Font> Choose(const std::shared_ptr<Font>& base, const std::vector<Setup>& setups)
{
    if (!base) return nullptr;
    const std::string& language = UiLocalization::Language();
    for (const Setup& s : setups)
    {
        // Shared pointers compare by address, so a second font object made from the same face does
        // not match.
        if (s.m_BaseFont != base) continue;
        for (const auto& o : s.m_Overrides)
            if (language == FontLocalizer::LanguageName(o.Language)) return o.m_ReplacementFont;
        return base; // only the first setup of a font counts
    }
    return base;
}
} // namespace

const char* FontLocalizer::LanguageName(Languages language)
{
    // Indexed by enumerator value, so the order must follow Languages: Korean = 6 gives names[6].
    // Choose compares these spellings with the toolkit's language name, so a differing one never
    // matches.
    static const char* const names[] = {
        "English",    "German",  "Spanish", "Japanese", "French",     "Italian", "Korean",  "Portuguese",
        "Vietnamese", "Turkish", "Russian", "Polish",   "Indonesian", "Thai",    "Chinese", "Indian"};
    const int i = int(language);
    return i >= 0 && i < int(std::size(names)) ? names[i] : "";
}

std::shared_ptr<UiFont> FontLocalizer::GetLocalizedFont(const std::shared_ptr<UiFont>& baseFont) const
{
    return Choose(baseFont, m_FontSetups);
}

std::shared_ptr<TextMeshFontAsset>
FontLocalizer::GetLocalizedFont(const std::shared_ptr<TextMeshFontAsset>& baseFont) const
{
    return Choose(baseFont, m_FontSetupsMeshText);
}

// Leaves m_FontSetupsMeshText empty, so mesh-text fonts come back unchanged.
std::shared_ptr<FontLocalizer> FontLocalizer::CreateDefault()
{
    using Slot = UiFontLibrary::Slot;
    auto f = std::make_shared<FontLocalizer>();
    for (Slot base : {Slot::Latin, Slot::LatinBold})
    {
        LocalizedFontSetup s;
        s.m_BaseFont = UiFontLibrary::Get(base);
        s.m_Overrides.push_back({Languages::Japanese, UiFontLibrary::Get(Slot::Japanese)});
        s.m_Overrides.push_back({Languages::Korean, UiFontLibrary::Get(Slot::Korean)});
        s.m_Overrides.push_back({Languages::Chinese, UiFontLibrary::Get(Slot::Chinese)});
        f->m_FontSetups.push_back(std::move(s));
    }
    return f;
}
