// The screen system on a bare UI tree: screens and windows by template, notch rules, the
// orientation broadcast, the loading overlay, the shake and the praise popups.
#include "game/UI/ScreenSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/CameraShake.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRoot.h"
#include "game/GameTestSupport.h"
#include "game/Services/SystemRegistry.h"
#include "game/UI/GameScreen.h"
#include "game/UI/LoadingOverlay.h"
#include "game/UI/MainScene.h"
#include "game/UI/Popups.h"
#include "game/UI/Screen_Main.h"

#include <gtest/gtest.h>

#include <set>

using namespace Tollendal::Joinwright::UI;
using WindowId = GameWindow::WindowId;

namespace
{
/// Counts the orientation broadcasts it receives.
class OrientationProbe : public Component
{
public:
    int calls = 0;
    void OnOrientationChanged() { ++calls; }
    // Lists the handler for the broadcast. The table is a function static, so it is built on first
    // use and shared by all probes.
    JW_MESSAGE_TABLE()
    {
        static const MessageTable table({JW_HANDLER(OrientationProbe, OnOrientationChanged)});
        return table;
    }
};

class ScreenSystemTest : public GameTesting::GameTest
{
protected:
    EngineTesting::RecordingEngine engine;
    ScreenSystem* screens = nullptr;
    SceneObject* camera = nullptr;

    // Builds the smallest tree the screen system can run on and stops before the first frame. A
    // test can therefore still change templates or fields before the system opens its first
    // screen.
    void SetUp() override
    {
        // A fixed seed makes the random choice of praise words the same in every run.
        Random::Seed(11);
        Templates::Clear();
        engine.Scenes().Register("UiTest", [](Scene&) {});
        engine.Scenes().LoadAdditive("UiTest");
        RegisterUiTemplates(); // the popups and the loading overlay
        // A bare stand-in for the settings window: the slots are what is tested here.
        Templates::Register("UserInterface/Windows/Window_Settings",
                            [](SceneObject& root)
                            {
                                // The depth is a marker that the window test reads back through
                                // GetPanelDepth.
                                root.AddComponent<UiPanel>()->SetDepth(100);
                                root.AddComponent<GameWindow>()->m_WindowId = WindowId::Settings;
                            });
        Templates::Register("UserInterface/Screens/Screen_Main", [](SceneObject& root)
                            { root.AddComponent<GameScreen>()->m_ScreenId = ScreenSystem::ScreenId::Main; });
        SceneObject* ui = SceneObject::Create("UI");
        SceneObject* root = SceneObject::Create("UI Root", ui);
        root->AddComponent<UiRoot>();
        camera = SceneObject::Create("UI Camera", root);
        auto* cam = camera->AddComponent<UiCamera>();
        screens = root->AddComponent<ScreenSystem>();
        // The root and the camera are handed over by hand after the component is added, but before
        // any frame runs that would need them.
        screens->m_UIRoot = Handle<SceneObject>(root);
        screens->m_UICamera = cam;
    }
    // The template registry is static, so what a test registered or removed has to be cleared. The
    // scenes go first, while the templates still exist.
    void TearDown() override
    {
        engine.Scenes().UnloadAll();
        Templates::Clear();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(1.0f / 60.0f);
    }
};
} // namespace

TEST_F(ScreenSystemTest, StartUpOpensTheMainScreenWithInputOff)
{
    EXPECT_EQ(ScreenSystem::GetCurrentScreenID(), ScreenSystem::ScreenId::None);
    // The system is already registered before the first frame; it is the screen that takes a frame
    // to appear.
    EXPECT_EQ(SystemRegistry::GetSystem<IScreenSystem>(), static_cast<IScreenSystem*>(screens));
    Frames(2);
    EXPECT_EQ(ScreenSystem::GetCurrentScreenID(), ScreenSystem::ScreenId::Main);
    EXPECT_FALSE(ScreenSystem::m_UserInputEnabled);
    EXPECT_FALSE(ScreenSystem::GetUICamera()->IsInputEnabled());
    EXPECT_EQ(engine.Screen().targetFrameRate, 60);
    EXPECT_FALSE(engine.Screen().vsync);

    // Asking for the screen already shown warns and replaces it with a fresh one.
    GameScreen* first = ScreenSystem::GetCurrentScreen();
    Log::Capture log;
    ScreenSystem::OpenNewScreen(ScreenSystem::ScreenId::Main, 0);
    Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "Trying to switch from screen 'Main' to screen 'Main'! Probably by mistake."),
              1);
    ASSERT_NE(ScreenSystem::GetCurrentScreen(), nullptr);
    // The old pointer is compared but not followed, since its screen is gone by now. The count
    // below makes sure that the old screen did not stay beside the new one.
    EXPECT_NE(ScreenSystem::GetCurrentScreen(), first);
    EXPECT_EQ(camera->GetComponentsInChildren<GameScreen>().size(), 1u);
}

