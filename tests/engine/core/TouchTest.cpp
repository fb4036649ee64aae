/*
 * Drives mouse and touch input through whole engine frames and checks the finger list that
 * results. Input is fed in between calls to Step(), and the list is read after each one. The mouse
 * takes finger id 0 and a touch with id n becomes finger n + 1, so the two cannot collide.
 * Listeners hear of a new finger before component updates run, and one may remove another during
 * dispatch.
 */
#include "engine/core/Touch.h"
#include "engine/EngineTestSupport.h"

using namespace EngineTesting;

class TouchTest : public EngineTest
{
};

TEST_F(TouchTest, MouseLeftButtonIsFingerZeroUntilTheFrameAfterRelease)
{
    InputState& in = engine.Input();
    in.MovePointer({100, 200});
    in.PressMouse(0);
    Step();
    // The reference is kept across the later steps, so Fingers() has to hand out the same
    // container each frame.
    const auto& fingers = engine.Touch().Fingers();
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_EQ(fingers[0].id, 0);
    EXPECT_TRUE(fingers[0].down);
    EXPECT_EQ(fingers[0].startScreenPosition, Vec2(100, 200));

    in.MovePointer({150, 260});
    Step();
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_FALSE(fingers[0].down);
    EXPECT_EQ(fingers[0].screenPosition, Vec2(150, 260));
    // The last position is the previous frame's, while the start position stays where the press
    // began.
    EXPECT_EQ(fingers[0].lastScreenPosition, Vec2(100, 200));
    EXPECT_EQ(fingers[0].startScreenPosition, Vec2(100, 200));

    in.ReleaseMouse(0);
    Step();
    // A released finger stays listed for one frame with up set; the next step drops it.
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_TRUE(fingers[0].up);
    Step();
    EXPECT_TRUE(fingers.empty());
}

TEST_F(TouchTest, FingerDownListenersHearNewFingersBeforeAnyUpdate)
{
    struct Watcher : Component
    {
        Journal* journal = nullptr;
        void Update() override { journal->push_back("Update"); }
    };
    auto* w = SceneObject::Create("watcher")->AddComponent<Watcher>();
    w->journal = &journal;
    Step(); // Start has run; the journal now shows one frame's order
    journal.clear();

    std::vector<int> heard;
    const int first = engine.Touch().AddFingerDownListener(
        [&](const Finger& f)
        {
            heard.push_back(f.id);
            journal.push_back("down");
        });
    engine.Touch().SetOverUiQuery([](Vec2 p) { return p.y < 50; });
    engine.Touch().FingerDown(0, {10, 20}); // touch id 0 is finger 1; 0 is the mouse
    engine.Touch().FingerDown(3, {10, 400});
    Step();
    EXPECT_EQ(heard, (std::vector<int>{1, 4}));
    EXPECT_EQ(journal, (Journal{"down", "down", "Update"}));
    EXPECT_TRUE(engine.Touch().Fingers()[0].startedOverUi);
    EXPECT_FALSE(engine.Touch().Fingers()[1].startedOverUi);

    // A held finger is not announced again; a removed listener hears nothing.
    heard.clear();
    Step();
    EXPECT_TRUE(heard.empty());
    engine.Touch().RemoveFingerDownListener(first);
    engine.Touch().FingerUp(0, {12, 22});
    // This new touch would have been announced, so the silence comes from the removal.
    engine.Touch().FingerDown(5, {1, 1});
    Step();
    EXPECT_TRUE(heard.empty());
}

TEST_F(TouchTest, ListenerRemovedByAnotherDuringDispatchIsNotCalled)
{
    int secondCalls = 0;
    int second = 0;
    // Captures second by reference because its id is assigned only after this listener is
    // registered.
    engine.Touch().AddFingerDownListener([&](const Finger&)
                                         { engine.Touch().RemoveFingerDownListener(second); });
    second = engine.Touch().AddFingerDownListener([&](const Finger&) { ++secondCalls; });
    engine.Touch().FingerDown(0, {1, 1});
    Step();
    EXPECT_EQ(secondCalls, 0);
}
