/*
 * Carries the player's settings between the preference store, the static flags the screens read,
 * and the audio, haptics and localization services. LoadSettings reads the store and pushes the
 * values out; SaveSettings collects the current values from those same places and writes them
 * back. Enabling the component triggers a load, so loading has to come before the first save:
 * until then the tutorial flags are false and would be stored as already seen. Apart from the
 * flags, no copy of a setting is kept here, so a change made directly in a service is picked up by
 * the next save.
 */
#include "game/Progression/GameSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "game/GameState.h"

#include <algorithm>

Handle<GameSettings> GameSettings::Instance;
bool GameSettings::m_ShowMoveShapeTutorial = false;
bool GameSettings::m_ShowScrewButtonTutorial = false;
bool GameSettings::m_ShowNewExtraTutorial = false;
bool GameSettings::m_ShowExtraUnlockTutorial = false;
bool GameSettings::m_ShowCoinRewardTutorial = false;
bool GameSettings::m_PrivacyPolicyAccepted = false;

namespace
{
constexpr const char* kLanguage = "Settings_Language";
constexpr const char* kMuteSfx = "Settings_MuteSFX";
constexpr const char* kMusic = "Settings_EnableMusic";
constexpr const char* kHaptics = "Settings_EnableHaptics";
constexpr const char* kMoveShape = "Settings_ShowMoveShapeTutorial";
constexpr const char* kCoinReward = "Settings_ShowCoinRewardTutorial";
constexpr const char* kExtraUnlock = "Settings_ShowExtraUnlockTutorial";
constexpr const char* kNewExtra = "Settings_ShowNewExtraTutorial";
constexpr const char* kScrewButton = "Settings_ShowScrewButtonTutorial";
constexpr const char* kPrivacy = "Settings_PrivacyPolicyAccepted";

// Stands in for m_AlreadyTranslated while no instance exists. It repeats that member's default
// list, so a new language has to be added to both, or the answer would depend on whether an
// instance is there.
const std::vector<std::string>& DefaultTranslated()
{
    static const std::vector<std::string> v{"English", "German", "Spanish",  "Italian", "Polish",
                                            "French",  "Korean", "Japanese", "Russian", "Portuguese"};
    return v;
}
} // namespace

GameSettings::GameSettings()
    : m_WobbleCurve(AnimationCurve::EaseInOut(0, 0, 1, 0)),
      m_AHAPFile(TextAsset::FromText("Wobble", kDefaultAhap))
{
    m_WobbleCurve.AddKey({0.5f, 1, 0, 0});
}

void GameSettings::OnEnable()
{
    // Instance is set before LoadSettings runs, because the choice of a first language reads the
    // list of translated languages from it.
    if (!Instance)
        Instance = Handle<GameSettings>(this);
    else if (Instance.Get() != this)
    {
        // The name is read for the log before the object is destroyed.
        Log::Info(Cat("GameSettings: a second one on ", Object().Name(), " is removed; the first one stays"));
        SceneObject::DestroyImmediate(&Object());
    }
    LoadSettings();
}

void GameSettings::Start()
{
    // A scene that sets no font localizer gets the game's own (CJK fonts for Japanese and Korean).
    if (!m_FontLocalizer) m_FontLocalizer = FontLocalizer::CreateDefault();
    UiLocalization::SetFontLocalizer(m_FontLocalizer);
}

std::string GameSettings::GetLanguage()
{
    return UiLocalization::Language();
}

void GameSettings::SetLanguage(const std::string& sLanguage)
{
    UiLocalization::SetLanguage(sLanguage);
}

// Answers a language only if it passes two lists: the names known here and the languages with
// texts. With the default list "Polish" is in both and is returned, while "Chinese" is named here
// but has no texts and becomes "English". The names are compared exactly, including case.
std::string GameSettings::GetLanguageFromDevice()
{
    static const char* const kNamed[] = {"English",    "German",  "Portuguese", "Spanish", "French",
                                         "Japanese",   "Chinese", "Korean",     "Russian", "Vietnamese",
                                         "Indonesian", "Italian", "Turkish",    "Polish"};
    const std::string device = Engine::Get().Device().DeviceLanguage();
    std::string name;
    for (const char* n : kNamed)
        if (device == n) name = n;
    const GameSettings* s = Instance.Get();
    const auto& translated = s ? s->m_AlreadyTranslated : DefaultTranslated();
    if (std::find(translated.begin(), translated.end(), name) == translated.end()) return "English";
    return name;
}