TEST_F(ScreenSystemTest, ASecondScreenSystemLeaves)
{
    Handle<SceneObject> other(SceneObject::Create("Second UI"));
    other->AddComponent<ScreenSystem>();
    Frames(2);
    // The whole object goes and not just the component: the handle turns false. The first system
    // stays the instance, and no second screen was opened.
    EXPECT_FALSE(other);
    EXPECT_EQ(ScreenSystem::Instance(), screens);
    EXPECT_EQ(camera->GetComponentsInChildren<GameScreen>().size(), 1u);
}

TEST_F(ScreenSystemTest, AMissingScreenTemplateIsReported)
{
    // Done before the first frame, so the very first attempt to open a screen fails.
    Templates::Unregister("UserInterface/Screens/Screen_Main");
    Log::Capture log;
    Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not instantiate screen prefab for screen Main"), 1);
    EXPECT_EQ(ScreenSystem::GetCurrentScreenID(), ScreenSystem::ScreenId::None);

    // A template that exists but builds no GameScreen is a separate failure with its own message;
    // it too must leave no current screen.
    Templates::Register("UserInterface/Screens/Screen_Main", [](SceneObject&) {});
    ScreenSystem::OpenNewScreen(ScreenSystem::ScreenId::Main, 0);
    Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "Instantiated screen prefab does not have a game screen component attached"),
              1);
    EXPECT_EQ(ScreenSystem::GetCurrentScreen(), nullptr);
}

// A slot holds at most one window: showing it twice gives one, and after closing it can be filled
// again.
TEST_F(ScreenSystemTest, WindowsBySlot)
{
    Frames(1);
    ScreenSystem::ShowWindow(WindowId::Settings, true);
    ScreenSystem::ShowWindow(WindowId::Settings, true);
    EXPECT_EQ(camera->GetComponentsInChildren<GameWindow>().size(), 1u);
    EXPECT_TRUE(ScreenSystem::IsAnyWindowOpen());
    GameWindow* first = ScreenSystem::FindWindow(WindowId::Settings);
    EXPECT_EQ(first->GetPanelDepth(), 100);

    ScreenSystem::ShowWindow(WindowId::Settings, false);
    Frames(1);
    EXPECT_FALSE(ScreenSystem::IsAnyWindowOpen());
    ScreenSystem::ShowWindow(WindowId::Settings, true);
    EXPECT_NE(ScreenSystem::FindWindow(WindowId::Settings), nullptr);
    ScreenSystem::ShowWindow(WindowId::Settings, false);
    Frames(1);

    // Reserved ids and a window whose template is missing open nothing; the missing one is named.
    Log::Capture log;
    // Id 1 is the settings window and comes last, as its template is removed when its turn comes.
    // The others are the reserved ids.
    for (int id : {0, 5, 8, 9, 1})
    {
        if (id == 1) Templates::Unregister("UserInterface/Windows/Window_Settings");
        ScreenSystem::ShowWindow(WindowId(id), true);
        ScreenSystem::ShowWindow(WindowId(id), false);
    }
    EXPECT_FALSE(ScreenSystem::IsAnyWindowOpen());
    EXPECT_TRUE(camera->GetComponentsInChildren<GameWindow>().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "No object template at 'UserInterface/Windows/Window_Settings'"),
              1);
    // The text is cut off before the window's name, so it matches a complaint about any window. A
    // count of 1 means that the reserved ids stopped before the lookup of a template.
    EXPECT_EQ(log.Count(LogLevel::Warning, "No object template at 'UserInterface/Windows/"), 1);
}

