/*
 * Drives touches through a UiCamera and checks how buttons, toggles and draggable items answer
 * them. The UiInputTest fixture adds a button whose press, release and click callbacks write to
 * one journal, so a single comparison checks both which callbacks ran and in what order. The other
 * tests build their own widgets on the plain UiTest fixture. Positions are in UI units around a
 * centre of (0, 0), and Press, Move and Release convert them to screen pixels, send one finger
 * event and run a Step. The last test goes from a world point through a game camera to a widget
 * position.
 */
#include "engine/ui/UiTestSupport.h"
#include "engine/ui/UiTools.h"

#include <gtest/gtest.h>

#include <algorithm>

using UiTesting::UiTest;

namespace
{
// Turns the drag callbacks into strings so that their order and arguments can be compared in one
// go. The pointer positions are dropped; the move deltas are kept, and a null surface is written
// as "none".
struct DragRecorder : Component
{
    std::vector<std::string> calls;
    void OnDragDropStart(Vec2) { calls.push_back("start"); }
    void OnDragDropMove(Vec2, Vec2 delta) { calls.push_back(Cat("move ", delta.x, ",", delta.y)); }
    void OnDragDropEnd(Vec2, SceneObject* surface)
    {
        calls.push_back(Cat("end ", surface ? surface->Name() : "none"));
    }
};
} // namespace

class UiInputTest : public UiTest
{
protected:
    void SetUp() override
    {
        // Must run first: Make parents the button to the camera object that the base SetUp
        // creates.
        UiTest::SetUp();
        button = Make<UiSprite>("Button", {0, 0}, {200, 100});
        button->SetSprite("button");
        auto* b = button->Object().AddComponent<UiButton>();
        b->onClick.Add([this] { journal.push_back("click"); });
        // The press handler sits on a separate listener component, so the journal shows how its
        // calls interleave with the button's own onClick.
        UiEventListener::Get(button->Object())->onPress = [this](SceneObject* sender, bool down)
        { journal.push_back(Cat(sender->Name(), down ? " down" : " up")); };
    }
    UiSprite* button = nullptr;
};

TEST_F(UiInputTest, PressHandlerGetsTrueThenFalseAndClickFollowsARelease)
{
    Press({10, 10});
    EXPECT_EQ(journal, (EngineTesting::Journal{"Button down"}));
    EXPECT_TRUE(button->Object().GetComponent<UiButton>()->IsPressed());
    Release({10, 10});
    EXPECT_EQ(journal, (EngineTesting::Journal{"Button down", "Button up", "click"}));

    // Released elsewhere: the release still reaches the button, the click does not.
    journal.clear();
    Press({10, 10});
    // The button is 200 by 100 around the origin, so (400, 600) is well outside it when the finger
    // lifts.
    Move({400, 600});
    Release({400, 600});
    EXPECT_EQ(journal, (EngineTesting::Journal{"Button down", "Button up"}));

    // An unusable button takes the press but never clicks.
    journal.clear();
    button->Object().GetComponent<UiButton>()->SetUsable(false);
    Tap({0, 0});
    EXPECT_EQ(journal, (EngineTesting::Journal{"Button down", "Button up"}));
}

TEST_F(UiInputTest, SwitchingInputOffBlocksEveryTouchAndReleasesAHeldPress)
{
    camera->SetInputEnabled(false);
    Tap({0, 0});
    EXPECT_TRUE(journal.empty());

    camera->SetInputEnabled(true);
    Press({0, 0});
    // The "up" has to come from this call itself, because the journal is compared before another
    // Step runs.
    camera->SetInputEnabled(false); // e.g. a screen switch starts while the player holds the button
    EXPECT_EQ(journal, (EngineTesting::Journal{"Button down", "Button up"}));
    // The finger still lifts later, but the press has already ended, so the journal stays at two
    // entries.
    Release({0, 0});
    EXPECT_EQ(journal.size(), 2u) << "no click after the switch";
}

