// The main screen on a running game: the rating of a press, the shown progress, the plank cycle
// through the real widgets, the level-end sequence with the star circle, and the reward.
#include "UiStage.h"

#include "engine/anim/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiTools.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/Plank.h"
#include "game/Gameplay/ShapeButton.h"
#include "game/UI/Popups.h"
#include "game/UI/Windows.h"

#include <cmath>
#include <limits>

using namespace UiTesting;
using Tollendal::Joinwright::Gameplay::Plank;
using Tollendal::Joinwright::Gameplay::Screw;

// The bands are pinned by sample points and depend on the distance alone: 20 and -20 rate alike,
// as do 221 and -221. The points give 0 to 20 perfect, 30 excellent, 100 great, 200 good, and 221
// to 315 nice. A border may move between two samples, say from 21 to 29, without failing here.
TEST(MainScreenRules, RatingByDistanceFromTheMeterCentre)
{
    const struct
    {
        float x;
        Screw::ESCREWPRECISION rating;
    } cases[] = {{0, Screw::PERFECT}, {20, Screw::PERFECT}, {-20, Screw::PERFECT}, {30, Screw::EXCELLENT},
                 {100, Screw::GREAT}, {-100, Screw::GREAT}, {200, Screw::GOOD},    {221, Screw::NICE},
                 {-221, Screw::NICE}, {315, Screw::NICE}};
    for (const auto& c : cases)
        EXPECT_EQ(Screen_Main::RateScrewPress(c.x), c.rating) << "at " << c.x;
}

// A display that rounds to whole percent would turn 0.9999 into 100 while a plank is still
// missing. Anything short of 1 must therefore stop at 0.99, and 1.0 itself must pass unchanged.
TEST(MainScreenRules, ProgressNeverLooksFullBeforeTheLastPlank)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // The NaN row needs its own rule in the code under test: a comparison with NaN is false,
        // so a plain clamp can let it through. It has to read as empty, like the negative value.
        float in, shown;
    } cases[] = {{0.985f, 0.99f}, {0.9999f, 0.99f}, {0.98f, 0.98f}, {1.0f, 1.0f},
                 {0.5f, 0.5f},    {-0.2f, 0.0f},    {nan, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Screen_Main::ShownProgress(c.in), c.shown) << "for " << c.in;
}

TEST(MainScreenRules, PercentageOfFilledSlots)
{
    EXPECT_EQ(Screen_Main::PercentageText(0, 10), "0%");
    // One third is 33.3 and two thirds are 66.7, so these two lines together demand rounding to
    // the nearest whole number. Truncation would pass the first and give 66% for the second.
    EXPECT_EQ(Screen_Main::PercentageText(1, 3), "33%");
    EXPECT_EQ(Screen_Main::PercentageText(2, 3), "67%");
    EXPECT_EQ(Screen_Main::PercentageText(1, 8), "13%"); // 12.5 rounds away from zero
    EXPECT_EQ(Screen_Main::PercentageText(10, 10), "100%");
}

// Adds nothing to UiStage; it gives the tests a suite name of their own, while the engine, the
// start-up and the access to the main screen are inherited.
class MainScreenTest : public UiStage
{
};

// The start is done by hand here instead of through Boot, because the state to check exists just
// after the first frame: black cover opaque, input off, no game scene yet.
TEST_F(MainScreenTest, StartsBehindBlackWithInputOffUntilTheGameSceneIsThere)
{
    // Warnings are kept off the console during the start-up and let through again once the game
    // scene is there.
    Log::SetConsoleLevel(LogLevel::Error);
    // The level assets are built from the records and the content is registered before the main
    // scene loads, so that both are in place when the game scene is brought up. The fixture holds
    // the assets, so they outlive this line.
    assets = std::make_unique<FlowTesting::TempLevelAssets>(records);
    RegisterGameContent();
    engine.Scenes().Register("MainScene", BuildMainScene);
    engine.Scenes().LoadAdditive("MainScene");
    engine.Step(kDt); // start-up: the first frame drawn
    // The pointer is kept across the loading of the game scene and read again after the fade: the
    // cover turns transparent, it is not destroyed.
    SceneObject* black = engine.Scenes().Get("MainScene")->FindRoot("UI")->Find("UI Root/BlackOverlay");
    ASSERT_NE(black, nullptr);
    EXPECT_FLOAT_EQ(black->GetComponent<UiSprite>()->GetAlpha(), 1.0f);
    EXPECT_FALSE(ScreenSystem::GetUICamera()->IsInputEnabled());
    EXPECT_EQ(engine.Scenes().Get("Game"), nullptr);

    ASSERT_TRUE(StepUntil([this] { return engine.Scenes().Get("Game") != nullptr; }));
    Log::SetConsoleLevel(LogLevel::Warning);
    // Input comes back as soon as the game scene exists, while the cover may still be dark; the
    // fade is checked separately a second later.
    EXPECT_TRUE(ScreenSystem::GetUICamera()->IsInputEnabled());
    Seconds(1.0f); // 0.25 s, then the fade
    EXPECT_FLOAT_EQ(black->GetComponent<UiSprite>()->GetAlpha(), 0.0f);
    EXPECT_TRUE(Audio().IsMusicPlaying());
}

