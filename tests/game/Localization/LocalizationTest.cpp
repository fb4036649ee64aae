/*
 * Checks how a key and a language become a text, and how a font is exchanged for the current
 * language. A LocalizationLoader feeds its files into the table held by UiLocalization, either
 * when called directly or when the first lookup needs texts. ILocalization answers from that table
 * once a LocalizationHelper is installed, and FontLocalizer picks replacement fonts by the same
 * current language. Table, language, load handler and helper instance are shared by the whole
 * process, so the fixture clears state around each test. The last test reads the game's real
 * tables instead of small inline ones.
 */
#include "engine/EngineTestSupport.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiLocalization.h"
#include "game/GameTestSupport.h"
#include "game/Services/Localization/FontLocalizer.h"
#include "game/Services/Localization/LocalizationHelper.h"
#include "game/Services/Localization/LocalizationLoader.h"
#include "game/Services/SystemRegistry.h"

#include <gtest/gtest.h>

using Tollendal::Cairnhold::Helper::LocalizationHelper;
using Tollendal::Cairnhold::Interfaces::ILocalization;

namespace
{
// Has to match the loader's message letter for letter, spelling included, or the count in the
// capture drops to 0.
constexpr const char* kWarnEmpty =
    "[Localization] WARNING: No localization files specified. If this is intential "
    "and LocalizationLoader is not needed, you can remove it from the scene.";
// The text says ERROR, but the loader logs it at Warning level, and that is the level the tests
// count.
constexpr const char* kWarnMissing = "[Localization] ERROR: Localization file not specified. Please check "
                                     "that there are no null entries in the file "
                                     "list. This might be a non-crucial error, skipping this entry.";

class LocalizationTest : public GameTesting::GameEngineTest
{
protected:
    void SetUp() override { UiLocalization::Reset(); }
    void TearDown() override
    {
        UiLocalization::Reset();
        // The instance is static, so a helper installed by one test would otherwise still answer
        // ILocalization::Get in the next.
        ILocalization::SetLocalizationInstance(nullptr);
    }
    // Adding the component is enough to make the loader the current Instance; no frame has to run.
    // Its file list starts empty and is filled in by the test.
    LocalizationLoader* MakeLoader()
    {
        return SceneObject::Create("Localization")->AddComponent<LocalizationLoader>();
    }
};
} // namespace

TEST_F(LocalizationTest, FirstFileReplacesLaterFilesMergeAndAMissingEntryIsSkipped)
{
    UiLocalization::LoadTable(R"({"@Old": {"English": "stale"}})", false, "earlier");
    LocalizationLoader* loader = MakeLoader();
    EXPECT_EQ(LocalizationLoader::Instance.Get(), loader);
    // Base throws out the earlier table, the null entry is skipped with a warning, and Extra is
    // laid over Base: the German text of @Level changes from "Level" to "Stufe" and @Good is
    // added.
    loader->m_LocalizationFiles = {
        TextAsset::FromText("Base", R"({"@Level": {"English": "Level", "German": "Level"}})"),
        nullptr,
        TextAsset::FromText("Extra", R"({"@Level": {"German": "Stufe"}, "@Good": {"English": "Good"}})"),
    };
    Log::Capture capture;
    EXPECT_TRUE(loader->LoadLocalizationFiles());
    EXPECT_EQ(capture.Count(LogLevel::Warning, kWarnMissing), 1);
    // Counting the warnings without a text as well shows that the missing entry caused the single
    // one.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_EQ(UiLocalization::Text("English", "@Old"), "") << "the first file replaced what was loaded";
    EXPECT_EQ(UiLocalization::Text("German", "@Level"), "Stufe") << "the third merged over it";
    EXPECT_EQ(UiLocalization::Text("English", "@Good"), "Good");

    // Every entry missing: still true, one warning each, and nothing is replaced.
    loader->m_LocalizationFiles = {nullptr, nullptr};
    // Without this the warning from the first load would still be in the capture and the count
    // would be 3.
    capture.Clear();
    EXPECT_TRUE(loader->LoadLocalizationFiles());
    EXPECT_EQ(capture.Count(LogLevel::Warning, kWarnMissing), 2);
    EXPECT_EQ(UiLocalization::Text("English", "@Good"), "Good");
}

// An empty list is a failure, unlike a list of nothing but null entries, which the test above
// expects to succeed.
TEST_F(LocalizationTest, NoFilesWarnsAndAnswersFalse)
{
    LocalizationLoader* loader = MakeLoader();
    Log::Capture capture;
    EXPECT_FALSE(loader->LoadLocalizationFiles());
    EXPECT_EQ(capture.Count(LogLevel::Warning, kWarnEmpty), 1);
}

TEST_F(LocalizationTest, TheToolkitCallsTheLastLoaderWhenItFirstNeedsTexts)
{
    LocalizationLoader* first = MakeLoader();
    first->m_LocalizationFiles = {TextAsset::FromText("A", R"({"@Level": {"English": "first"}})")};
    LocalizationLoader* second = MakeLoader();
    second->m_LocalizationFiles = {TextAsset::FromText("B", R"({"@Level": {"English": "second"}})")};
    EXPECT_EQ(LocalizationLoader::Instance.Get(), second);
    // Creating loaders and filling their lists loads nothing yet. The Get below finds no table,
    // calls the registered handler and so reads the file of the second loader.
    EXPECT_FALSE(UiLocalization::IsLoaded());
    EXPECT_EQ(UiLocalization::Get("@Level"), "second");

    // Before its first frame the first loader registers again and wins (the last to run wins).
    UiLocalization::Reset();
    EXPECT_FALSE(UiLocalization::HasLoadHandler());
    // The reset also dropped the load handler, so a lookup now would find no loader. One frame
    // starts both loaders, each registering again, and the second runs last and stays in charge.
    Step();
    EXPECT_EQ(LocalizationLoader::Instance.Get(), second) << "both started; the second ran last";
    EXPECT_EQ(UiLocalization::Get("@Level"), "second");
}

