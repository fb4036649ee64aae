// The settings and language windows on a running game: the switches against the services, the
// version label, the deployment addresses and the language toggles.
#include "UiStage.h"

#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "game/Services/Deployment.h"
#include "game/UI/Window_Settings.h"

using namespace UiTesting;

// Checks the settings and language windows from the outside. Two plain tests cover the version
// text and the address parsing; the others boot a game through the fixture, open windows through
// ScreenSystem and then click, set a toggle or call its handler. Results are compared in the
// widget, in the engine service and in the stored preferences. Deployment keeps the addresses
// between calls, so the fixture resets it before and after each test.
TEST(SettingsWindowRules, VersionLabelForms)
{
    // The flag picks the form: false adds the number in brackets, true puts a v in front and
    // leaves the number out.
    EXPECT_EQ(Window_Settings::VersionText(false, "1.4", 27), "1.4 (27)");
    EXPECT_EQ(Window_Settings::VersionText(true, "1.4", 27), "v1.4");
}

TEST(SettingsWindowRules, DeploymentAddressesAndTheStorePerPlatform)
{
    Log::Capture log;
    const Deployment::Addresses a = Deployment::Parse(
        R"({"privacy_policy":"https://p","store_android_app":"market://a","store_ios_app":"itms-apps://i",)"
        R"("store_android_web":"https://w"})",
        "test");
    EXPECT_EQ(a.privacyPolicy, "https://p");
    EXPECT_EQ(Deployment::RateAddress(a, PlatformKind::Android), "market://a");
    EXPECT_EQ(Deployment::RateAddress(a, PlatformKind::IPhone), "itms-apps://i");
    // Desktop and Editor have no store app of their own and fall back to the web address.
    EXPECT_EQ(Deployment::RateAddress(a, PlatformKind::Desktop), "https://w");
    EXPECT_EQ(Deployment::RateAddress(a, PlatformKind::Editor), "https://w");

    // The text breaks off after the colon, so parsing fails as a whole: the addresses stay empty
    // and one warning carries the name given as second argument.
    const Deployment::Addresses bad = Deployment::Parse("{\"privacy_policy\": ", "Deployment.json");
    EXPECT_TRUE(bad.privacyPolicy.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "Deployment.json is not a JSON object"), 1);
}

class SettingsWindowTest : public UiStage
{
protected:
    void SetUp() override
    {
        UiStage::SetUp();
        Deployment::Reset();
    }
    void TearDown() override
    {
        Deployment::Reset();
        UiStage::TearDown();
    }
    // Runs one frame between showing and finding the window. The result is null when the window is
    // not open or has another type, so callers assert on it before use.
    Window_Settings* OpenSettings()
    {
        ScreenSystem::ShowWindow(GameWindow::WindowId::Settings, true);
        Frames(1);
        return dynamic_cast<Window_Settings*>(ScreenSystem::FindWindow(GameWindow::WindowId::Settings));
    }
    // A cast to a reference throws std::bad_cast if the engine runs on another device service, so
    // a wrong setup stops the test here.
    FixedDeviceInfo& Device() { return dynamic_cast<FixedDeviceInfo&>(engine.Device()); }
    MemoryPreferences& Prefs() { return dynamic_cast<MemoryPreferences&>(engine.Preferences()); }
};

TEST_F(SettingsWindowTest, OpensWithTheServicesStateAndSavesEachSwitch)
{
    Boot();
    // Sound and vibration are put off before the window opens, because it has to take its state
    // from the services. Music is left on, so the checks see both positions.
    engine.Audio().SetEffectsMuted(true);
    engine.Haptics().SetEnabled(false);
    Window_Settings* w = OpenSettings();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_BuildVersionLabel->Text(), "v" + Device().versionName); // a development build
    EXPECT_TRUE(w->m_ToggleMuteSound->Value());
    EXPECT_FALSE(w->m_SpriteSoundOn->Object().ActiveSelf());
    EXPECT_TRUE(w->m_SpriteSoundOff->Object().ActiveSelf());
    EXPECT_FALSE(w->m_ToggleMuteMusic->Value());
    EXPECT_TRUE(w->m_SpriteMusicOn->Object().ActiveSelf());
    // This switch is inverted like the mute switches: true means vibration is off. The click
    // further down turns it to false and the service to enabled.
    EXPECT_TRUE(w->m_ToggleVibration->Value());
    EXPECT_TRUE(w->m_SpriteVibrationOff->Object().ActiveSelf());

    // The player unmutes the sound with the switch: the service follows and the settings are saved.
    const int flushes = Prefs().flushes;
    Click(w->m_ToggleMuteSound->Object());
    EXPECT_FALSE(engine.Audio().AreEffectsMuted());
    EXPECT_TRUE(w->m_SpriteSoundOn->Object().ActiveSelf());
    // The default of -1 makes a missing key fail instead of passing as 0. The keys differ in
    // sense: sound on is stored as 0 here, haptics on as 1 below.
    EXPECT_EQ(Prefs().GetInt("Settings_MuteSFX", -1), 0);
    EXPECT_GT(Prefs().flushes, flushes);

    Click(w->m_ToggleVibration->Object());
    EXPECT_TRUE(engine.Haptics().IsEnabled());
    EXPECT_EQ(Prefs().GetInt("Settings_EnableHaptics", -1), 1);
}

