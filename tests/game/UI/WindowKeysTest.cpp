// The game as a desktop window sees it: Escape takes away one layer per press (the topmost first)
// and leaves the quitting to the program only on the bare screen; a window without focus holds the
// game, the precision meter and the music still; Space holds the screw button; the built-in player
// finishes a level on every screen shape the game supports.
#include "UiStage.h"

#include "engine/anim/Tween.h"
#include "engine/platform/PlatformEvents.h"
#include "game/Autoplay/UiAutoplayer.h"

#include <SDL2/SDL.h>

using namespace UiTesting;
using WindowId = GameWindow::WindowId;

namespace
{
class WindowKeysTest : public UiStage
{
protected:
    /// Presses and releases Escape within one frame; true when the game took it (no quitting).
    bool Escape()
    {
        engine.Input().TapKey(Key::Escape);
        Frames(1);
        return GameOwnsEscape();
    }
    /// A window event as SDL delivers it, through the platform layer.
    void WindowEvent(PlatformEvents& events, Uint8 kind)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        events.Handle(e, engine);
    }
    float MeterX() { return Main()->ScrewButton()->GetTransform().LocalPosition().x; }
};
} // namespace

TEST_F(WindowKeysTest, EscapeClosesTheTopmostWindowFirstAndQuitsOnlyFromTheBareScreen)
{
    Boot();
    EXPECT_FALSE(Escape()) << "nothing open: the program may quit";
    // Opened in this order; the language window is drawn above the settings, and the settings,
    // opened after the shop at the same depth, above the shop; the gallery lies lowest.
    for (WindowId id :
         {WindowId::Gallery, WindowId::ScrewSelection, WindowId::Settings, WindowId::LanguageSelection})
        ScreenSystem::ShowWindow(id, true);
    Frames(1);
    const WindowId closingOrder[] = {WindowId::LanguageSelection, WindowId::Settings,
                                     WindowId::ScrewSelection, WindowId::Gallery};
    for (size_t i = 0; i < std::size(closingOrder); ++i)
    {
        SCOPED_TRACE(Cat("press ", i + 1));
        EXPECT_TRUE(Escape());
        Frames(1);
        for (size_t j = 0; j < std::size(closingOrder); ++j)
            EXPECT_EQ(ScreenSystem::FindWindow(closingOrder[j]) != nullptr, j > i) << "window " << j;
    }
    EXPECT_FALSE(Escape());
    EXPECT_FALSE(ScreenSystem::IsAnyWindowOpen());
}

TEST_F(WindowKeysTest, LayersThatMustBeAnsweredKeepEscapeAndAWaitingRewardIsCollected)
{
    records = {{"Five", 5, 1}, {"Other", 5, 1}};
    engine.Preferences().SetInt("CurrentStars", 7);
    Boot(false);
    // The data-usage notice must be accepted: Escape neither closes it nor quits.
    ASSERT_TRUE(ScreenSystem::FindWindow(WindowId::DataUsage));
    EXPECT_TRUE(Escape());
    Frames(2);
    EXPECT_TRUE(ScreenSystem::FindWindow(WindowId::DataUsage));
    ScreenSystem::ShowWindow(WindowId::DataUsage, false);
    Frames(1);

    // A full circle's reward waits: Escape collects it (as a tap on the coin does), and the next
    // press finds the bare screen.
    Screen_Main* main = Main();
    engine.Input().TapKey(Key::F3);
    ASSERT_TRUE(
        StepUntil([&] { return main->IsCollectRewardAllowed() && !main->IsLevelEndRunning(); }, 60 * 15));
    EXPECT_TRUE(Escape());
    EXPECT_FALSE(main->IsCollectRewardAllowed());
    ASSERT_TRUE(StepUntil([&] { return main->m_NextLevelButtonSingle->ActiveInHierarchy(); }, 60 * 5));
    EXPECT_TRUE(StepUntil([] { return SaveGame::GetCurrentCoins() == 25; }, 60 * 5));
    EXPECT_FALSE(Escape());
}

