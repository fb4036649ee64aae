#pragma once
// The settings window: sound effects, music and vibration switches (each with an "on" and an "off"
// picture, exactly one shown), the build version, and buttons for the language window, the privacy
// policy and rating the game. Every change goes to the audio and haptics services and is saved at
// once; the window keeps no state of its own.
#include "engine/scene/Handle.h"
#include "game/UI/GameWindow.h"

#include <string>

class UiLabel;
class UiSprite;
class UiToggle;

namespace Tollendal::Joinwright::UI
{
class Window_Settings : public GameWindow
{
public:
    static constexpr const char* kMusicEvent = "Music_Track_01";

    Handle<UiLabel> m_BuildVersionLabel;
    /// On: sound effects muted.
    Handle<UiToggle> m_ToggleMuteSound;
    Handle<UiSprite> m_SpriteSoundOn, m_SpriteSoundOff;
    /// On: music off.
    Handle<UiToggle> m_ToggleMuteMusic;
    Handle<UiSprite> m_SpriteMusicOn, m_SpriteMusicOff;
    /// On: vibration off.
    Handle<UiToggle> m_ToggleVibration;
    Handle<UiSprite> m_SpriteVibrationOn, m_SpriteVibrationOff;

    Window_Settings() { m_WindowId = WindowId::Settings; }
    void Open() override;
    void Close() override;

    void OnToggleSound();
    void OnToggleMusic();
    void OnToggleVibration();
    void CloseWindow();
    void OnShowLanguageWindow();
    void OnViewPrivacyPolicy();
    void OnRateButton();

    int GetVersionCode() const;
    std::string GetVersionName() const;
    /// The version label: "v" + version in a development build, "version (code)" in a release build.
    static std::string VersionText(bool developmentBuild, const std::string& version, int versionCode);
    /// Whether this program is a development build (JW_RELEASE_BUILD off in CMake).
    static bool IsDevelopmentBuild();

    JW_MESSAGE_TABLE();

private:
    static bool ToggleOn(const Handle<UiToggle>& toggle);
};

class Window_LanguageSelection : public GameWindow
{
public:
    Window_LanguageSelection() { m_WindowId = WindowId::LanguageSelection; }
    void CloseWindow();

    JW_MESSAGE_TABLE();
};
} // namespace Tollendal::Joinwright::UI

/// One language toggle of the language window. The toggles of the window form one group.
class LanguageSelectionButton : public Component
{
public:
    /// The language this toggle stands for, by its English name ("English", "Japanese", …).
    std::string m_SelectedLanguage = "English";
    Handle<UiToggle> m_Toggle;

    /// Switches its toggle on (notifying) when its language is the current one.
    void OnEnable() override;
    /// Bound to the toggle's change: a toggle switched on makes its language current, tells the
    /// screen ("LanguageChanged") and saves the settings; one switched off does nothing.
    void OnToggleChanged();

    JW_MESSAGE_TABLE();
};