// Follows one plank through the whole cycle: shape dropped, screw bar shown, press rated, plank
// driven in, shapes bar back. Each block relies on the state the one before left, hence the hard
// asserts on the steps in between.
TEST_F(MainScreenTest, PlankCycleThroughTheWidgets)
{
    Boot();
    Screen_Main* main = Main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(int(main->ShapeButtons().size()), 3);
    EXPECT_EQ(int(main->StarButtons().size()), 3);
    EXPECT_EQ(main->m_LabelCurrentLevel->Text(), "Level 1");

    ASSERT_TRUE(DropActiveShape());
    EXPECT_TRUE(main->IsShapesBarHidden());
    SceneObject* bar = main->m_ScrewButtonBar.Get();
    ASSERT_TRUE(bar->ActiveInHierarchy());

    // Freeze the meter 100 units right of the centre and press the bar: GREAT, with its word.
    main->m_ScrewButtonTween->SetEnabled(false);
    // With the tween off nothing slides the button away again, so the position holds until the
    // press. 100 is one of the GREAT samples of the rating rule.
    main->ScrewButton()->GetTransform().SetLocalPosition({100, 0, 0});
    // The pointer goes to the middle of the bar across, not to the button, and the rating is still
    // GREAT. What counts is where the sliding button stands, not where the finger lands.
    PointerDown(ScreenPoint(*bar) + Vec2(0, -40));
    EXPECT_TRUE(main->IsScrewButtonPressed());
    EXPECT_EQ(Screen_Main::m_ScrewPrecision, Screw::GREAT);
    // This flag falls at the press, but the bar object itself stays up for a while; its
    // disappearance is checked after the plank is in.
    EXPECT_FALSE(Screen_Main::m_ShowScrewButtonBar);
    EXPECT_FALSE(main->m_ScrewButtonCollider->Enabled()); // no second press for this plank
    // Popups are created below the UI camera object, so they are searched for there. Exactly one
    // may exist: the press gives a single word.
    auto popups = ScreenSystem::GetUICameraObject()->GetComponentsInChildren<TextPopUp>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->Text(), "Great");

    // Held past the moment the bar goes away: the release is not seen, and the plank goes in.
    const float before = Level::GetTotalLevelProgress();
    // The limit is 60 * 30 = 1800 steps. The pressed state has to end by itself, since the pointer
    // is still down during the whole wait.
    ASSERT_TRUE(StepUntil([&] { return !main->IsScrewButtonPressed(); }, 60 * 30));
    PointerUp();
    EXPECT_GT(Level::GetTotalLevelProgress(), before);
    EXPECT_FALSE(bar->ActiveInHierarchy());
    EXPECT_FALSE(Screen_Main::m_HideShapesBar);
    EXPECT_TRUE(main->m_ShapesBar->ActiveInHierarchy());
    EXPECT_TRUE(main->m_ScrewButtonTween->Enabled()); // the meter slides again for the next plank
    EXPECT_EQ(int(main->ShapeButtons().size()), 3);   // the accepted button reads as gone
    // The list keeps the handle of a destroyed button, so its size stays 3 and tells nothing. A
    // handle converts to false once its object is gone, and adding up the bools gives 2 live
    // buttons. Code that walks the list must test each handle before using it.
    int live = 0;
    for (const auto& h : main->ShapeButtons())
        live += bool(h);
    EXPECT_EQ(live, 2);
}

// The counterpart of holding too long: the finger leaves after 0.3 s while the bar is up. The
// pressed state must end at once, yet the screwing must run on to its end without it.
TEST_F(MainScreenTest, AnEarlyReleaseStillFinishesThePlank)
{
    Boot();
    Screen_Main* main = Main();
    ASSERT_TRUE(DropActiveShape());
    Plank* plank = Level::GetActivePlank();
    ASSERT_NE(plank, nullptr);
    PointerDown(ScreenPoint(*main->m_ScrewButtonBar) + Vec2(0, -40));
    Seconds(0.3f);
    PointerUp(); // the bar is still shown: the release is seen
    EXPECT_FALSE(main->IsScrewButtonPressed());
    // The wait ends at whichever comes first, the plank no longer being active or the shapes bar
    // being released. The check after it then demands the second, so a plank that vanished without
    // bringing the bar back still fails.
    ASSERT_TRUE(StepUntil(
        [] { return Level::GetActivePlank() == nullptr || Screen_Main::m_HideShapesBar == false; }, 60 * 30));
    EXPECT_FALSE(Screen_Main::m_HideShapesBar); // "PlankScrewedIn" came: the shapes bar is back
    EXPECT_TRUE(main->m_ShapesBar->ActiveInHierarchy());
}

