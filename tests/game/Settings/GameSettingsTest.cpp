/*
 * Checks how the settings travel between the preferences and the audio, haptics and localization
 * that act on them. Adding the component or calling LoadSettings reads the stored values, falls
 * back to defaults and the device language, and applies the result; SaveSettings writes it back.
 * The fixture installs an in-memory store and a device with a fixed language, and reads the
 * effects from recording back ends. The settings and the localization are static, so the
 * localization is reset around each test and a load is needed before values are checked.
 */
#include "game/Progression/GameSettings.h"
#include "engine/EngineTestSupport.h"
#include "engine/platform/SystemDeviceInfo.h"
#include "engine/ui/UiLocalization.h"
#include "game/GameTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
class GameSettingsTest : public GameTesting::GameEngineTest
{
protected:
    void SetUp() override
    {
        UiLocalization::Reset();
        auto p = std::make_unique<MemoryPreferences>();
        prefs = p.get();
        engine.SetPreferences(std::move(p));
        auto d = std::make_unique<FixedDeviceInfo>();
        device = d.get();
        engine.SetDevice(std::move(d));
        // The casts give null if the engine does not hold the recording back ends, and the tests
        // use these pointers unchecked.
        audio = dynamic_cast<RecordingAudio*>(&engine.Audio());
        haptics = dynamic_cast<RecordingHaptics*>(&engine.Haptics());
    }
    // The language and the font localizer are static and would otherwise carry over into the next
    // test.
    void TearDown() override { UiLocalization::Reset(); }
    // Adding the component loads the settings at once, so the device language and stored values
    // have to be set before.
    GameSettings* Create(const std::string& name = "Systems")
    {
        return SceneObject::Create(name)->AddComponent<GameSettings>();
    }
    MemoryPreferences* prefs = nullptr;
    FixedDeviceInfo* device = nullptr;
    RecordingAudio* audio = nullptr;
    RecordingHaptics* haptics = nullptr;
};
} // namespace

TEST_F(GameSettingsTest, FreshInstallOnAGermanDevice)
{
    device->language = "German";
    Create();
    EXPECT_EQ(GameSettings::GetLanguage(), "German");
    EXPECT_FALSE(audio->AreEffectsMuted());
    EXPECT_TRUE(audio->IsMusicEnabled());
    EXPECT_TRUE(haptics->IsEnabled());
    EXPECT_TRUE(GameSettings::m_ShowMoveShapeTutorial && GameSettings::m_ShowCoinRewardTutorial &&
                GameSettings::m_ShowExtraUnlockTutorial && GameSettings::m_ShowNewExtraTutorial &&
                GameSettings::m_ShowScrewButtonTutorial);
    EXPECT_FALSE(GameSettings::m_PrivacyPolicyAccepted);
    EXPECT_FALSE(prefs->HasKey("Settings_Language")) << "the choice is stored only by the next save";

    GameSettings::SaveSettings();
    EXPECT_EQ(prefs->GetString("Settings_Language"), "German");
    // The sound setting is stored as a mute flag and the other two as enable flags, so 0 for the
    // first and 1 for the others all mean switched on.
    const std::map<std::string, int> expected = {{"Settings_MuteSFX", 0},
                                                 {"Settings_EnableMusic", 1},
                                                 {"Settings_EnableHaptics", 1},
                                                 {"Settings_ShowMoveShapeTutorial", 1},
                                                 {"Settings_ShowCoinRewardTutorial", 1},
                                                 {"Settings_ShowExtraUnlockTutorial", 1},
                                                 {"Settings_ShowNewExtraTutorial", 1},
                                                 {"Settings_ShowScrewButtonTutorial", 1},
                                                 {"Settings_PrivacyPolicyAccepted", 0}};
    for (auto& [key, value] : expected)
        EXPECT_EQ(prefs->GetInt(key, -1), value) << key;
    EXPECT_EQ(prefs->flushes, 1);
}

TEST_F(GameSettingsTest, DevicesWithoutTextsStartInEnglish)
{
    struct Case
    {
        const char* device;
        const char* language;
    };
    for (Case c : {Case{"Turkish", "English"}, Case{"Chinese", "English"}, Case{"Vietnamese", "English"},
                   Case{"Indonesian", "English"}, Case{"Dutch", "English"}, Case{"Unknown", "English"},
                   Case{"Korean", "Korean"}, Case{"Japanese", "Japanese"}, Case{"Portuguese", "Portuguese"}})
    {
        device->language = c.device;
        // Clears any stored language, which would win over the device's.
        prefs->DeleteAll();
        // The static load works without a component in the scene, so one test can run through many
        // devices.
        GameSettings::LoadSettings();
        EXPECT_EQ(GameSettings::GetLanguage(), c.language) << c.device;
    }
}

TEST_F(GameSettingsTest, AStoredLanguageWinsOverTheDeviceEvenOneWithoutTexts)
{
    device->language = "German";
    prefs->SetString("Settings_Language", "French");
    Create();
    EXPECT_EQ(GameSettings::GetLanguage(), "French");
    // A stored name is not checked against the known languages, so even an invented one is kept
    // and does not fall back to English.
    prefs->SetString("Settings_Language", "Klingon");
    GameSettings::LoadSettings();
    EXPECT_EQ(GameSettings::GetLanguage(), "Klingon") << "handed to the localization unchanged";
}