TEST_F(ScreenSystemTest, NotchAndHeader)
{
    ScreenState& s = engine.Screen();
    // The header hangs from the top edge of the safe area and the bottom bars stand on its bottom
    // edge, in the UI root's units: 1920 tall from 9:16 on, taller on narrower screens (1080 across).
    const struct
    {
        int width, height;
        // The lower edge is measured from the bottom, so a cut at the top shows as y + height
        // falling short of the screen height: 2436 - 2340 = 96. The width of 1125 on a screen of
        // 1400 plays no part; the first row still has no notch.
        Rect safe;
        ScreenSystem::ENotchPosition notch;
        // Pixels are scaled to UI units. On 432 x 936 the root is 936 * 1080 / 432 = 2340 tall, so
        // its edges lie at 1170 and -1170; one pixel is 2.5 units, and the cut of 50 pixels lowers
        // the header by 125.
        float header, bottom;
    } cases[] = {
        {1400, 2436, {0, 0, 1125, 2436}, ScreenSystem::ENotchPosition::NoNotch, 960, -960},
        {1400, 2436, {0, 0, 1125, 2340}, ScreenSystem::ENotchPosition::Top, 960 - 1920.0f * 96 / 2436, -960},
        {1400,
         2436,
         {0, 60, 1125, 2376},
         ScreenSystem::ENotchPosition::Bottom,
         960,
         -960 + 1920.0f * 60 / 2436},
        // Cut at both ends: reported as a bottom notch, and the header still clears the top cut.
        {1400,
         2436,
         {0, 60, 1125, 2280},
         ScreenSystem::ENotchPosition::Bottom,
         960 - 1920.0f * 96 / 2436,
         -960 + 1920.0f * 60 / 2436},
        // 9:19.5 and 9:21 phones: the UI is 1080 across, so taller than 1920 units.
        {432, 936, {0, 0, 432, 936}, ScreenSystem::ENotchPosition::NoNotch, 1170, -1170},
        {432, 936, {0, 0, 432, 886}, ScreenSystem::ENotchPosition::Top, 1170 - 125, -1170},
        {1080, 2520, {0, 0, 1080, 2520}, ScreenSystem::ENotchPosition::NoNotch, 1260, -1260},
        // 3:4 tablet and a landscape phone: 1920 units tall.
        {1536, 2048, {0, 0, 1536, 2048}, ScreenSystem::ENotchPosition::NoNotch, 960, -960},
        {960, 540, {0, 20, 960, 520}, ScreenSystem::ENotchPosition::Bottom, 960, -960 + 1920.0f * 20 / 540},
    };
    for (const auto& c : cases)
    {
        // The values are written straight into the screen state and no frame is stepped: the notch
        // functions work them out at each call.
        s.width = c.width;
        s.height = c.height;
        s.safeArea = c.safe;
        SCOPED_TRACE(Cat(c.width, "x", c.height, " safe ", c.safe.y, "+", c.safe.height));
        EXPECT_EQ(ScreenSystem::GetNotchPosition(), c.notch);
        EXPECT_NEAR(ScreenSystem::HeaderY(), c.header, 0.01f);
        EXPECT_NEAR(ScreenSystem::BottomY(), c.bottom, 0.01f);
    }
    s.width = 1400;
    s.height = 2436;
    s.safeArea = {0, 0, 1125, 2340};
    // The second row again with its result as a plain number: 96 pixels are 75.67 units, and 960 -
    // 75.67 = 884.33. It does not share the formula with the table.
    EXPECT_NEAR(ScreenSystem::HeaderY(), 884.33f, 0.01f);
}

TEST_F(ScreenSystemTest, OrientationIsBroadcastFiveFramesLater)
{
    Frames(2);
    auto* probe = camera->AddComponent<OrientationProbe>();
    engine.Screen().width = 960;
    engine.Screen().height = 540;
    Frames(1); // seen in this frame
    // With the frame before that makes five steps, which is four after the change was seen, so
    // nothing may have been sent yet.
    Frames(4);
    EXPECT_EQ(probe->calls, 0);
    engine.Screen().width = 540;
    engine.Screen().height = 960;
    // The second change falls into the very frame in which the first is sent. It must start a wait
    // of its own and not get lost, hence two calls in the end.
    Frames(1); // the fifth frame after the first change; a second change is seen
    EXPECT_EQ(probe->calls, 1);
    Frames(5);
    EXPECT_EQ(probe->calls, 2);
}