TEST_F(WindowKeysTest, AWindowWithoutFocusHoldsTheGameTheMeterAndTheMusic)
{
    Boot();
    ASSERT_TRUE(DropActiveShape());
    Frames(2);
    PlatformEvents events;
    auto& audio = Audio();
    const double gameTime = engine.Time().time;
    const float meter = MeterX();
    WindowEvent(events, SDL_WINDOWEVENT_FOCUS_LOST);
    Frames(30);
    EXPECT_TRUE(audio.IsPaused());
    EXPECT_EQ(engine.Time().time, gameTime);
    EXPECT_EQ(MeterX(), meter) << "the meter slid on while the window was in the background";
    // Minimised and shown again while still without focus: the game still waits for the focus.
    WindowEvent(events, SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(events, SDL_WINDOWEVENT_RESTORED);
    Frames(5);
    EXPECT_EQ(MeterX(), meter);
    WindowEvent(events, SDL_WINDOWEVENT_FOCUS_GAINED);
    Frames(5);
    EXPECT_FALSE(audio.IsPaused());
    EXPECT_GT(engine.Time().time, gameTime);
    EXPECT_NE(MeterX(), meter);
}

TEST_F(WindowKeysTest, SpaceHoldsTheScrewButtonWithTheRatingOfAPressWhereTheMeterIs)
{
    Boot();
    ASSERT_TRUE(DropActiveShape());
    Screen_Main* main = Main();
    // Not while a window lies over the bar.
    ScreenSystem::ShowWindow(WindowId::Settings, true);
    Frames(1);
    engine.Input().PressKey(Key::Space);
    Frames(3);
    EXPECT_FALSE(main->IsScrewButtonPressed());
    engine.Input().ReleaseKey(Key::Space);
    ScreenSystem::ShowWindow(WindowId::Settings, false);
    Frames(2);

    Seconds(0.3f); // the meter off its centre
    const float x = MeterX();
    engine.Input().PressKey(Key::Space);
    Frames(1);
    EXPECT_TRUE(main->IsScrewButtonPressed());
    EXPECT_EQ(Screen_Main::m_ScrewPrecision, Screen_Main::RateScrewPress(x));
    EXPECT_EQ(MeterX(), x) << "the meter stops where it was pressed";
    const float progress = Level::GetTotalLevelProgress();
    Seconds(0.3f);
    EXPECT_TRUE(main->IsScrewButtonPressed()) << "held as long as the key is";
    EXPECT_GT(Level::GetTotalLevelProgress(), progress);
    engine.Input().ReleaseKey(Key::Space);
    Frames(1);
    EXPECT_FALSE(main->IsScrewButtonPressed());
}

struct ScreenSize
{
    int width, height;
    friend void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }
};

class AutoplayOnEveryScreenTest : public UiStage, public ::testing::WithParamInterface<ScreenSize>
{
};

TEST_P(AutoplayOnEveryScreenTest, TheBuiltInPlayerFinishesALevelByPlay)
{
    const ScreenSize size = GetParam();
    engine.Screen().width = size.width;
    engine.Screen().height = size.height;
    engine.Screen().safeArea = {0, 0, float(size.width), float(size.height)};
    Boot();
    SceneObject* player = SceneObject::Create("Autoplay");
    auto* autoplayer = player->AddComponent<UiAutoplayer>();
    ASSERT_TRUE(StepUntil([] { return SaveGame::GetCurrentLevel() >= 2; }, 60 * 90));
    EXPECT_EQ(autoplayer->LevelsFinishedByKey(), 0) << "finished with F3, not by play";
    EXPECT_EQ(Audio().CountPlayed("board_thump"), 3); // one per finished piece
}

INSTANTIATE_TEST_SUITE_P(Sizes, AutoplayOnEveryScreenTest,
                         ::testing::Values(ScreenSize{320, 480}, ScreenSize{360, 640}, ScreenSize{540, 960},
                                           ScreenSize{1080, 1920}, ScreenSize{960, 540}),
                         [](const ::testing::TestParamInfo<ScreenSize>& i)
                         { return Cat(i.param.width, "x", i.param.height); });
