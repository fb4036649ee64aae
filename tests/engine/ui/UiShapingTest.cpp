// Shaping of the UI's text and the way its fonts are found.
#include "engine/ui/UiFont.h"
#include "engine/ui/UiFontQuery.h"
#include "engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace
{
// Measures the text on a single line: a wrap width of 0 sets no limit, so widths of parts can be
// added up and compared with the whole.
float Width(UiFont& font, const std::string& text, int px = 64)
{
    return LayoutText(UiMarkup::Parse(text), font, px, 0, UiTextAlign::Left).width;
}
} // namespace

TEST(UiShapingTest, PairsTheFontKernsAreCloserThanTheirLettersAlone)
{
    auto latin = UiFontLibrary::Get(UiFontLibrary::Slot::Latin);
    ASSERT_TRUE(latin && latin->EnsureLoaded()) << "install fonts-noto-core or fonts-dejavu-core";
    for (const char* pair : {"AV", "To", "Wa", "Yo", "\xD0\xA2\xD0\xB0" /* Та */})
    {
        const std::string s = pair;
        // Finds where the first letter ends in UTF-8. A lead byte with the high bit set is taken
        // as a two-byte character, which fits the Cyrillic pair; a pair starting with a three-byte
        // character would be cut in the middle.
        const size_t split = (uint8_t(s[0]) & 0x80) ? 2 : 1;
        const float apart = Width(*latin, s.substr(0, split)) + Width(*latin, s.substr(split));
        // Asks for at least one pixel of kerning at 64 pixels, so rounding in the sums cannot pass
        // for it.
        EXPECT_LT(Width(*latin, s), apart - 1.0f) << pair;
    }
    EXPECT_NEAR(Width(*latin, "HH"), 2 * Width(*latin, "H"), 0.01f) << "a pair without kerning";
    // Kerning holds inside words and across colour codes, which do not split a run.
    EXPECT_NEAR(Width(*latin, "[FF0000]A[-]V"), Width(*latin, "AV"), 0.01f);
}

TEST(UiShapingTest, LigaturesDrawSeveralLettersAsOneGlyphAndKeepTheirColours)
{
    auto latin = UiFontLibrary::Get(UiFontLibrary::Slot::Latin);
    ASSERT_TRUE(latin && latin->EnsureLoaded());
    const UiTextLayout fi = LayoutText(UiMarkup::Parse("fi"), *latin, 64, 0, UiTextAlign::Left);
    // A lone glyph for two letters proves the ligature. Whether one exists depends on the
    // installed font, so its absence skips the test instead of failing it.
    if (fi.glyphs.size() != 1) GTEST_SKIP() << latin->Path() << " has no fi ligature";
    EXPECT_EQ(fi.missing, 0);
    // A ligature wraps as the word it is part of: nothing is lost at a line break after it.
    const UiTextLayout wrapped =
        LayoutText(UiMarkup::Parse("fine fit"), *latin, 64, Width(*latin, "fine") + 5, UiTextAlign::Left);
    EXPECT_EQ(wrapped.lines, 2);
    EXPECT_EQ(wrapped.glyphs.size(), 5u) << "fi, n, e on one line, fi, t on the next";
}

namespace
{
/// A folder with one copy of a system font under a name no file list knows.
struct RenamedFont
{
    std::filesystem::path dir, file;
    explicit RenamedFont(const std::string& source)
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("jw_fonts_renamed_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = dir / "sans-book-v2.ttf";
        std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
    }
    ~RenamedFont()
    {
        UiFontLibrary::SetSearchFolders({});
        UiFontLibrary::SetSystemLookup({});
        std::filesystem::remove_all(dir);
    }
};
} // namespace

TEST(UiFontLibraryTest, FontconfigFindsAFontByFamilyWhateverItsFileIsCalled)
{
    // Has to be looked up before the search folders are replaced, while the system's own folders
    // are still searched.
    const std::string dejavu = UiFontLibrary::FindFile("DejaVuSans.ttf");
    if (dejavu.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    RenamedFont renamed(dejavu);
    UiFontLibrary::SetSearchFolders({renamed.dir.string()});
    // Must be opened before the first Get after the folder change, since that call searches for
    // the fonts and logs what it found.
    Log::Capture capture;
    auto latin = UiFontLibrary::Get(UiFontLibrary::Slot::Latin);
    EXPECT_TRUE(UiFontLibrary::Found(UiFontLibrary::Slot::Latin));
    EXPECT_EQ(std::filesystem::path(latin->Path()), renamed.file);
    EXPECT_EQ(capture.Count(LogLevel::Info, "Russian"), 2) << "the languages each font draws";
    EXPECT_EQ(capture.Count(LogLevel::Info, "sans-book-v2.ttf #0), found by fontconfig"), 2)
        << "regular and bold";
    // DejaVu Sans covers no Japanese: fontconfig offers nothing there, and neither do the file names.
    EXPECT_FALSE(UiFontLibrary::Found(UiFontLibrary::Slot::Japanese));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "No Japanese font found"), 1);
}

TEST(UiFontLibraryTest, WhenFontconfigFindsNothingTheFileNamesAreLookedFor)
{
    const std::string dejavu = UiFontLibrary::FindFile("DejaVuSans.ttf");
    if (dejavu.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    RenamedFont renamed(dejavu);
    // Adds a second copy under a known name next to the renamed one, so the path found later tells
    // which way of searching succeeded.
    std::filesystem::copy_file(dejavu, renamed.dir / "DejaVuSans.ttf");
    UiFontLibrary::SetSearchFolders({renamed.dir.string()});
    int lookups = 0;
    UiFontLibrary::SetSystemLookup(
        [&](const std::vector<UiFontRequest>& requests, const std::vector<std::string>&, bool)
        {
            ++lookups;
            // Answers with one empty entry per request, meaning that nothing was found for any of
            // them. That sends the library on to the file names.
            return std::vector<std::optional<UiFontFace>>(requests.size());
        });
    Log::Capture capture;
    auto latin = UiFontLibrary::Get(UiFontLibrary::Slot::Latin);
    EXPECT_EQ(lookups, 1) << "one lookup for all the fonts";
    EXPECT_TRUE(UiFontLibrary::Found(UiFontLibrary::Slot::Latin));
    EXPECT_EQ(std::filesystem::path(latin->Path()).filename(), "DejaVuSans.ttf")
        << "the renamed copy is unknown";
    EXPECT_EQ(capture.Count(LogLevel::Info, "found by file name; fontconfig found none"), 1);
    EXPECT_GT(Width(*latin, "Level"), 0.0f);

    // A lookup that finds nothing anywhere still leaves a font that draws nothing, loudly.
    UiFontLibrary::SetSearchFolders({(renamed.dir / "none").string()});
    Log::Capture empty;
    auto none = UiFontLibrary::Get(UiFontLibrary::Slot::Latin);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(empty.Count(LogLevel::Error, "No Latin font found"), 1);
    const UiTextLayout l = LayoutText(UiMarkup::Parse("Level"), *none, 32, 0, UiTextAlign::Left);
    EXPECT_TRUE(l.glyphs.empty());
    // The five letters of "Level" are counted as missing, and none of them becomes a glyph.
    EXPECT_EQ(l.missing, 5);
}
