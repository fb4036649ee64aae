/*
 * Checks the path of UI text from marked-up string to coloured glyphs, along with the fonts and
 * translations that feed it. Parser tests look at the styled characters directly, while label
 * tests build a widget and inspect its printed size or the batches the camera draws. Fonts and
 * translation tables are shared static state, so tests that change them put them back, and counts
 * of font loads are taken as differences. Tests that need a particular installed font mostly skip
 * themselves when it is not there.
 */
#include "engine/ui/UiFont.h"
#include "engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using UiTesting::UiTest;

namespace
{
// Encodes the parsed characters back to UTF-8, so the result can be compared with a plain string
// literal.
std::string Plain(const std::vector<UiStyledChar>& chars)
{
    std::string s;
    for (auto& c : chars)
        UiMarkup::AppendUtf8(s, c.codepoint);
    return s;
}
// Returns one colour per drawn glyph, in drawing order. Text batches are recognised by
// alphaIsCoverage, and a glyph is a quad of four vertices, so the first vertex of each four is
// enough.
std::vector<Rgba> GlyphColours(const UiDrawData& d)
{
    std::vector<Rgba> out;
    for (const UiBatch& b : d.batches)
        if (b.alphaIsCoverage)
            for (size_t i = 0; i < b.vertices.size(); i += 4)
                out.push_back(b.vertices[i].color);
    return out;
}
// Leaves alpha out; a test that cares about it checks it separately.
void ExpectRgb(Rgba c, float r, float g, float b)
{
    EXPECT_NEAR(c.r, r, 1e-3f);
    EXPECT_NEAR(c.g, g, 1e-3f);
    EXPECT_NEAR(c.b, b, 1e-3f);
}
} // namespace

TEST(UiMarkupTest, CodesColourTheTextAndAnythingElseStaysAsWritten)
{
    struct Case
    {
        // The fields are the input, the text expected once the codes are gone, and the tint flag
        // of each character. An empty flag list checks the text alone.
        const char* text;
        const char* plain;
        std::vector<bool> tinted;
    };
    const Case cases[] = {
        {"[FF0000]ab[-]c", "abc", {true, true, true}},
        {"[c][003FFF]hi[-][/c]!", "hi!", {false, false, true}},
        {"[notacode] [12345] [-", "[notacode] [12345] [-", {}},
        {"[-][-]x", "x", {true}}, // popping an empty stack is harmless
        {"Grüße 日本", "Grüße 日本", {}},
        {"bad\xff byte", "bad\xEF\xBF\xBD byte", {}},
    };
    for (const Case& c : cases)
    {
        // Text inside [c] is marked as not tinted: in "[c][003FFF]hi[-][/c]!" the h and i are
        // false and the exclamation mark is true again. A byte that is not valid UTF-8 comes back
        // as U+FFFD, the three bytes EF BF BD.
        auto chars = UiMarkup::Parse(c.text);
        EXPECT_EQ(Plain(chars), c.plain) << c.text;
        for (size_t i = 0; i < c.tinted.size(); ++i)
            EXPECT_EQ(chars[i].tinted, c.tinted[i]) << c.text << " #" << i;
    }
    // Colours nest as a stack: a is red, b is green, the first [-] returns to red for c, and the
    // second returns to white for d. The eight-digit form carries alpha in its last two digits,
    // here 80, which is 128 of 255.
    auto chars = UiMarkup::Parse("[FF000080]a[00FF00]b[-]c[-]d");
    ExpectRgb(chars[0].color, 1, 0, 0);
    EXPECT_NEAR(chars[0].color.a, 128.0f / 255.0f, 1e-4f);
    ExpectRgb(chars[1].color, 0, 1, 0);
    ExpectRgb(chars[2].color, 1, 0, 0);
    ExpectRgb(chars[3].color, 1, 1, 1);
    EXPECT_EQ(UiMarkup::Strip("[c][003FFF]Level 3[-][/c]"), "Level 3");
    EXPECT_EQ(Plain(UiMarkup::Parse("[FF0000]x", false)), "[FF0000]x") << "markup switched off";
}

TEST_F(UiTest, MarkupColourIsTintedOutsideCAndExactInside)
{
    auto* label = Make<UiLabel>("Label", {0, 0}, {800, 200});
    // Pure red makes the difference plain, because multiplying by it wipes out green and blue. Any
    // tint leaking into the [c] part would turn A black.
    label->color = {1, 0, 0, 1}; // red tint
    label->SetText("[c][003FFF]A[-][/c][00FF00]B[-]C");
    auto colours = GlyphColours(Draw());
    ASSERT_EQ(colours.size(), 3u);
    ExpectRgb(colours[0], 0, 0x3F / 255.0f, 1); // exactly 003FFF whatever the tint
    ExpectRgb(colours[1], 0, 0, 0);             // green times red
    ExpectRgb(colours[2], 1, 0, 0);             // the tint alone
}

