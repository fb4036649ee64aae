/*
 * Checks the order of the phases inside one engine frame, how fixed steps and the scaled and real
 * clocks advance, and when additive scenes load and unload. For the order, two components on one
 * object write a word into a shared journal from each phase, and the test compares the whole list
 * after a Step. Their journal pointers must be set between AddComponent and the first Step,
 * because the phases use them unchecked. The other tests drive frames with chosen lengths and
 * compare counts, clock values or scene lookups.
 */
#include "engine/EngineTestSupport.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"

using namespace EngineTesting;

namespace
{
/// Notes every phase of the frame it takes part in.
class PhaseRecorder : public Component
{
public:
    JW_MESSAGE_TABLE();
    Journal* journal = nullptr;
    void Start() override
    {
        journal->push_back("Start");
        StartRoutine(Resumed());
        Invoke("Scheduled", 0.01f);
    }
    void FixedUpdate() override { journal->push_back("FixedUpdate"); }
    void Update() override { journal->push_back("Update"); }
    void LateUpdate() override { journal->push_back("LateUpdate"); }
    void OnDestroy() override { journal->push_back("OnDestroy"); }
    void Scheduled() { journal->push_back("Invoke"); }
    // A coroutine: it suspends at the co_await, so its entry is written in a later frame than the
    // Start that launched it.
    Routine Resumed()
    {
        co_await NextFrame{};
        journal->push_back("Routine");
    }
};

// Lists Scheduled as a handler for the Invoke by name in Start. The table is static, so it is
// built once and shared by all instances.
const MessageTable& PhaseRecorder::Messages() const
{
    static const MessageTable table({JW_HANDLER(PhaseRecorder, Scheduled)});
    return table;
}

class Fader : public TweenAlpha
{
public:
    Journal* journal = nullptr;

protected:
    void OnSample(float, bool) override { journal->push_back("Tween"); }
};

class EngineFrameTest : public EngineTest
{
};
} // namespace

TEST_F(EngineFrameTest, OneFrameRunsItsPhasesInOrder)
{
    SceneObject* o = SceneObject::Create("o");
    auto* p = o->AddComponent<PhaseRecorder>();
    p->journal = &journal;
    auto* f = o->AddComponent<Fader>();
    f->journal = &journal;
    // Long enough for the tween to be still running, and so still sampling, in the second frame.
    f->duration = 100;
    Step(); // Start; the routine waits for the next frame and the call for its due time
    // Drops Start and whatever else the first frame wrote, leaving just the second frame to
    // compare.
    journal.clear();
    // Destruction waits for the end of the frame: the object still goes through every phase of the
    // next Step, and OnDestroy comes last.
    SceneObject::Destroy(o);
    Step(1, 0.02f);
    EXPECT_EQ(journal,
              (Journal{"FixedUpdate", "Update", "Routine", "Invoke", "LateUpdate", "Tween", "OnDestroy"}));
}

TEST_F(EngineFrameTest, FixedStepsFollowGameTime)
{
    struct Fixed : Component
    {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto* f = SceneObject::Create("o")->AddComponent<Fixed>();
    Step(1, 0.1f); // Start happens first; then five fixed steps of 0.02 s
    EXPECT_EQ(f->steps, 5);
    Time::SetTimeScale(0.5f);
    // At half speed 0.08 s is 0.04 s of game time, which is two more fixed steps: 5 + 2 = 7. At
    // scale 0 no game time passes and the count stays.
    Step(1, 0.08f);
    EXPECT_EQ(f->steps, 7);
    Time::SetTimeScale(0);
    Step(3, 0.1f);
    EXPECT_EQ(f->steps, 7);
}

TEST_F(EngineFrameTest, ClocksAdvanceScaledAndReal)
{
    Time::SetTimeScale(0.5f);
    Step(4);
    // Step's default frame is 0.125 s, so four frames make 0.5 s of real time and, at half speed,
    // 0.25 s of game time.
    EXPECT_DOUBLE_EQ(Time::GameTime(), 0.25);
    EXPECT_DOUBLE_EQ(Time::RealTime(), 0.5);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0625f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.125f);
    EXPECT_EQ(Time::FrameCount(), 4u);
    // A negative scale is clamped to 0.
    Time::SetTimeScale(-3);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    engine.Step(-1.0f); // a clock never runs backwards
    EXPECT_DOUBLE_EQ(Time::RealTime(), 0.5);
}

TEST_F(EngineFrameTest, ScenesLoadAdditivelyAndUnloadDestroyingTheirObjects)
{
    int loadedNotices = 0;
    engine.Scenes().Register("Game", [](Scene&) { SceneObject::Create("board"); });
    engine.Scenes().AddLoadedListener([&](Scene& s) { loadedNotices += s.Name() == "Game"; });
    std::string loadedName;
    engine.Scenes().LoadAdditiveAsync("Game", [&](Scene& s) { loadedName = s.Name(); });
    EXPECT_EQ(engine.Scenes().Get("Game"), nullptr) << "loads at the start of the next frame";
    Step();
    Scene* game = engine.Scenes().Get("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(loadedName, "Game");
    EXPECT_EQ(loadedNotices, 1);
    // The handle turns false once its object is destroyed, so it can be tested after Unload, when
    // a raw pointer would dangle.
    Handle<SceneObject> board(game->FindRoot("board"));
    ASSERT_TRUE(board);
    engine.Scenes().Unload("Game");
    EXPECT_FALSE(board);
    EXPECT_EQ(engine.Scenes().Get("Game"), nullptr);

    Log::Capture log;
    EXPECT_EQ(engine.Scenes().LoadAdditive("Nowhere"), nullptr);
    engine.Scenes().Unload("Nowhere");
    EXPECT_EQ(log.Count(LogLevel::Error, "Nowhere"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Nowhere"), 1);
}
