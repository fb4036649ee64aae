// Hand-edited asset files: the parse error is reported with its position and every entry that can
// be read is kept.
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiLocalization.h"

#include <gtest/gtest.h>

// UiLocalization keeps its tables in static state, so they are reset after each test; otherwise
// texts loaded by one could answer in the next.
class JsonSalvageTest : public ::testing::Test
{
protected:
    void TearDown() override { UiLocalization::Reset(); }
};

TEST_F(JsonSalvageTest, OneBadByteInALocalizationTableCostsOneCharacter)
{
    // The byte FF can't occur in UTF-8. It is the 26th byte of the second line, counting from 1,
    // which is the column the warning must name.
    const std::string table = "{\"@Play\": {\"English\": \"Play\", \"German\": \"Spielen\"},\n"
                              " \"@Shop\": {\"English\": \"Sh\xFFop\"},\n"
                              " \"@Gallery\": {\"English\": \"Gallery\"}}";
    Log::Capture log;
    EXPECT_TRUE(UiLocalization::LoadTable(table, false, "Joinwright.json"));
    EXPECT_EQ(UiLocalization::Text("German", "@Play"), "Spielen");
    // EF BF BD is the replacement character U+FFFD, one for the one bad byte.
    EXPECT_EQ(UiLocalization::Text("English", "@Shop"), "Sh\xEF\xBF\xBDop");
    EXPECT_EQ(UiLocalization::Text("English", "@Gallery"), "Gallery");
    EXPECT_EQ(log.Count(LogLevel::Warning, "line 2, column 26) is not UTF-8"), 1);
    EXPECT_FALSE(log.Contains("is not a localization table"));
}

TEST_F(JsonSalvageTest, ATruncatedTableKeepsTheTextsBeforeTheCutAndSaysWhere)
{
    // The cut falls inside the key after a complete English text, so @Shop keeps that text
    // although its object was never closed.
    const std::string table =
        "{\"@Play\": {\"English\": \"Play\"},\n \"@Shop\": {\"English\": \"Shop\", \"Ger";
    Log::Capture log;
    EXPECT_TRUE(UiLocalization::LoadTable(table, false, "Joinwright.json"));
    EXPECT_EQ(UiLocalization::Text("English", "@Play"), "Play");
    EXPECT_EQ(UiLocalization::Text("English", "@Shop"), "Shop");
    EXPECT_EQ(log.Count(LogLevel::Error, "Joinwright.json is not valid JSON at line 2, column"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "the texts before it are kept"), 1);
}

TEST_F(JsonSalvageTest, ATruncatedAtlasIsReportedAsSuchAndKeepsItsCompleteSprites)
{
    // Star ends before its width has a value, so it is dropped while Button, closed before the
    // cut, stays.
    const std::string atlas = "{\"texture\": \"ui_atlas.png\", \"sprites\": {\n"
                              "  \"Button\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8},\n"
                              "  \"Star\": {\"x\": 8, \"y\": 0, \"w\"";
    Log::Capture log;
    auto a = UiAtlas::FromJson(atlas, std::make_shared<Texture2D>(16, 16), "ui_atlas.json");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Find("Button"));
    EXPECT_FALSE(a->Find("Star"));
    EXPECT_EQ(log.Count(LogLevel::Error, "ui_atlas.json is not valid JSON at line 3, column"), 1);
    // The texture name stands before the cut and was read, so the atlas must not be blamed for
    // lacking one.
    EXPECT_FALSE(log.Contains("names no picture"));
}

TEST_F(JsonSalvageTest, SalvagedDocumentsForOddTexts)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* dump; ///< the document kept
    };
    // Open arrays and objects are closed where reading stops, and the unfinished value goes
    // together with its key. Nothing after the error is read, so the 3 behind the double comma is
    // lost. Bad UTF-8 is replaced byte by byte and doesn't count as a parse error.
    const Case cases[] = {
        {"", false, "null"},
        {"{\"a\": [1, 2, {\"b\": tru", false, "{\"a\":[1,2,{}]}"},
        {"[1, 2,, 3]", false, "[1,2]"},
        {"{\"a\": 1} trailing", false, "{\"a\":1}"},
        {"{\"a\": \"\xC0\xAF\"}", true, "{\"a\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"}, // an overlong "/"
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SalvagedJson s = ParseJsonSalvaging(c.text);
        EXPECT_EQ(s.error.empty(), c.valid) << s.error;
        EXPECT_EQ(s.doc.dump(), c.dump);
    }
}
