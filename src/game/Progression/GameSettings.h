#pragma once
// The player's settings across runs: display language, sound effects, music, vibration, five tutorial
// flags and whether the data-usage notice was accepted. Sound, music and vibration live in the audio
// and haptics services; the settings push them in when loading and read them back when saving.
// On a first start the language follows the device when the game has texts for it, else English.
//
// Preference keys (saved in this order): "Settings_Language" (string, "None" = not chosen yet),
// "Settings_MuteSFX", "Settings_EnableMusic", "Settings_EnableHaptics",
// "Settings_ShowMoveShapeTutorial", "Settings_ShowCoinRewardTutorial",
// "Settings_ShowExtraUnlockTutorial", "Settings_ShowNewExtraTutorial",
// "Settings_ShowScrewButtonTutorial", "Settings_PrivacyPolicyAccepted" (ints; only 1 reads as true).
#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiLocalization.h"
#include "game/Services/Localization/FontLocalizer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameSettings : public Component
{
public:
    /// The one GameSettings (a second one enabled removes its own object at once).
    static Handle<GameSettings> Instance;

    // Flags read by the screens; false before the first load.
    static bool m_ShowMoveShapeTutorial;
    static bool m_ShowScrewButtonTutorial;
    static bool m_ShowNewExtraTutorial;
    static bool m_ShowExtraUnlockTutorial;
    static bool m_ShowCoinRewardTutorial;
    static bool m_PrivacyPolicyAccepted;

    /// Languages the game has texts for; the device language is taken only when it is listed here.
    std::vector<std::string> m_AlreadyTranslated{"English", "German", "Spanish",  "Italian", "Polish",
                                                 "French",  "Korean", "Japanese", "Russian", "Portuguese"};
    /// Curve of the wobble vibration (kept with the settings; nothing reads it).
    AnimationCurve m_WobbleCurve;
    /// The wobble vibration as an iOS haptic pattern (AHAP JSON).
    std::shared_ptr<TextAsset> m_AHAPFile;
    /// The wobble for Android: durations in ms, starting with the pause before the first pulse...
    std::array<int64_t, 4> _WobbleAndroidPattern{0, 40, 40, 80};
    /// ...and the amplitude (0-255) of each of those segments.
    std::array<int, 4> _WobbleAndroidAmplitude{0, 40, 0, 80};
    /// Per-language fonts, handed to the UI toolkit before the first frame (the game's default
    /// FontLocalizer::CreateDefault() when the scene sets none).
    std::shared_ptr<FontLocalizer> m_FontLocalizer;

    GameSettings();

    /// Reads every setting from the preference store and pushes them into the services.
    static void LoadSettings();
    /// Writes the ten keys (language and the services' switches as they are now) and flushes.
    static void SaveSettings();
    /// The UI toolkit's current language name.
    static std::string GetLanguage();
    /// Sets the toolkit's current language by name (not saved).
    static void SetLanguage(const std::string& sLanguage);
    /// Plays the wobble vibration once (pattern of the instance, or the defaults without one), with a
    /// light impact where patterns are not supported.
    static void PlayWobbleVibration();

    void OnEnable() override;
    void Start() override;

    static constexpr const char* kDefaultAhap =
        R"({"Version":1.0,"Metadata":{"Project":"Joinwright","Description":"Wobble"},"Pattern":[)"
        R"({"Event":{"Time":0.0,"EventType":"HapticContinuous","EventDuration":0.04,"EventParameters":[)"
        R"({"ParameterID":"HapticIntensity","ParameterValue":0.16},{"ParameterID":"HapticSharpness","ParameterValue":0.3}]}},)"
        R"({"Event":{"Time":0.08,"EventType":"HapticContinuous","EventDuration":0.08,"EventParameters":[)"
        R"({"ParameterID":"HapticIntensity","ParameterValue":0.31},{"ParameterID":"HapticSharpness","ParameterValue":0.2}]}}]})";

private:
    static std::string GetLanguageFromDevice();
};
