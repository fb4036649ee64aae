// The window's events as the engine sees them: pointer origin, safe area, size changes, minimising.
#include "engine/platform/PlatformEvents.h"
#include "engine/core/Input.h"

#include "engine/EngineTestSupport.h"

using EngineTesting::EngineTest;

namespace
{
/// Audio that remembers whether it was paused.
class PauseAudio : public RecordingAudio
{
public:
    void SetPaused(bool p) override { paused = p; }
    bool paused = false;
};

class PlatformEventsTest : public EngineTest
{
protected:
    PlatformEvents events;
};
} // namespace

TEST_F(PlatformEventsTest, PointerOriginIsTheBottomLeftInScreenPixels)
{
    engine.Screen().width = 1080;
    engine.Screen().height = 1920;
    // A window of 540 x 960 units drawn at twice the density.
    events.MouseButton(engine, 0, true, {0, 0}, {540, 960});
    // The events are read back after a frame has run, as a game would see them.
    Step();
    EXPECT_EQ(engine.Input().PointerPosition(), Vec2(1, 1919)) << "top-left corner pixel";
    EXPECT_TRUE(engine.Input().GetMouseButtonDown(0));
    events.PointerMoved(engine, {539, 959}, {540, 960});
    events.MouseButton(engine, 7, true, {0, 0}, {540, 960}); // unknown buttons are ignored
    Step();
    // The numbers fit the middle of a 2 x 2 pixel unit with y turned over: (539 + 0.5) * 2 = 1079
    // and 1920 - (959 + 0.5) * 2 = 1. The ignored button came with {0, 0}, yet the pointer stays
    // where the move left it.
    EXPECT_EQ(engine.Input().PointerPosition(), Vec2(1079, 1));
}

TEST_F(PlatformEventsTest, HeldKeysDoNotRepeatAndFingersArriveFlipped)
{
    events.KeyChanged(engine, Key::Escape, true, false);
    Step();
    EXPECT_TRUE(engine.Input().GetKeyDown(Key::Escape));
    events.KeyChanged(engine, Key::Escape, true, true); // auto-repeat while held
    Step();
    // The repeat must not count as a new press, while GetKey goes on reporting the key as held.
    EXPECT_FALSE(engine.Input().GetKeyDown(Key::Escape));
    EXPECT_TRUE(engine.Input().GetKey(Key::Escape));

    events.TouchFinger(engine, FingerPhase::Down, 0, {0.25f, 0.25f});
    Step();
    ASSERT_EQ(engine.Touch().Fingers().size(), 1u);
    EXPECT_NE(engine.Touch().Fingers()[0].id, 0) << "finger 0 is the mouse";
    // Fingers come as fractions of the window measured from the top: 0.25 down is 0.75 up, so 720
    // of 960, and 0.25 across is 135 of 540.
    EXPECT_EQ(engine.Touch().Fingers()[0].screenPosition, Vec2(135, 720));
}

TEST_F(PlatformEventsTest, SafeAreaSpecsParseOrExplainWhatIsExpected)
{
    struct Case
    {
        const char* spec;
        bool ok;
        // Given as x, y, width and height. The four numbers of a spec are left, bottom, right and
        // top: "10,20,30,40" starts at (10, 20) and leaves 1080 - 10 - 30 = 1040 by 1920 - 20 - 40
        // = 1860.
        Rect onPortrait; // on a 1080 x 1920 screen
    };
    const Case cases[] = {
        {"top", true, {0, 0, 1080, 1816}},
        {"bottom", true, {0, 81, 1080, 1839}},
        {"left", true, {104, 0, 976, 1920}},
        {"right", true, {0, 0, 976, 1920}},
        {"10,20,30,40", true, {10, 20, 1040, 1860}},
        {"0,0,0,0", true, {0, 0, 1080, 1920}},
        {"2000,0,0,0", true, {1080, 0, 0, 1920}}, // wider than the screen: empty, never negative
        {"middle", false, {}},
        {"1,2,3", false, {}},
        {"1,2,3,4,5", false, {}},
        {"1,-2,3,4", false, {}},
        {"1,,3,4", false, {}},
        {"1.5,2,3,4", false, {}},
    };
    for (const Case& c : cases)
    {
        std::string error;
        auto insets = SafeAreaInsets::Parse(c.spec, error);
        EXPECT_EQ(insets.has_value(), c.ok) << c.spec;
        if (!insets)
        {
            EXPECT_NE(error.find(c.spec), std::string::npos) << "the message quotes the bad value";
            // A refused spec has no insets to place on a screen.
            continue;
        }
        EXPECT_EQ(insets->On(1080, 1920), c.onPortrait) << c.spec;
    }
}