TEST_F(UiInputTest, BlockersAndCollidersDecideWhoTakesTheTouch)
{
    SceneObject* overlay = SceneObject::Create("Overlay", cameraObject);
    // The depth puts this panel above the button, and the blocker covers the same spot, so the two
    // compete for the touch at (0, 0).
    overlay->AddComponent<UiPanel>()->depth = 10;
    auto* blocker = Make<UiWidget>("Blocker", {0, 0}, {1080, 1920}, overlay);
    blocker->Object().AddComponent<UiTouchBlocker>();
    EXPECT_EQ(camera->HitTest(Screen({0, 0})), &blocker->Object());
    Tap({0, 0});
    EXPECT_TRUE(journal.empty()) << "the blocker above the button takes the touch";

    blocker->Object().SetActive(false);
    Tap({0, 0});
    // With the blocker inactive the tap reaches the button again: down, up and click make three
    // entries.
    EXPECT_EQ(journal.size(), 3u);

    // A switched-off collider lets touches through to what is below (here: nothing).
    journal.clear();
    button->Object().AddComponent<UiCollider>()->SetEnabled(false);
    Tap({0, 0});
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(engine.Touch().IsOverUi(Screen({0, 0})));
    button->Object().GetComponent<UiCollider>()->SetEnabled(true);
    EXPECT_TRUE(engine.Touch().IsOverUi(Screen({0, 0})));
    EXPECT_FALSE(engine.Touch().IsOverUi(Screen({300, 0}))) << "beside the 200-unit-wide button";
}

TEST_F(UiTest, ToggleGroupKeepsExactlyOneOn)
{
    std::vector<UiToggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i)
    {
        // The centres are 300 units apart and the boxes 200 units high, so they do not overlap and
        // a tap at y = 300 can hit Lang1 alone.
        auto* w = Make<UiSprite>(Cat("Lang", i), {0, 300.0f * float(i)}, {200, 200});
        w->SetSprite("checkbox");
        auto* t = w->Object().AddComponent<UiToggle>();
        t->group = 7;
        t->startsActive = i == 0;
        t->onChange.Add(
            [&changes] {
                // The callback takes no arguments, so it learns from Current() which toggle
                // changed. One shared list then shows the order across the whole group.
                changes.push_back(
                    Cat(UiToggle::Current()->Object().Name(), "=", UiToggle::Current()->Value()));
            });
        toggles.push_back(t);
    }
    // The starting state is checked after a Step, once the new toggles have had a frame to apply
    // startsActive.
    Step();
    EXPECT_EQ(UiToggle::ActiveInGroup(7), toggles[0]);
    EXPECT_TRUE(changes.empty()) << "starting active is silent";
    Tap({0, 300});
    EXPECT_EQ(changes, (std::vector<std::string>{"Lang0=0", "Lang1=1"})) << "the old one goes off first";
    EXPECT_EQ(UiToggle::ActiveInGroup(7), toggles[1]);
    changes.clear();
    Tap({0, 300});
    EXPECT_TRUE(changes.empty()) << "clicking the one that is on keeps it on";
    // Setting a toggle from code obeys the group just as a tap does: Lang1 goes off when Lang2
    // goes on.
    toggles[2]->Set(true);
    EXPECT_FALSE(toggles[1]->Value());
    EXPECT_EQ(std::count_if(toggles.begin(), toggles.end(), [](UiToggle* t) { return t->Value(); }), 1);

    // A toggle outside any group switches both ways; Set without notify stays silent.
    auto* single = Make<UiSprite>("Mute", {400, 0}, {100, 100})->Object().AddComponent<UiToggle>();
    int notified = 0;
    single->onChange.Add([&] { ++notified; });
    Tap({400, 0});
    Tap({400, 0});
    // The two taps switched it on and off, giving two notifications. This silent Set turns it on
    // again, so the count stays at 2 while the value is true.
    single->Set(true, false);
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(single->Value());
}