TEST_F(ScreenSystemTest, LoadingOverlayFadesAndGoes)
{
    Frames(1);
    // Shown and hidden again before a frame has passed; no overlay may be left over from that.
    ScreenSystem::ShowLoadingScreen(true, false);
    ScreenSystem::ShowLoadingScreen(false, false);
    Frames(1);
    EXPECT_EQ(screens->m_LoadingOverlay.Get(), nullptr);

    ScreenSystem::ShowLoadingScreen(true, true);
    LoadingOverlay* overlay = screens->m_LoadingOverlay.Get();
    ASSERT_NE(overlay, nullptr);
    // The second argument asks for the overlay at once: it is opaque before any frame has run.
    EXPECT_FLOAT_EQ(overlay->m_Panel->GetAlpha(), 1.0f);
    ScreenSystem::ShowLoadingScreen(false, false);
    // Half a second brings the alpha to about 0.5, so the fade takes one second. With the next 31
    // frames it is 61 in all, just past the end, and the overlay has removed itself.
    Frames(30);
    EXPECT_NEAR(overlay->m_Panel->GetAlpha(), 0.5f, 0.02f);
    Frames(31);
    EXPECT_EQ(screens->m_LoadingOverlay.Get(), nullptr);
}

TEST_F(ScreenSystemTest, ShakeThumpsWobblesAndShakesTheCamera)
{
    SceneObject* gameCamera = SceneObject::Create("GameCamera");
    auto* shake = gameCamera->AddComponent<CameraShake>();
    screens->m_CameraShake = shake;
    Frames(1);
    ScreenSystem::ShakeScreen(0.25f);
    // The delay of 0.25 s is 15 frames. After 10 the thump must still be out, after 16 it must
    // have come, together with one vibration and one camera shake.
    Frames(10);
    auto& audio = dynamic_cast<RecordingAudio&>(engine.Audio());
    EXPECT_EQ(audio.CountPlayed("plankdrop_1"), 0);
    Frames(6);
    EXPECT_EQ(audio.CountPlayed("plankdrop_1"), 1);
    EXPECT_EQ(dynamic_cast<RecordingHaptics&>(engine.Haptics()).CountOp("pattern"), 1);
    EXPECT_EQ(shake->ActiveShakes(), 1);

    engine.Input().TapKey(Key::F6);
    // The key starts a shake as well, and its thump comes within two frames.
    Frames(2);
    EXPECT_EQ(audio.CountPlayed("plankdrop_1"), 2);
}

TEST_F(ScreenSystemTest, PraiseNeverRepeatsAndRatingsShowTheirWord)
{
    Frames(1);
    // No valid index is -1, so the first word passes the comparison.
    int last = -1;
    std::set<int> seen;
    // All 200 popups are made without a frame between them, so none can expire and they are still
    // there for the count below. Two in a row must differ, and in the end all eight words have
    // turned up.
    for (int i = 0; i < 200; ++i)
    {
        ScreenSystem::SpawnTextPopUp(Vec3(0));
        const int now = screens->LastPopUpText();
        EXPECT_NE(now, last);
        last = now;
        seen.insert(now);
    }
    EXPECT_EQ(seen.size(), 8u);

    // Two rating popups are independent and each removes itself.
    Screen_Main::m_ScrewPrecision = Tollendal::Joinwright::Gameplay::Screw::PERFECT;
    // The word comes from the static rating set just before; the call itself takes just a
    // position.
    screens->ShowPrecisionPopup(Vec3(0, -1.4f, 1.5f));
    screens->ShowPrecisionPopup(Vec3(0, -1.4f, 1.5f));
    // The 200 praise popups and the two ratings: a second rating does not replace the first.
    EXPECT_EQ(camera->GetComponentsInChildren<TextPopUp>().size(), 202u);
    // One and a half seconds, enough for every popup to have removed itself.
    Frames(90);
    EXPECT_TRUE(camera->GetComponentsInChildren<TextPopUp>().empty());
}

TEST_F(ScreenSystemTest, HighlightMarkup)
{
    // The exact string is pinned, as the label's markup depends on the nesting: the colour is
    // closed before the outer tag.
    EXPECT_EQ(ScreenSystem::HighlightText("word"), "[c][003FFF]word[-][/c]");
}