TEST_F(PlatformEventsTest, ResizingUpdatesTheScreenKeepsTheNotchAndRefits)
{
    std::string error;
    // 100 px off the top. The insets are kept and applied anew to each size: 1280 - 100 = 1180
    // upright, 720 - 100 = 620 once the window is wide.
    events.SetSimulatedSafeArea(SafeAreaInsets::Parse("0,0,0,100", error));
    std::vector<Vec2i> refits;
    events.SetRefitCallback([&](int w, int h) { refits.push_back({w, h}); });
    events.Resize(engine, 720, 1280);
    EXPECT_EQ(engine.Screen().width, 720);
    EXPECT_EQ(engine.Screen().height, 1280);
    EXPECT_TRUE(engine.Screen().safeAreaSimulated);
    EXPECT_EQ(engine.Screen().safeArea, (Rect{0, 0, 720, 1180}));
    events.Resize(engine, 720, 1280); // same size: no refit
    events.Resize(engine, 0, 0);      // minimised windows report nothing useful
    events.Resize(engine, 1280, 720);
    EXPECT_EQ(engine.Screen().Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(engine.Screen().safeArea, (Rect{0, 0, 1280, 620}));
    // Exactly two calls: neither the repeated size nor 0 x 0 may reach the callback.
    EXPECT_EQ(refits, (std::vector<Vec2i>{{720, 1280}, {1280, 720}}));
}

TEST_F(PlatformEventsTest, MinimisingPausesGameTimeAudioAndVibrationUntilRestored)
{
    auto audio = std::make_unique<PauseAudio>();
    // Taken before the move hands the object to the engine; valid for as long as the engine keeps
    // this audio.
    PauseAudio* a = audio.get();
    engine.SetAudio(std::move(audio));
    Step(2);
    const double before = engine.Time().time;
    engine.Haptics().PlayContinuous(0.5f, 0.5f, 0.3f, HapticImpact::Light, this);
    events.SetMinimised(engine, true);
    EXPECT_TRUE(a->paused);
    // Looked at before another frame runs, so it is the minimising that ended the buzz and not
    // time passing.
    EXPECT_FALSE(engine.Haptics().IsContinuousActive()) << "no buzz for a game that holds still";
    Step(4);
    // Compared exactly: a paused frame adds nothing at all to the clock.
    EXPECT_EQ(engine.Time().time, before);
    events.SetMinimised(engine, false);
    EXPECT_FALSE(a->paused);
    Step(1);
    EXPECT_GT(engine.Time().time, before);
    EXPECT_FALSE(events.CloseRequested());
}

TEST_F(PlatformEventsTest, ARunThatMustNotHoldStillGoesOnInTheBackground)
{
    // Losing the focus is enough to pause, without the window being minimised.
    events.SetFocused(engine, false);
    EXPECT_TRUE(engine.Time().paused);
    // Switched off while the game holds still: it goes on at once, and no later loss stops it.
    events.SetHoldsStillInBackground(engine, false);
    // No Step in between: switching the rule off must itself lift the pause.
    EXPECT_FALSE(engine.Time().paused);
    events.SetMinimised(engine, true);
    const double before = engine.Time().time;
    Step(2);
    EXPECT_GT(engine.Time().time, before);
    EXPECT_FALSE(events.Paused());
}