TEST_F(LocalizationTest, FontChoiceFollowsTheFirstSetupAndItsFirstRuleForTheLanguage)
{
    auto latin = std::make_shared<UiFont>("Latin", "");
    auto japanese = std::make_shared<UiFont>("Japanese", "");
    auto korean = std::make_shared<UiFont>("Korean", "");
    auto other = std::make_shared<UiFont>("Other", "");
    FontLocalizer f;
    // A setup pairs a base font with rules per language. Japanese is the second rule here, so the
    // search has to go past the Korean one.
    f.m_FontSetups.push_back(
        {latin,
         {{FontLocalizer::Languages::Korean, korean}, {FontLocalizer::Languages::Japanese, japanese}}});
    f.m_FontSetups.push_back({latin, {{FontLocalizer::Languages::German, other}}}); // never consulted
    f.m_FontSetups.push_back({other, {{FontLocalizer::Languages::Korean, korean}}});

    struct Case
    {
        const char* language;
        std::shared_ptr<UiFont> base, expected;
    };
    // Latin in German stays Latin although the second Latin setup has a German rule, since the
    // search ends at the first setup for the base font. Other in Japanese has a setup but no
    // matching rule, Korean as a base has no setup, and both come back unchanged, as does null.
    const Case cases[] = {
        {"Japanese", latin, japanese}, {"Korean", latin, korean},    {"German", latin, latin},
        {"Japanese", other, other},    {"Japanese", korean, korean}, {"Japanese", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        UiLocalization::SetLanguage(c.language);
        EXPECT_EQ(f.GetLocalizedFont(c.base), c.expected)
            << c.language << " / " << (c.base ? c.base->Name() : "none");
    }

    // Through the toolkit's slot: labels draw with the replacement, none without a localizer.
    UiLocalization::SetLanguage("Japanese");
    EXPECT_EQ(UiLocalization::LocalizedFont(latin), latin);
    // The toolkit gets a copy of f, so changing f afterwards would not affect the fonts it hands
    // out.
    UiLocalization::SetFontLocalizer(std::make_shared<FontLocalizer>(f));
    EXPECT_EQ(UiLocalization::LocalizedFont(latin), japanese);
    EXPECT_EQ(UiLocalization::LocalizedFont(nullptr), nullptr);
    EXPECT_STREQ(FontLocalizer::LanguageName(FontLocalizer::Languages::Indian), "Indian");
    // A value outside the enum answers an empty string and not a null pointer; EXPECT_STREQ tells
    // the two apart.
    EXPECT_STREQ(FontLocalizer::LanguageName(FontLocalizer::Languages(99)), "");
}

TEST_F(LocalizationTest, ILocalizationAnswersTheKeyWithoutAnInstanceAndTheTextWithTheHelper)
{
    // Clearing the instance first makes the key fallback independent of earlier tests.
    ILocalization::SetLocalizationInstance(nullptr);
    EXPECT_EQ(ILocalization::Get("@Level"), "@Level");
    UiLocalization::LoadTable(R"({"@Level": {"English": "Level", "Polish": "Poziom"}})", false, "t");
    UiLocalization::SetLanguage("Polish");
    // Generating the helper both installs it behind ILocalization::Get and registers it in
    // SystemRegistry under the interface type, so both ways lead to the same object.
    LocalizationHelper* helper = LocalizationHelper::GenerateLocalizationHelper();
    EXPECT_EQ(ILocalization::Get("@Level"), "Poziom");
    EXPECT_EQ(SystemRegistry::GetSystem<ILocalization>(), helper);
    LocalizationHelper* again = LocalizationHelper::GenerateLocalizationHelper();
    EXPECT_EQ(SystemRegistry::GetSystem<ILocalization>(), again) << "replaces the earlier registration";
}

TEST_F(LocalizationTest, GameTablesHaveEveryKeyInAllTenLanguages)
{
    Assets::SetRoot(JW_SOURCE_DIR "/assets");
    LocalizationLoader* loader = MakeLoader();
    loader->m_LocalizationFiles = LocalizationLoader::GameTables();
    Log::Capture capture;
    ASSERT_TRUE(loader->LoadLocalizationFiles());
    EXPECT_EQ(capture.Count(LogLevel::Warning) + capture.Count(LogLevel::Error), 0);
    const char* languages[] = {"English", "German", "Spanish",  "Italian", "Polish",
                               "French",  "Korean", "Japanese", "Russian", "Portuguese"};
    // The keys the game's code asks for, then every key of the tables.
    std::vector<std::string> keys = {"@Level",   "@Completed", "@Nice",  "@Good",  "@Great",    "@Excellent",
                                     "@Perfect", "@Solid",     "@Tight", "@Super", "@Fantastic"};
    for (const std::string& k : UiLocalization::Keys())
        keys.push_back(k);
    // Text answers an empty string when it has nothing for a key, so a missing key, a missing
    // language and a blank entry all fail here, with the key and language named in the message.
    for (const std::string& key : keys)
        for (const char* lang : languages)
            EXPECT_FALSE(UiLocalization::Text(lang, key).empty()) << key << " has no " << lang << " text";
    // The loop accepts whatever text is present, so this one looks at the content and shows that
    // the German entry really holds German.
    EXPECT_EQ(UiLocalization::Text("German", "@LanguageName"), "Deutsch");
}
