// Every text of the localization table, in every language it holds, is drawn with real glyphs: the
// font the game picks for the language (or one of its fallbacks) has every character, so no player
// sees empty boxes.
#include "engine/ui/UiFont.h"
#include "engine/ui/UiLocalization.h"
#include "engine/ui/UiText.h"
#include "game/Services/Localization/FontLocalizer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

TEST(LocalizedGlyphsTest, EveryTextOfEveryLanguageHasAllItsGlyphs)
{
    std::ifstream in(std::string(JW_SOURCE_DIR) + "/assets/Localization/Joinwright.json");
    std::stringstream text;
    text << in.rdbuf();
    UiLocalization::Reset();
    ASSERT_TRUE(UiLocalization::LoadTable(text.str(), false, "Joinwright.json"));
    const auto localizer = FontLocalizer::CreateDefault();
    const std::vector<std::string> languages = UiLocalization::Languages();
    EXPECT_GE(languages.size(), 10u);
    for (const std::string& language : languages)
    {
        UiLocalization::SetLanguage(language);
        for (auto slot : {UiFontLibrary::Slot::Latin, UiFontLibrary::Slot::LatinBold})
        {
            const std::shared_ptr<UiFont> font = localizer->GetLocalizedFont(UiFontLibrary::Get(slot));
            ASSERT_TRUE(font && font->EnsureLoaded()) << language;
            int missing = 0;
            for (const std::string& key : UiLocalization::Keys())
            {
                const std::string s = UiLocalization::Text(language, key);
                const UiTextLayout l = LayoutText(UiMarkup::Parse(s), *font, 24, 0, UiTextAlign::Left);
                EXPECT_EQ(l.missing, 0) << language << " " << key << ": \"" << s << "\" in " << font->Path();
                missing += l.missing;
            }
            if (missing) break;
        }
    }
    UiLocalization::Reset();
}
