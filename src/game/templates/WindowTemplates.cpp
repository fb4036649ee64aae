// The settings and language windows' templates. Same frame, palette and type as the other windows:
// a cream panel over a soft shade, honey title, rows of icon, text and a switch.
#include "game/templates/WindowTemplates.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiLocalization.h"
#include "engine/ui/UiSprite.h"
#include "game/Progression/GameSettings.h"
#include "game/UI/Window_Settings.h"
#include "game/templates/TemplateKit.h"

using namespace Tollendal::Joinwright::UI;
using namespace TemplateKit;

namespace
{
const Rgba kRed = Rgba::Hex(0xE8473F);
const Rgba kTeal = Rgba::Hex(0x2BA69A);
const Rgba kMuted = Rgba::Hex(0xB9B1A6);
const Rgba kLink = Rgba::Hex(0x2F6FD6);

/// The languages of the language window, in its order (two columns).
const char* const kLanguages[] = {"English", "German",     "French",  "Spanish",  "Italian",
                                  "Polish",  "Portuguese", "Russian", "Japanese", "Korean"};

struct SwitchRowParts
{
    UiToggle* toggle;
    UiSprite* on;
    UiSprite* off;
};

/// A row with the "on" and "off" pictures of a setting, its text and a switch at the right. The
/// toggle is on for the "off" state of the setting (muted, music off, vibration off): its active
/// look is the grey track with the knob at the left, drawn over the green one.
SwitchRowParts SwitchRow(const char* name, SceneObject* parent, Vec2 pos, const char* key, const char* iconOn,
                         const char* iconOff, Component* target, const char* method)
{
    SceneObject* o = Obj(name, parent, pos);
    o->AddComponent<UiWidget>()->SetSize({780, 130});
    UiSprite* on = Sprite("IconOn", o, {-330, 0}, iconOn, {104, 104}, kTeal, 12);
    UiSprite* off = Sprite("IconOff", o, {-330, 0}, iconOff, {104, 104}, kMuted, 12);
    UiLabel* l = Label("Label", o, {-30, 0}, {420, 100}, 54, kInk, 12, key, false);
    l->alignment = UiTextAlign::Left;
    l->overflow = UiOverflow::Shrink;
    SceneObject* sw = Obj("Switch", o, {290, 0});
    Sprite("Track", sw, {0, 0}, "toggle_track", {190, 95}, kLeaf, 12);
    Sprite("Knob", sw, {46, 0}, "toggle_knob", {84, 84}, Rgba::White(), 13);
    SceneObject* offLook = Obj("Off", sw);
    UiSprite* offTrack = Sprite(offLook, "toggle_track", {190, 95}, Rgba::Hex(0xCFC8BE), 14);
    Sprite("Knob", offLook, {-46, 0}, "toggle_knob", {84, 84}, Rgba::White(), 15);
    auto* t = o->AddComponent<UiToggle>();
    t->activeSprite = offTrack;
    if (target) t->onChange.Add(target, method);
    return {t, on, off};
}

void BuildSettingsWindow(SceneObject& root)
{
    root.SetActive(false);
    auto* window = root.AddComponent<Window_Settings>();
    const Vec2 size{940, 1320};
    SceneObject* body = WindowFrame(root, 520, size, "@Settings");
    RoundButton("Close", body, {size.x * 0.5f - 40, size.y * 0.5f - 40}, "icon_close", window, "CloseWindow",
                120, kRed);

    SwitchRowParts sound = SwitchRow("Sound", body, {0, 380}, "@Sound", "icon_sound_on", "icon_sound_off",
                                     window, "OnToggleSound");
    SwitchRowParts music = SwitchRow("Music", body, {0, 230}, "@Music", "icon_music_on", "icon_music_off",
                                     window, "OnToggleMusic");
    SwitchRowParts vibration = SwitchRow("Vibration", body, {0, 80}, "@Vibration", "icon_vibration_on",
                                         "icon_vibration_off", window, "OnToggleVibration");
    window->m_ToggleMuteSound = sound.toggle;
    window->m_SpriteSoundOn = sound.on;
    window->m_SpriteSoundOff = sound.off;
    window->m_ToggleMuteMusic = music.toggle;
    window->m_SpriteMusicOn = music.on;
    window->m_SpriteMusicOff = music.off;
    window->m_ToggleVibration = vibration.toggle;
    window->m_SpriteVibrationOn = vibration.on;
    window->m_SpriteVibrationOff = vibration.off;

    TextButton("Language", body, {0, -110}, {760, 150}, "@Language", kHoney, window, "OnShowLanguageWindow",
               nullptr, "icon_language");
    TextButton("Rate", body, {0, -290}, {760, 150}, "@RateUs", kLeaf, window, "OnRateButton", nullptr,
               "star_full");
    SceneObject* link = Obj("PrivacyPolicy", body, {0, -440});
    link->AddComponent<UiWidget>()->SetSize({700, 90});
    Label("Text", link, {0, 0}, {700, 90}, 44, kLink, 6, "@PrivacyPolicy", false);
    link->AddComponent<UiButton>()->onClick.Add(window, "OnViewPrivacyPolicy");
    UiLabel* version = Label("Version", body, {0, -560}, {600, 64}, 46, kMuted, 6, {}, false);
    window->m_BuildVersionLabel = version;
    root.SetActive(true);
}

void BuildLanguageWindow(SceneObject& root)
{
    root.SetActive(false);
    auto* window = root.AddComponent<Window_LanguageSelection>();
    // The settings window's size: opened over it, it covers it exactly.
    const Vec2 size{940, 1320};
    SceneObject* body = WindowFrame(root, 540, size, "@Language");
    RoundButton("Close", body, {size.x * 0.5f - 40, size.y * 0.5f - 40}, "icon_close", window, "CloseWindow",
                120, kRed);
    constexpr int kGroup = 61;
    UiLocalization::EnsureLoaded();
    int i = 0;
    for (const char* language : kLanguages)
    {
        const float x = (i % 2 == 0) ? -210.0f : 210.0f;
        const float y = 360.0f - float(i / 2) * 200.0f;
        SceneObject* o = Obj(language, body, {x, y});
        Sprite(o, "button", {400, 160}, Rgba::Hex(0xF1E6D3), 10, true);
        // The chosen language: the honey button with a check, shown while its toggle is on.
        UiSprite* chosen = Sprite("Chosen", o, {0, 0}, "button", {400, 160}, kHoney, 11, true);
        Sprite("Check", &chosen->Object(), {-140, 8}, "icon_check", {64, 64}, Rgba::White(), 13);
        // Each language under its own name, whatever language is shown.
        UiLabel* l = Label("Name", o, {30, 8}, {270, 100}, 50, kInk, 12, {}, false);
        l->overflow = UiOverflow::Shrink;
        l->SetText(UiLocalization::Text(language, "@LanguageName"));
        auto* t = o->AddComponent<UiToggle>();
        t->group = kGroup;
        t->activeSprite = chosen;
        auto* b = o->AddComponent<LanguageSelectionButton>();
        b->m_SelectedLanguage = language;
        b->m_Toggle = t;
        t->onChange.Add(b, "OnToggleChanged");
        ++i;
    }
    root.SetActive(true);
}
} // namespace

void RegisterWindowTemplates()
{
    Templates::Register("UserInterface/Windows/Window_Settings", BuildSettingsWindow);
    Templates::Register("UserInterface/Windows/Window_LanguageSelection", BuildLanguageWindow);
    RegisterGalleryTemplates();
    RegisterShopTemplates();
}