// The pressed state of one level must not leak into the next. The level is ended in the middle of
// a press, the next one is loaded, and its first plank is then left alone to see whether it moves.
TEST_F(MainScreenTest, F3WhileScrewingLeavesNoScrewingForTheNextLevel)
{
    // The second number of a record is the count of pieces. Two records are needed so that there
    // is a next level to go to, and they have to be set before Boot.
    records = {{"First", 2, 1}, {"Second", 2, 1}};
    Boot();
    Screen_Main* main = Main();
    ASSERT_TRUE(DropActiveShape());
    PointerDown(ScreenPoint(*main->m_ScrewButtonBar) + Vec2(0, -40));
    Seconds(0.2f);
    engine.Input().TapKey(Key::F3); // the level ends with the screw button held
    // The release comes after the level has been told to end, so the usual path of press and
    // release on the bar is broken off on purpose.
    PointerUp();
    ASSERT_TRUE(StepUntil([&] { return main->m_NextLevelButtonSingle->ActiveInHierarchy(); }, 60 * 15));
    Click(*main->m_NextLevelButtonSingle);
    ASSERT_TRUE(StepUntil([&] { return main->m_LabelCurrentLevel->Text() == "Level 2"; }, 60 * 3));
    // The label already names the second level; a few more frames let the new level settle before
    // the pressed state is read.
    Frames(5);
    EXPECT_FALSE(main->IsScrewButtonPressed());
    ASSERT_TRUE(DropActiveShape());
    Plank* plank = Level::GetActivePlank();
    ASSERT_NE(plank, nullptr);
    // Two seconds without a touch. A press left over from the first level would drive the plank in
    // this time, so the progress is compared with exactly zero and the bar must still be waiting.
    Seconds(2.0f);
    EXPECT_EQ(plank->GetOverallProgressValue(), 0.0f) << "nobody pressed the screw button";
    EXPECT_TRUE(main->m_ScrewButtonBar->ActiveInHierarchy());
}

// A bar faded to nothing still has its buttons in place, so being invisible is not enough: they
// must refuse a drag until the plank is in.
TEST_F(MainScreenTest, AFadedShapesBarTakesNoDrags)
{
    Boot();
    Screen_Main* main = Main();
    ASSERT_TRUE(DropActiveShape());
    ASSERT_TRUE(main->IsShapesBarHidden());
    // Takes a button that is alive and was not accepted. The one just dropped is on its way out
    // and could not be dragged in any case; with several left, the last one found is used.
    ShapeButton* other = nullptr;
    for (const auto& h : main->ShapeButtons())
        if (h && !h->WasAccepted()) other = h.Get();
    ASSERT_NE(other, nullptr);
    const Vec2 from = ScreenPoint(other->Object());
    PointerDown(from);
    // The pointer moves away in steps of 60, up to 300, and the copy is looked for after every
    // frame, so that one which appears and goes again is noticed too.
    for (int i = 1; i <= 5; ++i)
    {
        engine.Input().MovePointer(from + Vec2(0, 60.0f * float(i)));
        Frames(1);
        EXPECT_EQ(other->DraggedCopy(), nullptr) << "an invisible button was dragged";
    }
    PointerUp();
    // Once the plank is in, the bar fades back in and takes drags again.
    PointerDown(ScreenPoint(*main->m_ScrewButtonBar) + Vec2(0, -40));
    // A tap is enough to finish the plank, so the pointer is free again long before the bar
    // returns.
    PointerUp();
    ASSERT_TRUE(StepUntil([&] { return !main->IsShapesBarHidden(); }, 60 * 30));
    // The place of the button is asked for again, because the earlier point was measured before
    // the plank went in. One move of 80 now starts a drag, which shows that the refused moves of
    // up to 300 were long enough.
    PointerDown(ScreenPoint(other->Object()));
    engine.Input().MovePointer(ScreenPoint(other->Object()) + Vec2(0, 80));
    Frames(1);
    // The positive half of the test: without it, a button that can never be dragged would pass the
    // checks above.
    EXPECT_NE(other->DraggedCopy(), nullptr);
    PointerUp();
}