void GameSettings::LoadSettings()
{
    Engine& e = Engine::Get();
    IPreferences& p = e.Preferences();
    // An absent key and a stored "None" both lead to the device's language. That choice is not
    // written here, so until SaveSettings runs, the next load asks the device again. A stored
    // language is taken as it is, without a check against the translated list.
    std::string language = p.HasKey(kLanguage) ? p.GetString(kLanguage, "None") : std::string("None");
    if (language == "None") language = GetLanguageFromDevice();
    SetLanguage(language);
    // The second argument is what a first start gets: effects audible, music and haptics on, all
    // five tutorials still to be shown, and the notice not yet accepted.
    e.Audio().SetEffectsMuted(p.GetInt(kMuteSfx, 0) == 1);
    e.Audio().SetMusicEnabled(p.GetInt(kMusic, 1) == 1);
    e.Haptics().SetEnabled(p.GetInt(kHaptics, 1) == 1);
    m_ShowMoveShapeTutorial = p.GetInt(kMoveShape, 1) == 1;
    m_ShowCoinRewardTutorial = p.GetInt(kCoinReward, 1) == 1;
    m_ShowExtraUnlockTutorial = p.GetInt(kExtraUnlock, 1) == 1;
    m_ShowNewExtraTutorial = p.GetInt(kNewExtra, 1) == 1;
    m_ShowScrewButtonTutorial = p.GetInt(kScrewButton, 1) == 1;
    m_PrivacyPolicyAccepted = p.GetInt(kPrivacy, 0) == 1;
}

void GameSettings::SaveSettings()
{
    Engine& e = Engine::Get();
    IPreferences& p = e.Preferences();
    // Each key must be written in the form LoadSettings expects: 1 for true, 0 for false. A
    // setting added to one of the two methods needs its counterpart in the other.
    p.SetString(kLanguage, GetLanguage());
    p.SetInt(kMuteSfx, e.Audio().AreEffectsMuted() ? 1 : 0);
    p.SetInt(kMusic, e.Audio().IsMusicEnabled() ? 1 : 0);
    p.SetInt(kHaptics, e.Haptics().IsEnabled() ? 1 : 0);
    p.SetInt(kMoveShape, m_ShowMoveShapeTutorial ? 1 : 0);
    p.SetInt(kCoinReward, m_ShowCoinRewardTutorial ? 1 : 0);
    p.SetInt(kExtraUnlock, m_ShowExtraUnlockTutorial ? 1 : 0);
    p.SetInt(kNewExtra, m_ShowNewExtraTutorial ? 1 : 0);
    p.SetInt(kScrewButton, m_ShowScrewButtonTutorial ? 1 : 0);
    p.SetInt(kPrivacy, m_PrivacyPolicyAccepted ? 1 : 0);
    p.Flush();
}

void GameSettings::PlayWobbleVibration()
{
    // These defaults are played when there is no instance. An instance without an AHAP file still
    // replaces the two Android arrays but keeps this text.
    std::string ahap = kDefaultAhap;
    std::vector<int64_t> timings{0, 40, 40, 80};
    std::vector<int> amplitudes{0, 40, 0, 80};
    if (const GameSettings* s = Instance.Get())
    {
        if (s->m_AHAPFile) ahap = s->m_AHAPFile->text;
        // Entry i of the amplitudes belongs to entry i of the timings, so both are replaced
        // together. The defaults give no pause, 40 ms at strength 40, 40 ms of silence and 80 ms
        // at strength 80, 160 ms in all, which matches the default AHAP events at 0 to 0.04 s and
        // 0.08 to 0.16 s.
        timings.assign(s->_WobbleAndroidPattern.begin(), s->_WobbleAndroidPattern.end());
        amplitudes.assign(s->_WobbleAndroidAmplitude.begin(), s->_WobbleAndroidAmplitude.end());
    }
    Engine::Get().Haptics().PlayPattern(ahap, timings, amplitudes, -1, HapticImpact::Light);
}

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
// The flags are static and outlive the component, so they are put back to their starting values
// here. The next LoadSettings fills them again.
const GameStateReset kStaticsReset("GameSettings", GameStateKind::Play,
                                   []
                                   {
                                       GameSettings::m_ShowMoveShapeTutorial = false;
                                       GameSettings::m_ShowScrewButtonTutorial = false;
                                       GameSettings::m_ShowNewExtraTutorial = false;
                                       GameSettings::m_ShowExtraUnlockTutorial = false;
                                       GameSettings::m_ShowCoinRewardTutorial = false;
                                       GameSettings::m_PrivacyPolicyAccepted = false;
                                   });
} // namespace
