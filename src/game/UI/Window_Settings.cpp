/*
 * Runs the settings window and its language window by passing each switch straight to the audio
 * and haptics services and saving after it. Opening goes the other way: the services are read, and
 * the toggles and pictures are set from them. All three switches mean "off" when on, so each value
 * is inverted on its way to a service that stores "enabled". A language toggle sets its language,
 * sends the UI event and then saves.
 */
#include "game/UI/Window_Settings.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "game/Gameplay/GameController.h"
#include "game/Progression/GameSettings.h"
#include "game/Services/Deployment.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/UiEvents.h"

namespace
{
// Sets both pictures from one flag, so they can't both show; a picture that isn't bound is
// skipped.
void Show(const Handle<UiSprite>& on, const Handle<UiSprite>& off, bool showOn)
{
    if (UiSprite* s = on.Get()) s->Object().SetActive(showOn);
    if (UiSprite* s = off.Get()) s->Object().SetActive(!showOn);
}
} // namespace

namespace Tollendal::Joinwright::UI
{
bool Window_Settings::IsDevelopmentBuild()
{
#if defined(JW_RELEASE_BUILD) && JW_RELEASE_BUILD
    return false;
#else
    return true;
#endif
}

// With version "1.4" and code 27, a development build shows "v1.4" and a release build "1.4 (27)".
std::string Window_Settings::VersionText(bool developmentBuild, const std::string& version, int versionCode)
{
    return developmentBuild ? Cat("v", version) : Cat(version, " (", versionCode, ")");
}

int Window_Settings::GetVersionCode() const
{
    return Engine::Get().Device().VersionCode();
}

std::string Window_Settings::GetVersionName() const
{
    return Engine::Get().Device().VersionName();
}

// Prefers the bound toggle, because the current one may belong to another control; with neither,
// the answer is false.
bool Window_Settings::ToggleOn(const Handle<UiToggle>& toggle)
{
    // The handler reads the toggle that changed; bound in the template it is this window's own.
    if (UiToggle* t = toggle.Get()) return t->Value();
    return UiToggle::Current() && UiToggle::Current()->Value();
}

void Window_Settings::Open()
{
    GameWindow::Open();
    if (UiLabel* l = m_BuildVersionLabel.Get())
        l->SetText(VersionText(IsDevelopmentBuild(), GetVersionName(), GetVersionCode()));
    Engine& e = Engine::Get();
    // The three flags are in the toggles' sense, where true means silent or off, so music and
    // vibration are negated here.
    const bool muted = e.Audio().AreEffectsMuted();
    const bool musicOff = !e.Audio().IsMusicEnabled();
    const bool vibrationOff = !e.Haptics().IsEnabled();
    // A toggle that changes here notifies its handler, which applies what the service already has.
    if (UiToggle* t = m_ToggleMuteSound.Get()) t->Set(muted, true);
    // The pictures are set here as well as in the handler: when the toggle already had this value
    // nothing is notified, and they could be left showing the wrong state.
    Show(m_SpriteSoundOn, m_SpriteSoundOff, !muted);
    if (UiToggle* t = m_ToggleMuteMusic.Get()) t->Set(musicOff, true);
    Show(m_SpriteMusicOn, m_SpriteMusicOff, !musicOff);
    if (UiToggle* t = m_ToggleVibration.Get()) t->Set(vibrationOff, true);
    Show(m_SpriteVibrationOn, m_SpriteVibrationOff, !vibrationOff);
}

void Window_Settings::Close()
{
    GameWindow::Close();
}

void Window_Settings::OnToggleSound()
{
    const bool v = ToggleOn(m_ToggleMuteSound);
    Show(m_SpriteSoundOn, m_SpriteSoundOff, !v);
    Engine::Get().Audio().SetEffectsMuted(v);
    GameSettings::SaveSettings();
}

void Window_Settings::OnToggleMusic()
{
    const bool v = ToggleOn(m_ToggleMuteMusic);
    Show(m_SpriteMusicOn, m_SpriteMusicOff, !v);
    IAudio& audio = Engine::Get().Audio();
    audio.SetMusicEnabled(!v);
    GameSettings::SaveSettings();
    // Asks the service again after the change and starts the track only if none is playing, so
    // that opening the window, which can run this handler through Set(), doesn't restart the
    // music.
    if (audio.IsMusicEnabled() && !audio.IsMusicPlaying()) audio.PlayMusic(kMusicEvent);
}

void Window_Settings::OnToggleVibration()
{
    const bool v = ToggleOn(m_ToggleVibration);
    Show(m_SpriteVibrationOn, m_SpriteVibrationOff, !v);
    Engine::Get().Haptics().SetEnabled(!v);
    GameSettings::SaveSettings();
}

void Window_Settings::CloseWindow()
{
    ScreenSystem::ShowWindow(WindowId::Settings, false);
}

void Window_Settings::OnShowLanguageWindow()
{
    ScreenSystem::ShowWindow(WindowId::LanguageSelection, true);
}

void Window_Settings::OnViewPrivacyPolicy()
{
    Deployment::Open(Deployment::Get().privacyPolicy, "privacy policy", "privacy_policy");
}

void Window_Settings::OnRateButton()
{
    const PlatformKind platform = Engine::Get().Screen().platform;
    // The key follows the platform: Android and iPhone have their own, and every other platform
    // uses the web store key. The address itself is chosen from the same platform by RateAddress.
    const char* key = platform == PlatformKind::Android  ? "store_android_app"
                      : platform == PlatformKind::IPhone ? "store_ios_app"
                                                         : "store_android_web";
    Deployment::Open(Deployment::RateAddress(Deployment::Get(), platform), "store page", key);
}

const MessageTable& Window_Settings::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(Window_Settings, OnToggleSound),
        JW_HANDLER(Window_Settings, OnToggleMusic),
        JW_HANDLER(Window_Settings, OnToggleVibration),
        JW_HANDLER(Window_Settings, CloseWindow),
        JW_HANDLER(Window_Settings, OnShowLanguageWindow),
        JW_HANDLER(Window_Settings, OnViewPrivacyPolicy),
        JW_HANDLER(Window_Settings, OnRateButton),
    });
    return table;
}

void Window_LanguageSelection::CloseWindow()
{
    ScreenSystem::ShowWindow(WindowId::LanguageSelection, false);
}

const MessageTable& Window_LanguageSelection::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(Window_LanguageSelection, CloseWindow),
    });
    return table;
}
} // namespace Tollendal::Joinwright::UI

using Tollendal::Joinwright::Gameplay::GameController;

void LanguageSelectionButton::OnEnable()
{
    // Notifying here can run OnToggleChanged, which then sets the language that is already
    // current, sends the event and saves again.
    if (GameSettings::GetLanguage() == m_SelectedLanguage)
        if (UiToggle* t = m_Toggle.Get()) t->Set(true, true);
}

void LanguageSelectionButton::OnToggleChanged()
{
    UiToggle* t = m_Toggle.Get() ? m_Toggle.Get() : UiToggle::Current();
    // A toggle being switched off must stop here; otherwise the one the player leaves would make
    // its own language current again.
    if (!t || !t->Value()) return;
    // The language is set before the event goes out, so whoever handles it reads the new one.
    GameSettings::SetLanguage(m_SelectedLanguage);
    GameController::SendUIEvent(Tollendal::Joinwright::UiEvents::kLanguageChanged);
    GameSettings::SaveSettings();
}

const MessageTable& LanguageSelectionButton::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(LanguageSelectionButton, OnToggleChanged),
    });
    return table;
}