// Ties the wording to the behaviour: the hint tells the player to tap, so a short tap has to be
// enough for the whole plank.
TEST_F(MainScreenTest, TheScrewBarSaysTapInEveryLanguageAndATapDrivesThePlankIn)
{
    Boot();
    Screen_Main* main = Main();
    ASSERT_TRUE(DropActiveShape());
    UiLabel* hint = nullptr;
    for (UiLabel* l : main->m_ScrewButtonBar->GetComponentsInChildren<UiLabel>(true))
        if (l->Object().Name() == "Hint") hint = l;
    ASSERT_NE(hint, nullptr);
    // The label holds the key rather than a fixed text; this is what lets a change of language
    // reach it.
    EXPECT_EQ(hint->Key(), "@TapToScrew");
    const std::vector<std::string> languages = UiLocalization::Languages();
    EXPECT_EQ(languages.size(), 10u);
    for (const std::string& language : languages)
    {
        const std::string text = UiLocalization::Text(language, "@TapToScrew");
        EXPECT_FALSE(text.empty()) << language;
        // A text equal to the English one counts as not translated, for instance when a lookup
        // falls back to English. English itself is excused from the comparison.
        EXPECT_TRUE(language == "English" || text != UiLocalization::Text("English", "@TapToScrew"))
            << language;
    }
    UiLocalization::SetLanguage("English");
    // The language is set explicitly and a frame is stepped before the label is read, so the
    // result does not depend on the language that was active before.
    Frames(1);
    EXPECT_EQ(hint->Text(), "Tap to screw");

    // What the words promise: a tap of a tenth of a second drives the whole plank in.
    Plank* plank = Level::GetActivePlank();
    ASSERT_NE(plank, nullptr);
    PointerDown(ScreenPoint(*main->m_ScrewButtonBar) + Vec2(0, -40));
    Seconds(0.1f);
    PointerUp();
    ASSERT_TRUE(StepUntil([&] { return plank->IsFinished(); }, 60 * 10));
}

// Consent has two halves: the button follows the toggle in both directions, and the answer is
// stored so that a later start stays quiet.
TEST_F(MainScreenTest, DataUsageNoticeNeedsItsToggleBeforeOkay)
{
    // With false passed to Boot the notice is still open afterwards, which is the state needed
    // here.
    Boot(false);
    // FindWindow hands out the base type. The cast gives null both when no window is open and when
    // the slot holds another kind, and the assert catches either.
    auto* window = dynamic_cast<Window_DataUsage*>(ScreenSystem::FindWindow(GameWindow::WindowId::DataUsage));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ScreenSystem::IsAnyWindowOpen());
    const Rgba grey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_FALSE(window->m_ButtonOkay->IsUsable());
    EXPECT_EQ(window->m_LabelOkayButton->color, grey);

    Click(window->m_ButtonOkay->Object()); // refused while the toggle is off
    EXPECT_NE(ScreenSystem::FindWindow(GameWindow::WindowId::DataUsage), nullptr);
    Click(window->m_AcceptToggle->Object());
    EXPECT_TRUE(window->m_ButtonOkay->IsUsable());
    EXPECT_EQ(window->m_LabelOkayButton->color, Rgba::White());
    // Switched off again on purpose: the button must lose its use and turn grey a second time, not
    // just start out that way.
    Click(window->m_AcceptToggle->Object());
    EXPECT_FALSE(window->m_ButtonOkay->IsUsable());
    EXPECT_EQ(window->m_LabelOkayButton->color, grey);

    Click(window->m_AcceptToggle->Object());
    // The window goes away after this click, so from here on it is looked up by id and the old
    // pointer is not touched.
    Click(window->m_ButtonOkay->Object());
    Frames(1);
    EXPECT_EQ(ScreenSystem::FindWindow(GameWindow::WindowId::DataUsage), nullptr);
    EXPECT_FALSE(ScreenSystem::IsAnyWindowOpen());
    EXPECT_EQ(engine.Preferences().GetInt("Settings_PrivacyPolicyAccepted"), 1);

    // The next start does not show it.
    engine.Scenes().UnloadAll();
    engine.Scenes().LoadAdditive("MainScene");
    // The scenes are loaded anew but the engine and its preferences stay, so the stored 1 is what
    // keeps the notice closed.
    Frames(3);
    EXPECT_EQ(ScreenSystem::FindWindow(GameWindow::WindowId::DataUsage), nullptr);
}

