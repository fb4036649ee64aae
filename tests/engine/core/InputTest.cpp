/*
 * Checks that key, mouse and scroll events are collected between frames and become visible when
 * the next frame begins. The first test drives an InputState by hand through a table of frames,
 * applying events, calling BeginFrame and then asking for down, held and up. The second goes
 * through the engine, with a component noting what its Update sees.
 */
#include "engine/core/Input.h"
#include "engine/EngineTestSupport.h"

using namespace EngineTesting;

namespace
{
// One row of the table. Its expectations hold for both the Space key and mouse button 1, which get
// the same events.
struct KeyFrame
{
    const char* events; ///< 'p' press, 'r' release before the frame
    bool down, held, up;
};
} // namespace

TEST(InputTest, KeyDownHeldAndUpFollowTheFrames)
{
    InputState in;
    const KeyFrame frames[] = {
        {"", false, false, false}, {"p", true, true, false},
        {"", false, true, false},  {"r", false, false, true},
        {"", false, false, false}, {"pr", true, false, true}, // a tap inside one frame still reads as down
        {"p", true, true, false},  {"p", false, true, false}, // a repeated press is not a new down
    };
    int n = 0;
    for (const KeyFrame& f : frames)
    {
        // Events are applied in order, so "pr" presses and releases before the frame: down and up
        // both read true while held is already false.
        for (const char* e = f.events; *e; ++e)
        {
            if (*e == 'p') in.PressKey(Key::Space), in.PressMouse(1);
            if (*e == 'r') in.ReleaseKey(Key::Space), in.ReleaseMouse(1);
        }
        // Must come after the events and before the queries, since it turns what was collected
        // into this frame's state.
        in.BeginFrame();
        SCOPED_TRACE(testing::Message() << "frame " << n++ << " events '" << f.events << "'");
        EXPECT_EQ(in.GetKeyDown(Key::Space), f.down);
        EXPECT_EQ(in.GetKey(Key::Space), f.held);
        EXPECT_EQ(in.GetKeyUp(Key::Space), f.up);
        EXPECT_EQ(in.GetMouseButtonDown(1), f.down);
        EXPECT_EQ(in.GetMouseButton(1), f.held);
        EXPECT_EQ(in.GetMouseButtonUp(1), f.up);
        EXPECT_FALSE(in.GetKey(Key::A));
    }
    EXPECT_FALSE(in.GetMouseButton(7));
}

class InputFrameTest : public EngineTest
{
};

TEST_F(InputFrameTest, EventsBetweenFramesAreSeenByTheNextFrameOnly)
{
    struct Reader : Component
    {
        std::vector<bool> downs;
        void Update() override { downs.push_back(Input::GetKeyDown(Key::F3)); }
    };
    auto* r = SceneObject::Create("reader")->AddComponent<Reader>();
    Step();
    engine.Input().TapKey(Key::F3);
    EXPECT_FALSE(Input::GetKeyDown(Key::F3)); // queued, not yet this frame's state
    Step(2);
    // One entry per Update: false before the tap, true in the frame after it, then false again.
    EXPECT_EQ(r->downs, (std::vector<bool>{false, true, false}));
    engine.Input().Scroll(2.5f);
    Step();
    EXPECT_FLOAT_EQ(engine.Input().ScrollDelta(), 2.5f);
    Step();
    EXPECT_FLOAT_EQ(engine.Input().ScrollDelta(), 0.0f);
}