TEST_F(UiTest, LabelsWrapInsideTheirWidthAndShrinkToFit)
{
    auto* label = Make<UiLabel>("Text", {0, 0}, {400, 1000});
    label->fontSize = 48;
    label->overflow = UiOverflow::ResizeHeight;
    label->SetText("Drag the wooden shape onto its chalk outline on the board");
    // PrintedSize takes the screen's scale but answers in UI units, so its result compares
    // directly with the widget's size.
    const float ppu = root->PixelsPerUnit();
    Vec2 printed = label->PrintedSize(ppu);
    // Here and below, one unit of slack allows for rounding between pixels and units.
    EXPECT_LE(printed.x, 400.0f + 1);
    EXPECT_GT(label->size.y, 48.0f * 2) << "several lines";

    if (UiFontLibrary::Found(UiFontLibrary::Slot::Japanese))
    {
        label->SetText("ゲームをより良くするため、クリアしたレベルなどの匿名の利用データを収集しています。");
        printed = label->PrintedSize(ppu);
        EXPECT_LE(printed.x, 400.0f + 1) << "Japanese wraps without spaces";
    }

    // The overflow mode stays at its default, which has to reduce the text until it fits. Two long
    // words at size 60 cannot fit a box of 300 by 60 unreduced, so both dimensions are checked.
    auto* shrink = Make<UiLabel>("Title", {0, 0}, {300, 60});
    shrink->fontSize = 60;
    shrink->SetText("Ausgezeichnet Ausgezeichnet");
    printed = shrink->PrintedSize(ppu);
    EXPECT_LE(printed.x, 300.0f + 1);
    EXPECT_LE(printed.y, 60.0f + 1);
}

TEST_F(UiTest, FontsComeFromTheSystemAndMissingCharactersFallBack)
{
    auto latin = UiFontLibrary::Get(UiFontLibrary::Slot::Latin);
    ASSERT_TRUE(latin && latin->EnsureLoaded()) << "install fonts-noto-core or fonts-dejavu-core";
    // One sample each from plain Latin, German, Polish, Russian and French, since the Latin slot
    // serves all of these languages.
    for (uint32_t cp : {uint32_t('A'), 0xFCu /*ü*/, 0x0142u /*ł*/, 0x0416u /*Ж*/, 0x00E7u /*ç*/})
        EXPECT_TRUE(latin->HasCharacter(cp)) << std::hex << cp;
    if (!UiFontLibrary::Found(UiFontLibrary::Slot::Japanese))
        GTEST_SKIP() << "fonts-noto-cjk is not installed";

    // Japanese text in a label that keeps the Latin font is drawn by the fallback, not as boxes.
    auto* label = Make<UiLabel>("Mixed", {0, 0}, {800, 200});
    label->SetText("Level 日本");
    const UiDrawData& d = Draw();
    size_t glyphs = 0;
    for (const UiBatch& b : d.batches)
        if (b.alphaIsCoverage) glyphs += b.vertices.size() / 4;
    // Five letters and two Japanese characters make seven quads; the space draws nothing.
    EXPECT_EQ(glyphs, 7u);
    EXPECT_GE(d.batches.size(), 2u) << "the CJK glyphs live in the CJK font's pages";
}