// The window has to mirror the settings it finds when it opens and change them when a toggle is
// clicked. Values are set first so that what the toggles should show is known.
TEST_F(MainScreenTest, DebugWindowShowsAndSetsTheRendererSwitches)
{
    Boot();
    engine.Screen().msaaSamples = 4;
    engine.Screen().vsync = false;
    engine.Input().TapKey(Key::F5);
    Frames(2);
    auto* window = dynamic_cast<Window_Debug*>(ScreenSystem::FindWindow(GameWindow::WindowId::Debug));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->m_Toggle_MSAA->Value());
    // Opening must not write back: a toggle that reported its initial value as a change would turn
    // 4 samples into 2.
    EXPECT_EQ(engine.Screen().msaaSamples, 4);
    EXPECT_FALSE(window->m_Toggle_Vsync->Value());
    EXPECT_FALSE(window->m_Toggle_FPSCounter->Value());

    Click(window->m_Toggle_MSAA->Object());
    EXPECT_EQ(engine.Screen().msaaSamples, 0);
    Click(window->m_Toggle_MSAA->Object());
    // Off gives 0 and on gives 2. The 4 samples set before the window opened are not remembered,
    // so one round trip through the toggle changes the count.
    EXPECT_EQ(engine.Screen().msaaSamples, 2);
    Click(window->m_Toggle_Vsync->Object());
    EXPECT_TRUE(engine.Screen().vsync);
    Click(window->m_Toggle_FPSCounter->Object());
    EXPECT_EQ(FrameRateCounter::Instance()->GetMode(), FrameRateCounter::Mode::Normal);

    // The same key closes the window; the two frames let the object go before the lookup.
    engine.Input().TapKey(Key::F5);
    Frames(2);
    EXPECT_EQ(ScreenSystem::FindWindow(GameWindow::WindowId::Debug), nullptr);
}

// ---- level end ----

struct CircleCase
{
    // Each piece brings one star and the circle has ten slots, so the sum of the two decides the
    // case: 7 + 5 = 12 fills the circle once and leaves 2, while 0 + 4 = 4 never fills it.
    int stored, pieces;
    // In the rows used here this is the sum modulo ten, so a sum of exactly ten stores 0 and not
    // 10.
    int storedAfter;
    int rewards;       ///< "gallery_unlock" sounds
    // The opposite of a reward in every row: with a reward waiting, the button stays hidden until
    // the reward is collected.
    bool buttonAtOnce; ///< next-level button shown without collecting
    int filledAfter;   ///< slots full when the sequence ends
};
// GoogleTest finds this overload by its name and uses it to describe the parameter in a failure,
// instead of dumping the bytes of the struct.
void PrintTo(const CircleCase& c, std::ostream* os)
{
    *os << "stored " << c.stored << ", pieces " << c.pieces << " -> stored " << c.storedAfter << ", rewards "
        << c.rewards << (c.buttonAtOnce ? ", button at once" : "") << ", filled " << c.filledAfter;
}

class LevelEndTest : public UiStage, public ::testing::WithParamInterface<CircleCase>
{
};

// Runs the level-end sequence once per row in three stages: the circle before the first star
// lands, the state when the sequence has ended, and, where a reward waits, its collection.
TEST_P(LevelEndTest, StarsFlyIntoTheCircle)
{
    const CircleCase c = GetParam();
    records = {{"Level", c.pieces, 1}};
    Boot();
    Screen_Main* main = Main();
    // The stored stars are set after the start and before the level ends, so the sequence begins
    // with exactly this number.
    SaveGame::SetCurrentStars(c.stored);
    engine.Input().TapKey(Key::F3); // the level is finished
    ASSERT_TRUE(StepUntil([&] { return main->IsLevelEndRunning(); }, 60 * 10));

    // The circle shows the stored stars; the label reads the share of full slots until a star lands.
    Seconds(3.3f);
    EXPECT_EQ(main->m_LabelPercentage->Text(), Screen_Main::PercentageText(c.stored, 10));
    // One slot is a tenth of the circle, so the tolerance of 0.05 is half a slot: the value may
    // still be moving, but it cannot pass for a neighbouring count.
    EXPECT_NEAR(main->m_GalleryProgressCurrent, float(c.stored) / 10.0f, 0.05f);
    // The target stops at a full circle: 7 + 5 gives 1.0 and not 1.2, while 0 + 4 gives 0.4.
    const float target = c.stored + c.pieces < 10 ? float(c.stored + c.pieces) / 10.0f : 1.0f;
    EXPECT_FLOAT_EQ(main->m_GalleryProgressTarget, target);

    ASSERT_TRUE(StepUntil([&] { return !main->IsLevelEndRunning(); }, 60 * 10));
    Seconds(0.2f);
    EXPECT_EQ(SaveGame::GetCurrentStars(), c.storedAfter);
    // The default of -1 tells a missing entry from a stored zero, which matters for the row 5 + 5,
    // where 0 is the right result.
    EXPECT_EQ(engine.Preferences().GetInt("CurrentStars", -1), c.storedAfter);
    EXPECT_EQ(Audio().CountPlayed("gallery_unlock"), c.rewards);
    EXPECT_EQ(main->m_NextLevelButtonSingle->ActiveSelf(), c.buttonAtOnce);
    // Counts the slots themselves, because the stored number could be right while the circle still
    // shows the stars from before it was emptied.
    int filled = 0;
    for (const auto& slot : main->m_AllStarCircleButtons)
        filled += slot->IsFilled();
    EXPECT_EQ(filled, c.filledAfter);
    EXPECT_EQ(main->IsCollectRewardAllowed(), c.rewards > 0);
    // The label counts the stars shown (never "100%" beside a circle that starts again), and a
    // waiting reward says how to collect it.
    EXPECT_EQ(main->m_LabelPercentage->Text(), Screen_Main::PercentageText(c.filledAfter, 10));
    EXPECT_EQ(main->m_RewardPrompt->ActiveInHierarchy(), c.rewards > 0);

    if (c.rewards == 0) return;
    // Collecting: the button appears, the bar and circle go, and 25 coins arrive 2.9 s later.
    const int coins = SaveGame::GetCurrentCoins();
    Click(main->m_GalleryProgressBar->Object());
    EXPECT_FALSE(main->m_RewardPrompt->ActiveSelf());
    EXPECT_TRUE(main->m_NextLevelButtonSingle->ActiveSelf());
    EXPECT_FALSE(main->m_StarsBar->ActiveSelf());
    EXPECT_FALSE(main->m_StarsCircle->ActiveSelf());
    EXPECT_EQ(Audio().CountPlayed("coin_reward"), 1);
    // Stops just short of the 2.9 s, when nothing may have been paid yet. The wait after it allows
    // 30 more steps, which pins the payment to a narrow window on both sides.
    Seconds(2.8f);
    EXPECT_EQ(SaveGame::GetCurrentCoins(), coins);
    ASSERT_TRUE(StepUntil([&] { return SaveGame::GetCurrentCoins() != coins; }, 30));
    EXPECT_EQ(SaveGame::GetCurrentCoins(), coins + 25);
    // The coins have to reach the preferences as well as the running game; the label follows a
    // frame later.
    EXPECT_EQ(engine.Preferences().GetInt("Coins", -1), coins + 25);
    Frames(1);
    EXPECT_EQ(main->m_LabelCoins->Text(), std::to_string(coins + 25));
}