TEST_F(GameSettingsTest, OnlyExactlyOneReadsAsTrue)
{
    // The values 2, -1 and 7 are neither 0 nor 1. They read as false, and the save below turns
    // them into a plain 0.
    prefs->SetInt("Settings_EnableMusic", 2);
    prefs->SetInt("Settings_MuteSFX", 1);
    prefs->SetInt("Settings_EnableHaptics", -1);
    prefs->SetInt("Settings_ShowScrewButtonTutorial", 0);
    prefs->SetInt("Settings_PrivacyPolicyAccepted", 7);
    Create();
    EXPECT_FALSE(audio->IsMusicEnabled());
    EXPECT_TRUE(audio->AreEffectsMuted());
    EXPECT_FALSE(haptics->IsEnabled());
    EXPECT_FALSE(GameSettings::m_ShowScrewButtonTutorial);
    EXPECT_FALSE(GameSettings::m_PrivacyPolicyAccepted);
    GameSettings::SaveSettings();
    EXPECT_EQ(prefs->GetInt("Settings_EnableMusic"), 0);
    EXPECT_EQ(prefs->GetInt("Settings_EnableHaptics"), 0);
    EXPECT_EQ(prefs->GetInt("Settings_PrivacyPolicyAccepted"), 0);
}

TEST_F(GameSettingsTest, ASecondSettingsRemovesItselfAndReloadsOnceMore)
{
    GameSettings* first = Create("Main");
    // Written after the first component has loaded, so the flag in memory stays false until
    // something loads again.
    prefs->SetInt("Settings_PrivacyPolicyAccepted", 1);
    EXPECT_FALSE(GameSettings::m_PrivacyPolicyAccepted);
    SceneObject* dup = SceneObject::Create("Duplicate");
    // The handle turns empty when the object is destroyed, whereas the raw pointer would dangle.
    Handle<SceneObject> dupHandle(dup);
    dup->AddComponent<GameSettings>();
    EXPECT_FALSE(dupHandle) << "removed at once";
    EXPECT_EQ(GameSettings::Instance.Get(), first);
    EXPECT_TRUE(GameSettings::m_PrivacyPolicyAccepted) << "the settings were loaded again";
    // Further frames must not let the duplicate's removal clear the instance that belongs to the
    // first.
    Step(2);
    EXPECT_EQ(GameSettings::Instance.Get(), first);
}

TEST_F(GameSettingsTest, HandsItsFontLocalizerToTheToolkitAndTheWobbleToTheHaptics)
{
    GameSettings* s = Create();
    // Set after the component was added, as a scene would fill in its fields, and still picked up
    // by the first frame.
    s->m_FontLocalizer = std::make_shared<FontLocalizer>();
    EXPECT_EQ(UiLocalization::FontLocalizer(), nullptr) << "only before the first frame";
    Step();
    EXPECT_EQ(UiLocalization::FontLocalizer(), s->m_FontLocalizer);

    // Without one from the scene, the game's own: Japanese texts are drawn with the Japanese font.
    SceneObject::DestroyImmediate(&s->Object());
    // The new component has no localizer of its own, and the first frame must supply one all the
    // same.
    Create();
    Step();
    ASSERT_NE(UiLocalization::FontLocalizer(), nullptr);
    UiLocalization::SetLanguage("Japanese");
    EXPECT_EQ(UiLocalization::LocalizedFont(UiFontLibrary::Get(UiFontLibrary::Slot::Latin)),
              UiFontLibrary::Get(UiFontLibrary::Slot::Japanese));

    GameSettings::PlayWobbleVibration();
    ASSERT_EQ(haptics->CountOp("pattern"), 1);
    EXPECT_EQ(haptics->Last("pattern")->impact, HapticImpact::Light)
        << "the fallback where patterns are missing";
}

TEST(DeviceLanguageTest, TheLocaleEnvironmentNamesTheDeviceLanguage)
{
    struct Case
    {
        // Stands in for the process environment, so the cases do not depend on the machine that
        // runs them.
        std::map<std::string, std::string> env;
        const char* language;
    };
    // LC_ALL wins over LC_MESSAGES, and that over LANG. LANGUAGE goes before them with its list,
    // except in the C locale. Encoding and modifier, as in .UTF-8 or @latin, do not hinder the
    // match. A code without a known language, or no variable at all, gives Unknown.
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "German"},
        {{{"LANG", "tr_TR.UTF-8"}}, "Turkish"},
        {{{"LANG", "pt_BR.UTF-8"}}, "Portuguese"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "Japanese"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}}, "Korean"},
        {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "xx:pl:en"}}, "Polish"}, // the first known entry of the list
        {{{"LC_ALL", "C"}, {"LANGUAGE", "de"}}, "English"}, // LANGUAGE is ignored in the C locale
        {{{"LANG", "zh_CN.GB2312"}}, "Chinese"},
        {{{"LANG", "sr_RS@latin"}}, "SerboCroatian"},
        {{{"LANG", "eo"}}, "Unknown"},
        {{}, "Unknown"},
    };
    for (const Case& c : cases)
    {
        // The lookup is passed in and follows getenv: null for a variable that is not set. The
        // returned text belongs to the case's map and lives as long as the case.
        SystemDeviceInfo info(
            [&](const char* name) -> const char*
            {
                auto it = c.env.find(name);
                return it == c.env.end() ? nullptr : it->second.c_str();
            });
        EXPECT_EQ(info.DeviceLanguage(), c.language) << (c.env.empty() ? "(empty)" : c.env.begin()->second);
    }
    // Major times 10000, minor times 100, plus the patch number: 1.4 gives 10000 + 400, and 0.1.0
    // gives 100. Text that does not start with a number gives 0.
    EXPECT_EQ(SystemDeviceInfo::VersionCodeOf("1.4"), 10400);
    EXPECT_EQ(SystemDeviceInfo::VersionCodeOf("0.1.0"), 100);
    EXPECT_EQ(SystemDeviceInfo::VersionCodeOf("v2"), 0);
}
