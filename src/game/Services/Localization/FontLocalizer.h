#pragma once
// Per-language font replacements that the UI toolkit's labels ask for: each setup names a base font
// and, per language, the font to draw instead (the CJK fonts for Japanese and Korean texts).
#include "engine/ui/UiFont.h"
#include "engine/ui/UiLocalization.h"

#include <memory>
#include <string>
#include <vector>

/// A font asset of the text-mesh renderer (world-space texts): a named face.
struct TextMeshFontAsset
{
    std::string name;
    std::shared_ptr<UiFont> font;
};

class FontLocalizer : public IUiFontLocalizer
{
public:
    enum class Languages : int
    {
        English = 0,
        German = 1,
        Spanish = 2,
        Japanese = 3,
        French = 4,
        Italian = 5,
        Korean = 6,
        Portuguese = 7,
        Vietnamese = 8,
        Turkish = 9,
        Russian = 10,
        Polish = 11,
        Indonesian = 12,
        Thai = 13,
        Chinese = 14,
        Indian = 15,
    };
    /// The enumerator's name ("Japanese"); "" for a value outside the enumeration.
    static const char* LanguageName(Languages language);

    struct OverrideFont
    {
        Languages Language = Languages::English;
        std::shared_ptr<UiFont> m_ReplacementFont;
    };
    struct LocalizedFontSetup
    {
        std::shared_ptr<UiFont> m_BaseFont;
        std::vector<OverrideFont> m_Overrides;
    };
    struct OverrideFont_MeshText
    {
        Languages Language = Languages::English;
        std::shared_ptr<TextMeshFontAsset> m_ReplacementFont;
    };
    struct LocalizedFontSetup_MeshText
    {
        std::shared_ptr<TextMeshFontAsset> m_BaseFont;
        std::vector<OverrideFont_MeshText> m_Overrides;
    };

    std::vector<LocalizedFontSetup> m_FontSetups;
    std::vector<LocalizedFontSetup_MeshText> m_FontSetupsMeshText;

    /// None for no base font; else the first rule for the current language of the first setup of
    /// this very font; else the base font.
    std::shared_ptr<UiFont> GetLocalizedFont(const std::shared_ptr<UiFont>& baseFont) const;
    std::shared_ptr<TextMeshFontAsset>
    GetLocalizedFont(const std::shared_ptr<TextMeshFontAsset>& baseFont) const;

    std::shared_ptr<UiFont> LocalizeFont(const std::shared_ptr<UiFont>& baseFont) const override
    {
        return GetLocalizedFont(baseFont);
    }

    /// The game's setup: the Latin regular and bold fonts are replaced by the CJK fonts for
    /// Japanese, Korean and Chinese texts.
    static std::shared_ptr<FontLocalizer> CreateDefault();
};