// The rows cover a circle that overflows, one that is filled exactly, one that stays open, and a
// level with more pieces than slots: 3 + 12 = 15 still gives one reward and leaves 5. The name
// function yields names such as Stored7Pieces5, since GoogleTest needs them unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(Circle, LevelEndTest,
                         ::testing::Values(CircleCase{7, 5, 2, 1, false,
                                                      2}, // slots 7, 8, 9, reward, then 0 and 1
                                           CircleCase{5, 5, 0, 1, false, 0}, // the last star fills it
                                           CircleCase{0, 4, 4, 0, true, 4},
                                           CircleCase{3, 12, 5, 1, false, 5}), // more pieces than slots
                         [](const ::testing::TestParamInfo<CircleCase>& testCase)
                         { return Cat("Stored", testCase.param.stored, "Pieces", testCase.param.pieces); });

TEST_F(MainScreenTest, TappingTheMeterBeforeAnyRewardOnlyLogs)
{
    Boot();
    Log::Capture log;
    const int coins = SaveGame::GetCurrentCoins();
    // The handler is called directly, with no sender, because the check is about its own guard and
    // not about whether the meter can be hit.
    Main()->OnQuestionmarkTapped(nullptr, true);
    EXPECT_TRUE(log.Contains("No yet feedback!"));
    // Longer than the 2.9 s a real reward takes to arrive, so a payment that was started by
    // mistake would have shown up by now.
    Seconds(3.5f);
    EXPECT_EQ(SaveGame::GetCurrentCoins(), coins);
    EXPECT_EQ(Audio().CountPlayed("coin_reward"), 0);
}

TEST_F(MainScreenTest, NextLevelButtonSavesAndLoadsTheNextLevel)
{
    records = {{"First", 3, 1}, {"Second", 2, 1}};
    Boot();
    engine.Input().TapKey(Key::F3);
    ASSERT_TRUE(StepUntil([this] { return Main()->m_NextLevelButtonSingle->ActiveInHierarchy(); }, 60 * 15));
    Click(*Main()->m_NextLevelButtonSingle);
    // Checked right after the click, before any wait for the new level: the progress is saved
    // first, so leaving during the load does not lose it.
    EXPECT_EQ(SaveGame::GetCurrentLevel(), 2);
    EXPECT_EQ(engine.Preferences().GetInt("CurrentLevel", -1), 2);
    ASSERT_TRUE(StepUntil([this] { return Main()->m_LabelCurrentLevel->Text() == "Level 2"; }, 60 * 3));
    // The completed state is shared by all levels through a static, so it has to be cleared when
    // the next one loads, or that level would count as finished from the start.
    EXPECT_FALSE(Level::HasLevelBeenCompleted());
}

// ---- popups, stars, fingers ----