TEST_F(UiTest, DragItemMovesRunsItsHandlersInOrderAndReturnsOnRelease)
{
    SceneObject* bar = SceneObject::Create("Bar", cameraObject);
    auto* grid = bar->AddComponent<UiGrid>();
    grid->cellWidth = 200;
    std::vector<UiDragDropItem*> items;
    for (int i = 0; i < 3; ++i)
    {
        auto* w = Make<UiSprite>(Cat("Shape", i), {0, 0}, {180, 180}, bar);
        w->SetSprite("button");
        items.push_back(w->Object().AddComponent<UiDragDropItem>());
    }
    // Three cells of 200 units are centred on the bar, which puts the items at x = -200, 0 and
    // 200. The middle item therefore lies under the presses at (0, 0).
    grid->Reposition();
    EXPECT_EQ(items[1]->GetTransform().LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(items[0]->GetTransform().LocalPosition(), Vec3(-200, 0, 0));

    // Centred at (0, 700) and 1000 by 600 in size, the board contains the release point (40, 700),
    // so it is the surface that the end callback reports.
    auto* board = Make<UiWidget>("Board", {0, 700}, {1000, 600});
    board->Object().AddComponent<UiEventListener>();
    auto* recorder = items[1]->Object().AddComponent<DragRecorder>();
    items[1]->Bind(recorder);

    Press({0, 0});
    Move({0, 100}); // 50 pixels: a drag
    EXPECT_TRUE(items[1]->IsDragging());
    EXPECT_NEAR(items[1]->GetTransform().LocalPosition().y, 100, 1e-3f) << "follows the pointer";
    // Deltas are in pixels, at two UI units to the pixel here: going from (0, 100) to (40, 700) is
    // 40 by 600 units, reported as 20 by 300.
    Move({40, 700});
    Release({40, 700});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"start", "move 0,50", "move 20,300", "end Board"}));
    EXPECT_FALSE(items[1]->IsDragging());
    EXPECT_EQ(items[1]->GetTransform().LocalPosition(), Vec3(0, 0, 0)) << "back in its cell";

    // Released over nothing; the handler may destroy the item, and the bar closes the gap.
    recorder->calls.clear();
    // This press finds the item only because the first release put it back in its cell at the
    // origin.
    Press({0, 0});
    Move({0, -300});
    Release({0, -300});
    EXPECT_EQ(recorder->calls.back(), "end none");
    UiTools::DestroyWidget(&items[1]->Object());
    // Two items are left, centred at x = -100 and 100, so the last one moves from 200 to 100. This
    // is checked before the Step, so the grid must close the gap during DestroyWidget; the child
    // count is read after it.
    EXPECT_EQ(items[2]->GetTransform().LocalPosition(), Vec3(100, 0, 0));
    Step();
    EXPECT_EQ(bar->ChildCount(), 2);
}

TEST_F(UiTest, ElementIsPlacedOverAWorldPositionThroughTheGameCamera)
{
    SceneObject* camObject = SceneObject::Create("GameCamera");
    auto* game = camObject->AddComponent<Camera>();
    auto* popup = Make<UiWidget>("Popup", {0, 0}, {100, 100});
    ASSERT_TRUE(UiTools::PlaceOverWorld(popup->Object(), {0, 0, 10}, game));
    EXPECT_NEAR(glm::length(popup->GetTransform().Position()), 0, 1e-3f) << "straight ahead is the centre";

    const Vec3 world{1.5f, -0.75f, 6};
    ASSERT_TRUE(UiTools::PlaceOverWorld(popup->Object(), world, game));
    // Both cameras must agree in pixels: the game camera projects the world point, the UI camera
    // projects the popup's new position, and the two results may differ by at most a hundredth of
    // a pixel.
    const Vec3 screen = game->WorldToScreenPoint(world);
    const Vec2 shown = camera->UiToScreen(Vec2(popup->GetTransform().Position()));
    EXPECT_NEAR(shown.x, screen.x, 1e-2f);
    EXPECT_NEAR(shown.y, screen.y, 1e-2f);
    // The world point's depth of 6 must not carry over: the popup stays in the UI plane.
    EXPECT_EQ(popup->GetTransform().Position().z, 0);
}