TEST_F(SettingsWindowTest, MusicBackOnStartsTheTrackOnlyWhenItIsNotPlaying)
{
    Boot();
    Window_Settings* w = OpenSettings();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Audio().IsMusicPlaying());
    // The switch reports music on while the track plays: it is not started again.
    const int started = Audio().CountOp("music");
    // Calls the handler without moving the switch, so it runs with music on and the track already
    // playing.
    w->OnToggleMusic();
    EXPECT_EQ(Audio().CountOp("music"), started);
    // Off (the service stops the track), then on: the track starts from its beginning.
    w->m_ToggleMuteMusic->Set(true);
    EXPECT_FALSE(engine.Audio().IsMusicEnabled());
    EXPECT_FALSE(Audio().IsMusicPlaying());
    w->m_ToggleMuteMusic->Set(false);
    EXPECT_TRUE(Audio().IsMusicPlaying());
    // Exactly one more start than before: the track must not be started twice by one switch.
    EXPECT_EQ(Audio().CountOp("music"), started + 1);
    EXPECT_EQ(Prefs().GetInt("Settings_EnableMusic", -1), 1);
}

TEST_F(SettingsWindowTest, AddressButtonsOpenOnlyWhatTheDeploymentSets)
{
    Boot();
    Window_Settings* w = OpenSettings();
    ASSERT_NE(w, nullptr);
    {
        // No address file has been written yet, so both buttons log a message and open nothing.
        // The second message names the web key, the one used when the device is no phone.
        Log::Capture log;
        w->OnViewPrivacyPolicy();
        w->OnRateButton();
        EXPECT_TRUE(Device().lastOpenedUrl.empty());
        EXPECT_EQ(log.Count(LogLevel::Info, "No privacy policy address is set"), 1);
        EXPECT_EQ(log.Count(LogLevel::Info, "No store page address is set (\"store_android_web\""), 1);
    }
    std::filesystem::path file = assets->Root() / Deployment::kFile;
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(
        R"({"privacy_policy":"https://example.org/privacy","store_android_web":"https://example.org/app"})",
        f);
    // Closing writes out the buffered text, so it has to come before the addresses are read again.
    std::fclose(f);
    // The presses above have already loaded the empty addresses; without the reset the new file
    // would not be read.
    Deployment::Reset();
    w->OnViewPrivacyPolicy();
    EXPECT_EQ(Device().lastOpenedUrl, "https://example.org/privacy");
    w->OnRateButton();
    EXPECT_EQ(Device().lastOpenedUrl, "https://example.org/app");
}

TEST_F(SettingsWindowTest, LanguageToggleSwitchesTheGameAndSaves)
{
    Boot();
    // Settings is opened first so the end of the test can show that closing the language window
    // leaves it open.
    ScreenSystem::ShowWindow(GameWindow::WindowId::Settings, true);
    ScreenSystem::ShowWindow(GameWindow::WindowId::LanguageSelection, true);
    Frames(1);
    GameWindow* window = ScreenSystem::FindWindow(GameWindow::WindowId::LanguageSelection);
    ASSERT_NE(window, nullptr);
    auto buttons = window->Object().GetComponentsInChildren<LanguageSelectionButton>();
    ASSERT_EQ(buttons.size(), 10u);
    LanguageSelectionButton* english = nullptr;
    LanguageSelectionButton* japanese = nullptr;
    int on = 0;
    for (LanguageSelectionButton* b : buttons)
    {
        // Adds each toggle's bool as 0 or 1, so the sum is the number of languages switched on.
        on += b->m_Toggle->Value();
        if (b->m_SelectedLanguage == "English") english = b;
        if (b->m_SelectedLanguage == "Japanese") japanese = b;
    }
    ASSERT_TRUE(english && japanese);
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(english->m_Toggle->Value());
    EXPECT_EQ(japanese->Object().Find("Name")->GetComponent<UiLabel>()->Text(), "日本語");

    Click(japanese->Object());
    EXPECT_EQ(GameSettings::GetLanguage(), "Japanese");
    EXPECT_FALSE(english->m_Toggle->Value());
    EXPECT_EQ(Prefs().GetString("Settings_Language"), "Japanese");
    // The main screen behind the windows changes its text at once, without being opened again.
    EXPECT_EQ(Main()->m_LabelCurrentLevel->Text(), "レベル 1");

    // The language that is already on, chosen again: told and saved again.
    const int flushes = Prefs().flushes;
    japanese->OnToggleChanged();
    EXPECT_GT(Prefs().flushes, flushes);

    window->Object().GetComponent<Window_LanguageSelection>()->CloseWindow();
    Frames(1);
    EXPECT_EQ(ScreenSystem::FindWindow(GameWindow::WindowId::LanguageSelection), nullptr);
    EXPECT_NE(ScreenSystem::FindWindow(GameWindow::WindowId::Settings), nullptr);
    // The language is static state that outlives the fixture, and this test itself expects to
    // start in English.
    GameSettings::SetLanguage("English");
}