TEST_F(MainScreenTest, PieceCompletedGivesTheNextStarOnly)
{
    Boot();
    Screen_Main* main = Main();
    // One call more than there are stars. The fourth piece still thumps on the board, but finds no
    // star left and makes no star sound: 4 thumps, 3 plings.
    for (int i = 0; i < 4; ++i)
        main->OnPieceCompleted(Vec3(0, 0, 0));
    int earned = 0;
    for (const auto& s : main->StarButtons())
        earned += s->IsEarned();
    EXPECT_EQ(earned, 3);
    EXPECT_EQ(Audio().CountPlayed("board_thump"), 4);
    EXPECT_EQ(Audio().CountPlayed("star_pling"), 3);
}

// The state of a slot changes at once, while its sprite follows a little later. Two calls in a row
// must not leave the sprite of the first one behind.
TEST_F(MainScreenTest, SlotStateFollowsTheLastCall)
{
    Boot();
    SceneObject* circle = Main()->m_StarsCircle.Get();
    // The circle is switched on by hand, so that its slots can run without a level end.
    circle->SetActive(true);
    StarCircleButton* slot = Main()->m_AllStarCircleButtons[0].Get();
    slot->UpdateState(true);
    // No frame passes between the two calls, so the change started by the first is still pending
    // when the second overrules it.
    slot->UpdateState(false);
    EXPECT_FALSE(slot->IsFilled());
    Seconds(0.15f);
    EXPECT_EQ(slot->m_StarSprite->SpriteName(), "star_empty");
    slot->UpdateState(true);
    Seconds(0.15f);
    EXPECT_EQ(slot->m_StarSprite->SpriteName(), "star_full");
}

// Each finger has to point at the real target, go away as soon as the player makes the move, and
// switch off its own setting so that it does not come back.
TEST_F(MainScreenTest, TutorialFingersLeaveWhenTheMoveIsDone)
{
    // Both settings are stored before Boot, in time for the start to read them.
    engine.Preferences().SetInt("Settings_ShowMoveShapeTutorial", 1);
    engine.Preferences().SetInt("Settings_ShowScrewButtonTutorial", 1);
    Boot();
    SceneObject* cam = ScreenSystem::GetUICameraObject();
    Seconds(1.6f); // the swipe finger comes 1.5 s after the level
    auto swipes = cam->GetComponentsInChildren<TutorialSwipeFinger>();
    ASSERT_EQ(swipes.size(), 1u);

    // It swipes from the active piece's button to that piece's outline on the board.
    const int piece = Level::GetActiveOutlinePieceIndex();
    SceneObject* button = nullptr;
    for (const auto& h : Main()->ShapeButtons())
        if (h && h->m_PieceIndex == piece) button = &h->Object();
    ASSERT_NE(button, nullptr);
    auto* swipe = UiTools::FindTween<TweenPosition>(swipes[0]->Object(), "Swipe");
    ASSERT_NE(swipe, nullptr);
    SceneObject* outline = nullptr;
    for (auto* o : Level::GetActiveOutlines())
        if (o && o->m_ParentPlank->m_PieceIndex == piece) outline = &o->Object();
    ASSERT_NE(outline, nullptr);
    const MeshFilter* filter = outline->GetComponentInChildren<MeshFilter>(true);
    // The middle of the mesh bounds is used and not the origin of the object, which need not lie
    // inside the visible outline.
    const Vec3 outlineMiddle = filter->GetTransform().TransformPoint(filter->mesh->GetBounds().center);
    const Vec3 outlineOnScreen = Camera::Main()->WorldToScreenPoint(outlineMiddle);
    // The button lives in the UI and the outline in the 3D scene, so both ends are compared in
    // screen coordinates. A point in the finger's own space goes to the world, from there into the
    // space of the UI root, and then through the UI camera to the screen.
    auto onScreen = [&](Vec3 local)
    {
        const Vec3 world = swipes[0]->GetTransform().TransformPoint(local);
        UiCamera* ui = UiCamera::For(swipes[0]->Object());
        return ui->UiToScreen(Vec2(ui->Root()->GetTransform().InverseTransformPoint(world)));
    };
    EXPECT_LT(glm::length(onScreen(Vec3(0)) - ScreenPoint(*button)), 2.0f) << "starts on the shape's button";
    // The tween's end is given in the finger's local space, like the zero vector for its start, so
    // the same conversion serves both.
    EXPECT_LT(glm::length(onScreen(swipe->to) - Vec2(outlineOnScreen)), 2.0f) << "ends on its outline";

    // Dragging the shape removes it; after the drop the tap finger points at the screw button.
    ASSERT_TRUE(DropActiveShape());
    EXPECT_TRUE(cam->GetComponentsInChildren<TutorialSwipeFinger>().empty());
    EXPECT_FALSE(GameSettings::m_ShowMoveShapeTutorial);
    auto taps = cam->GetComponentsInChildren<TutorialTapFinger>();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0]->GetTransform().LocalPosition(), Main()->ScrewTutorialFingerPosition());

    // Pressing before its first tap removes it on the next frame, and it is not offered again.
    PointerDown(ScreenPoint(*Main()->m_ScrewButtonBar) + Vec2(0, -40));
    Frames(1);
    EXPECT_TRUE(cam->GetComponentsInChildren<TutorialTapFinger>().empty());
    // The stored offer is withdrawn by the press itself, though the finger had not yet shown its
    // tap.
    EXPECT_FALSE(GameSettings::m_ShowScrewButtonTutorial);
    PointerUp();
}

