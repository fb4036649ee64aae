// The built-in player's visits to the side windows between levels, through the same widgets and
// pointer input a player uses: the shop (buying whatever the coins allow), the gallery (paging) and,
// once per run, the settings (music off and on, another language and back).
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "game/Autoplay/UiAutoplayer.h"
#include "game/ObjectGallery/Gallery.h"
#include "game/Progression/GameSettings.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Screen_Main.h"
#include "game/UI/Window_Gallery.h"
#include "game/UI/Window_ScrewSelection.h"
#include "game/UI/Window_Settings.h"

#include <string>

namespace Tollendal::Joinwright::UI
{
namespace
{
using WindowId = GameWindow::WindowId;

// The price is asked for by the number of items still locked, so that number must be positive
// before NextPrice is called.
bool Affordable(int locked)
{
    return locked > 0 && SaveGame::GetCurrentCoins() >= Window_ScrewSelection::NextPrice(locked);
}

// Returns null when the current screen is not the main screen, or when it has no header or no such
// child. _Click ignores the resulting empty handle, and the visit then ends with its warning that
// no window opened.
SceneObject* HeaderButton(const char* name)
{
    GameScreen* s = ScreenSystem::GetCurrentScreen();
    auto* main = s ? dynamic_cast<Screen_Main*>(s) : nullptr;
    SceneObject* header = main ? main->m_Header.Get() : nullptr;
    return header ? header->Find(name) : nullptr;
}
} // namespace

// The path is taken by value so that the routine owns its text while suspended. The window pointer
// is used only before the first wait; from there on a handle to the child takes over. A path that
// is not found is logged and skipped, which is how a renamed widget shows up.
Routine UiAutoplayer::_ClickChild(GameWindow* window, std::string path)
{
    if (!window) co_return;
    SceneObject* target = window->Object().Find(path);
    if (!target)
    {
        Log::Warning(Cat("[Autoplay] no \"", path, "\" in ", window->Object().Name()));
        co_return;
    }
    co_await _Click(Handle<SceneObject>(target));
}

// Runs the visits one after another, each closing its window before the next begins. The shop
// comes first and only when a wood or a screw can be paid for; the gallery needs at least one
// unlocked object.
Routine UiAutoplayer::_VisitWindows()
{
    if (Affordable(SaveGame::LockedWoodCount()) || Affordable(SaveGame::LockedScrewCount()))
        co_await _VisitShop();
    if (ObjectGallery::Gallery::GetUnlockedGalleryObjectCount() > 0) co_await _VisitGallery();
    if (!m_SettingsVisited)
    {
        // Set before the visit, so a visit that fails to open the window is not repeated after
        // every level.
        m_SettingsVisited = true;
        co_await _VisitSettings();
    }
}

Routine UiAutoplayer::_VisitShop()
{
    co_await _Pause(0.1f, 0.4f, 0.8f);
    co_await _Click(Handle<SceneObject>(HeaderButton("ShopButton")));
    co_await NextFrame{};
    Handle<Component> h(ScreenSystem::FindWindow(WindowId::ScrewSelection));
    // Looks the window up through the handle at each use, because it may close during any of the
    // waits; the result is null from then on.
    auto shop = [&] { return dynamic_cast<Window_ScrewSelection*>(h.Get()); };
    if (!shop())
    {
        Log::Warning("[Autoplay] the shop button opened no shop");
        co_return;
    }
    // Buys one item per round and works out the prices again each time, as a purchase changes both
    // the coins and the locked count. Wood is preferred while both are affordable. Twelve rounds
    // is the limit, even if a click has no effect.
    for (int guard = 0; guard < 12 && shop(); ++guard)
    {
        const char* button = Affordable(SaveGame::LockedWoodCount())    ? "Body/WoodUnlock"
                             : Affordable(SaveGame::LockedScrewCount()) ? "Body/ScrewUnlock"
                                                                        : nullptr;
        if (!button) break;
        co_await _Pause(0.1f, 0.3f, 0.6f);
        co_await _ClickChild(shop(), button);
        // Waits for the unlocking to end before the next purchase, but for no more than 360
        // frames.
        for (int f = 0; f < 60 * 6 && shop() && shop()->IsUnlocking(); ++f)
            co_await NextFrame{};
        if (SaveGame::GetCurrentCoins() < 0) Log::Error("[Autoplay] the coin balance went below zero");
    }
    co_await _Pause(0.1f, 0.5f, 1.0f);
    if (shop()) co_await _ClickChild(shop(), "Body/Close");
    co_await NextFrame{};
}

Routine UiAutoplayer::_VisitGallery()
{
    co_await _Pause(0.1f, 0.3f, 0.6f);
    co_await _Click(Handle<SceneObject>(HeaderButton("GalleryButton")));
    co_await NextFrame{};
    Handle<Component> h(ScreenSystem::FindWindow(WindowId::Gallery));
    auto gallery = [&] { return dynamic_cast<Window_Gallery*>(h.Get()); };
    if (!gallery())
    {
        Log::Warning("[Autoplay] the gallery button opened no gallery");
        co_return;
    }
    // Forward through the finished objects and one step back, at the pace the page turns allow.
    const int pages = std::min(3, ObjectGallery::Gallery::GetUnlockedGalleryObjectCount());
    for (int i = 0; i < pages && gallery(); ++i)
    {
        // The extra 0.05 seconds puts each click just after the window's movement delay has run
        // out.
        co_await WaitSeconds{Window_Gallery::kMovementDelay + 0.05f};
        co_await _ClickChild(gallery(), "Footer/Next");
    }
    co_await WaitSeconds{Window_Gallery::kMovementDelay + 0.05f};
    if (gallery()) co_await _ClickChild(gallery(), "Footer/Prev");
    co_await _Pause(0.5f, 0.6f, 1.2f);
    if (gallery()) co_await _ClickChild(gallery(), "Header/Close");
    co_await NextFrame{};
}

Routine UiAutoplayer::_VisitSettings()
{
    co_await _Pause(0.1f, 0.3f, 0.6f);
    co_await _Click(Handle<SceneObject>(HeaderButton("SettingsButton")));
    co_await NextFrame{};
    Handle<Component> h(ScreenSystem::FindWindow(WindowId::Settings));
    auto settings = [&] { return dynamic_cast<Window_Settings*>(h.Get()); };
    if (!settings())
    {
        Log::Warning("[Autoplay] the settings button opened no settings");
        co_return;
    }
    // Music off and on again.
    co_await _ClickChild(settings(), "Body/Music");
    co_await _Pause(0.1f, 0.3f, 0.6f);
    // The second click undoes the first, which leaves the player's music setting as it was.
    co_await _ClickChild(settings(), "Body/Music");
    // Another language for a moment, then back.
    const std::string before = GameSettings::GetLanguage();
    // Picks a language that differs from the current one, so the change is a real one: German
    // switches to French, anything else to German. The names double as child names under "Body/"
    // in the language window.
    const char* other = before == "German" ? "French" : "German";
    co_await _ClickChild(settings(), "Body/Language");
    co_await NextFrame{};
    Handle<Component> lh(ScreenSystem::FindWindow(WindowId::LanguageSelection));
    if (auto* language = dynamic_cast<Window_LanguageSelection*>(lh.Get()))
    {
        co_await _ClickChild(language, Cat("Body/", other));
        co_await _Pause(0.2f, 0.6f, 1.0f);
        // The handle is tested again after each pause, since choosing a language or closing the
        // window may have removed it.
        if (lh) co_await _ClickChild(dynamic_cast<GameWindow*>(lh.Get()), Cat("Body/", before));
        co_await _Pause(0.1f, 0.3f, 0.6f);
        if (lh) co_await _ClickChild(dynamic_cast<GameWindow*>(lh.Get()), "Body/Close");
        co_await NextFrame{};
        // Reads the language from the settings again, so the line shows what is really in effect
        // after the way back.
        Log::Info(Cat("[Autoplay] settings: music off and on, language ", other, " and back to ",
                      GameSettings::GetLanguage()));
    }
    if (settings()) co_await _ClickChild(settings(), "Body/Close");
    co_await NextFrame{};
}
} // namespace Tollendal::Joinwright::UI