TEST_F(UiTest, ALanguagesFontIsOpenedOnceForAllLabels)
{
    if (!UiFontLibrary::Found(UiFontLibrary::Slot::Korean)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    auto korean = UiFontLibrary::Get(UiFontLibrary::Slot::Korean);
    // The counter covers the whole process, and an earlier test may already have opened this font.
    // The test therefore compares the difference, and expects 0 or 1 depending on whether the font
    // was loaded beforehand.
    const int before = UiFont::FaceLoadCount();
    const bool wasLoaded = korean->IsLoaded();
    for (int i = 0; i < 50; ++i)
    {
        auto* l = Make<UiLabel>(Cat("L", i), {0, float(i) * 30}, {600, 60});
        l->SetFont(korean);
        l->SetText("다음 레벨");
    }
    Draw();
    // The second draw shows that the font stays open between frames as well as between labels.
    Draw();
    EXPECT_EQ(UiFont::FaceLoadCount() - before, wasLoaded ? 0 : 1);
}

TEST_F(UiTest, KeyedLabelsRelabelWhenTheLanguageChanges)
{
    ASSERT_TRUE(UiLocalization::LoadTable(
        R"({"@Level": {"English": "Level", "German": "Stufe"}, "@Only": {"English": "Only English"}})", false,
        "test"));
    auto* label = Make<UiLabel>("LevelLabel", {0, 0}, {400, 100});
    label->SetKey("@Level");
    EXPECT_EQ(label->Text(), "Level");
    UiLocalization::SetLanguage("German");
    // No Step comes between the language change and this check, so the label must update within
    // SetLanguage.
    EXPECT_EQ(label->Text(), "Stufe") << "relabelled at once";

    // Disabled labels catch up when they come back.
    label->Object().SetActive(false);
    // The label is inactive during this change and would still read "Stufe" if it did not refresh
    // when activated.
    UiLocalization::SetLanguage("English");
    label->Object().SetActive(true);
    EXPECT_EQ(label->Text(), "Level");

    // Opened before the switch to German so that the warnings below are counted from zero. A key
    // without a German text falls back to English, and an unknown key returns itself; asking for
    // @Only twice still logs one warning.
    Log::Capture capture;
    UiLocalization::SetLanguage("German");
    EXPECT_EQ(UiLocalization::Get("@Only"), "Only English");
    EXPECT_EQ(UiLocalization::Get("@Only"), "Only English");
    EXPECT_EQ(UiLocalization::Get("@Missing"), "@Missing");
    EXPECT_EQ(capture.Count(LogLevel::Warning, "@Only"), 1) << "warned once";
    EXPECT_EQ(capture.Count(LogLevel::Warning, "@Missing"), 1);
}

TEST(UiLocalizationTest, TablesLoadOnFirstNeedMergeAndReportBadFiles)
{
    // This test does not use the UiTest fixture, whose SetUp and TearDown reset the translations,
    // so it does so itself at both ends.
    UiLocalization::Reset();
    int calls = 0;
    UiLocalization::SetLoadHandler(
        [&]
        {
            ++calls;
            return UiLocalization::LoadTable(R"({"@A": {"English": "a1"}})", false, "first");
        });
    // Registering the handler must not run it. The first Get does, and the second finds the table
    // already loaded.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(UiLocalization::Get("@A"), "a1");
    UiLocalization::Get("@A");
    EXPECT_EQ(calls, 1);

    // Merging adds German to @A and keeps its English text. The "_note" entry holds a bare string
    // and must not turn up among the keys.
    UiLocalization::LoadTable(R"({"@A": {"German": "a2"}, "@B": {"English": "b"}, "_note": "x"})", true,
                              "second");
    EXPECT_EQ(UiLocalization::Text("German", "@A"), "a2");
    EXPECT_EQ(UiLocalization::Get("@A"), "a1");
    EXPECT_EQ(UiLocalization::Keys(), (std::vector<std::string>{"@A", "@B"}));

    Log::Capture capture;
    // Text that is not JSON is logged as an error, and valid JSON of the wrong shape as a warning.
    // Both make LoadTable return false and name the file in the log.
    EXPECT_FALSE(UiLocalization::LoadTable("{ not json", true, "Broken.json"));
    EXPECT_EQ(capture.Count(LogLevel::Error, "Broken.json"), 1);
    EXPECT_FALSE(UiLocalization::LoadTable(R"({"@C": "flat"})", true, "Flat.json"));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Flat.json"), 1);
    EXPECT_EQ(UiLocalization::Get("@B"), "b") << "bad files change nothing";
    UiLocalization::Reset();
}

TEST(UiFontLibraryTest, AMissingLanguageFontIsReportedAndTheLatinFontStandsIn)
{
    const std::string latin = UiFontLibrary::FindFile("DejaVuSans.ttf");
    if (latin.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("jw_fonts_latin_only_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(latin, dir / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    UiFontLibrary::SetSearchFolders({dir.string()});
    Log::Capture capture;
    auto japanese = UiFontLibrary::Get(UiFontLibrary::Slot::Japanese);
    EXPECT_EQ(japanese, UiFontLibrary::Get(UiFontLibrary::Slot::Latin));
    EXPECT_FALSE(UiFontLibrary::Found(UiFontLibrary::Slot::Japanese));
    // Asking for Japanese alone reports all three languages, because one search covers all the
    // slots.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "fonts-noto-cjk"), 3) << "Japanese, Korean and Chinese";
    EXPECT_TRUE(japanese->EnsureLoaded()) << "DejaVu Sans stands in for Noto Sans";
    // The clean-up is reached because the checks above are EXPECTs, which carry on after a
    // failure. An ASSERT among them would return early and leave later tests searching this
    // folder.
    UiFontLibrary::SetSearchFolders({});
    std::filesystem::remove_all(dir);
}