TEST_F(MainScreenTest, TheSwipeFingerWaitsOutOfSightUnderAWindow)
{
    engine.Preferences().SetInt("Settings_ShowMoveShapeTutorial", 1);
    Boot();
    SceneObject* cam = ScreenSystem::GetUICameraObject();
    Seconds(1.6f);
    auto swipes = cam->GetComponentsInChildren<TutorialSwipeFinger>();
    ASSERT_EQ(swipes.size(), 1u);
    auto* swipe = UiTools::FindTween<TweenPosition>(swipes[0]->Object(), "Swipe");
    ASSERT_NE(swipe, nullptr);
    SceneObject& hand = swipe->Object();
    Seconds(0.5f); // in the middle of a swipe
    ASSERT_TRUE(hand.ActiveInHierarchy());
    // The swipe must have got somewhere before the window opens; otherwise the later check for a
    // restart would pass without one.
    ASSERT_GT(swipe->Factor(), 0.0f);

    ScreenSystem::ShowWindow(GameWindow::WindowId::Settings, true);
    Frames(2);
    EXPECT_FALSE(hand.ActiveInHierarchy()) << "hidden while the window is up";
    Seconds(1.0f);
    ScreenSystem::ShowWindow(GameWindow::WindowId::Settings, false);
    // Leaves the loop as soon as the window is gone, with 120 frames as the upper limit; the
    // assert after it tells the two apart.
    for (int i = 0; i < 120 && ScreenSystem::IsAnyWindowOpen(); ++i)
        Frames(1); // it closes with a short animation
    ASSERT_FALSE(ScreenSystem::IsAnyWindowOpen());
    Frames(1);
    EXPECT_TRUE(hand.ActiveInHierarchy());
    // A swipe that merely went on where it was hidden would have a larger factor. Near zero means
    // that it was started afresh when the hand came back.
    EXPECT_LT(swipe->Factor(), 0.05f) << "the swipe starts again from the shape's button";
    // The finger was hidden and shown again, not replaced, so there is still just one.
    EXPECT_EQ(cam->GetComponentsInChildren<TutorialSwipeFinger>().size(), 1u);
}

// The finger for the shop depends on the setting and on the coins together. The setting is on from
// the start, so the first half shows that it is not enough alone.
TEST_F(MainScreenTest, TheShopFingerNeedsSomethingToBuy)
{
    engine.Preferences().SetInt("Settings_ShowExtraUnlockTutorial", 1);
    Boot();
    Screen_Main* main = Main();
    SceneObject* cam = ScreenSystem::GetUICameraObject();
    Seconds(0.5f);
    EXPECT_FALSE(main->m_NewExtraTween->Object().ActiveSelf());
    EXPECT_TRUE(cam->GetComponentsInChildren<TutorialTapFinger>().empty());

    SaveGame::SetCurrentCoins(500);
    // Nothing tells the screen about the new coins; it has to notice them by itself within this
    // half second.
    Seconds(0.5f);
    EXPECT_TRUE(main->m_NewExtraTween->Object().ActiveSelf());
    auto taps = cam->GetComponentsInChildren<TutorialTapFinger>();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0]->GetTransform().LocalPosition(), Vec3(-363, 891, 0));
    Seconds(1.0f);
    EXPECT_EQ(cam->GetComponentsInChildren<TutorialTapFinger>().size(), 1u); // once per screen

    // The shop button removes it; the shop points at its own unlock button instead.
    main->OpenScrewWindow();
    Frames(1);
    EXPECT_TRUE(ScreenSystem::IsAnyWindowOpen());
    // Counts by position rather than by number of fingers, so that the finger inside the shop is
    // told from the one that pointed at the shop button.
    int atShop = 0;
    for (auto* f : cam->GetComponentsInChildren<TutorialTapFinger>())
        atShop += f->m_FingerPosition == Vec3(0, 77, 0);
    EXPECT_EQ(atShop, 1);
    // Closing the shop takes every tap finger away.
    ScreenSystem::ShowWindow(GameWindow::WindowId::ScrewSelection, false);
    // The closing window needs a moment before its finger is gone with it.
    Frames(2);
    EXPECT_TRUE(cam->GetComponentsInChildren<TutorialTapFinger>().empty());
}
