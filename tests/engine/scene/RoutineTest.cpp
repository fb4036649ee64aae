/*
 * Checks coroutines that components own and that the engine resumes in a phase of its own after
 * the updates. StartRoutine runs a routine up to its first wait; later steps come from Step, and a
 * RoutineRef tells whether the routine still runs. Host supplies routines for the kinds of wait
 * and notes each step with its frame, so the journal shows both order and timing. The tests also
 * cover how routines end: by finishing, by StopRoutine, or with the destruction or deactivation of
 * their object.
 */
#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"

using namespace EngineTesting;

namespace
{
/// Owner of the routines under test; notes each step with the frame it ran in.
class Host : public Component
{
public:
    Journal* journal = nullptr;
    std::function<void(Host&)> onUpdate;
    void Update() override
    {
        // The check is needed because calling an empty std::function throws.
        if (onUpdate) onUpdate(*this);
    }
    void Note(const std::string& what) { journal->push_back(Cat(what, "@", Time::FrameCount())); }

    Routine Frames(int n)
    {
        Note("begin");
        for (int i = 0; i < n; ++i)
        {
            co_await NextFrame{};
            Note("tick");
        }
        Note("end");
    }
    Routine GameWait(float seconds)
    {
        co_await WaitSeconds{seconds};
        Note("woke");
    }
    Routine RealWait(float seconds)
    {
        co_await WaitRealSeconds{seconds};
        Note("woke");
    }
    Routine Parent()
    {
        Note("parent");
        co_await Frames(2);
        Note("parent after child");
    }
    // The reference is taken by value, so the coroutine frame holds its own copy for as long as
    // the wait lasts.
    Routine WaitFor(RoutineRef ref)
    {
        co_await ref;
        Note("released");
    }
    Routine KillOwner()
    {
        Note("kill");
        // The owner dies while its own routine is running. Control still goes on to the next
        // co_await, and the suspension there is the one it must not come back from.
        SceneObject::DestroyImmediate(&Object());
        co_await NextFrame{};
        Note("after death"); // must never run
    }
    Routine ParentOfKiller()
    {
        co_await KillOwner();
        Note("parent after death"); // must never run
    }
    // Takes two frames: one for the wait here and one for the tick in Frames(1), whose end also
    // ends the level.
    Routine OneLevel()
    {
        co_await NextFrame{};
        co_await Frames(1);
    }
    /// A component that plays level after level in one routine that never ends.
    Routine EndlessLevels(int* levels)
    {
        for (;;)
        {
            co_await OneLevel();
            ++*levels;
        }
    }
    Routine Forever()
    {
        for (;;)
        {
            Note("tick");
            co_await NextFrame{};
        }
    }
};

Routine WaitUntilNever()
{
    co_await WaitUntil{[] { return false; }};
}

class RoutineTest : public EngineTest
{
protected:
    Host* MakeHost(SceneObject* parent = nullptr)
    {
        Host* h = SceneObject::Create("host", parent)->AddComponent<Host>();
        h->journal = &journal;
        return h;
    }
};
} // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutineAndNextFrameWaitsOneFrame)
{
    Host* h = MakeHost();
    Step();
    RoutineRef r = h->StartRoutine(h->Frames(2));
    EXPECT_EQ(journal, (Journal{"begin@1"}));
    EXPECT_TRUE(r.IsRunning());
    Step(3);
    EXPECT_EQ(journal, (Journal{"begin@1", "tick@2", "tick@3", "end@3"}));
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutineTest, RoutineStartedInUpdateResumesInTheNextFramesRoutinePhase)
{
    Host* h = MakeHost();
    h->onUpdate = [](Host& self)
    {
        self.Note("update");
        // The routine phase follows the updates of the same frame, yet a wait begun here in frame
        // 2 is not met by that frame's phase: the tick comes in frame 3, after update@3.
        if (Time::FrameCount() == 2) self.StartRoutine(self.Frames(1));
    };
    Step(3);
    EXPECT_EQ(journal, (Journal{"update@1", "update@2", "begin@2", "update@3", "tick@3", "end@3"}));
}

TEST_F(RoutineTest, TimeWaitsCountGameOrRealSecondsFromTheFrameTheyBegin)
{
    struct Case
    {
        const char* name;
        bool real;
        float seconds, timeScale;
        int startFrame; // 0: before the first frame, else from Update of that frame
        int wakeFrame;  // frames are 0.125 s of real time
    };
    // 0.5 s at 0.125 s a frame is 4 frames; at half speed it is 8 for game time but still 4 for
    // real time. From Update of frame 1, 0.25 s ends in frame 3. A wait of zero begun in frame 2
    // ends in frame 3, not in the routine phase of frame 2. At time scale 0 game time stands
    // still, and -1 marks that no wake is expected.
    const Case cases[] = {
        {"game", false, 0.5f, 1.0f, 0, 4},
        {"game at half speed", false, 0.5f, 0.5f, 0, 8},
        {"real at half speed", true, 0.5f, 0.5f, 0, 4},
        {"game from Update", false, 0.25f, 1.0f, 1, 3},
        {"zero from Update waits a frame", false, 0.0f, 1.0f, 2, 3},
        {"real zero from Update waits a frame", true, 0.0f, 1.0f, 2, 3},
        {"game paused", false, 0.1f, 0.0f, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine local; // fresh clocks per case
        Journal j;
        Host* h = SceneObject::Create("host")->AddComponent<Host>();
        h->journal = &j;
        Time::SetTimeScale(c.timeScale);
        auto start = [c](Host& self)
        { self.StartRoutine(c.real ? self.RealWait(c.seconds) : self.GameWait(c.seconds)); };
        if (c.startFrame == 0)
            start(*h);
        else
            h->onUpdate = [&](Host& self)
            {
                if (Time::FrameCount() == uint64_t(c.startFrame)) start(self);
            };
        // Twelve frames reach past the latest expected wake, frame 8, so a late or second wake
        // would show too. The onUpdate lambda refers to locals of this iteration, which last
        // through these steps.
        for (int i = 0; i < 12; ++i)
            local.Step(kFrame);
        if (c.wakeFrame < 0)
            EXPECT_TRUE(j.empty());
        else
            EXPECT_EQ(j, (Journal{Cat("woke@", c.wakeFrame)}));
    }
}

TEST_F(RoutineTest, WaitsForSubRoutineAndForRoutineRef)
{
    Host* h = MakeHost();
    Host* other = MakeHost();
    Step();
    h->StartRoutine(h->Parent());
    Step(3);
    // The child ends in frame 3 and its parent goes on in that same frame; no frame is lost
    // between them.
    EXPECT_EQ(journal, (Journal{"parent@1", "begin@1", "tick@2", "tick@3", "end@3", "parent after child@3"}));

    journal.clear();
    RoutineRef target = other->StartRoutine(other->Frames(1));
    // The waiter belongs to another object than the routine it waits for, and is released in the
    // frame in which that routine ends.
    h->StartRoutine(h->WaitFor(target));
    Step();
    EXPECT_EQ(journal, (Journal{"begin@4", "tick@5", "end@5", "released@5"}));

    // A finished routine releases at once; a stopped one releases its waiters in the next frame.
    journal.clear();
    h->StartRoutine(h->WaitFor(target));
    EXPECT_EQ(journal, (Journal{"released@5"}));
    journal.clear();
    RoutineRef endless = other->StartRoutine(other->Forever());
    h->StartRoutine(h->WaitFor(endless));
    other->StopRoutine(endless);
    Step();
    EXPECT_EQ(journal, (Journal{"tick@5", "released@6"}));
}

TEST_F(RoutineTest, StoppingARoutineStopsTheSubRoutineItWaitsFor)
{
    Host* h = MakeHost();
    Step();
    RoutineRef parent = h->StartRoutine(h->Parent());
    Step();
    // If the child outlived its parent here, the journal would go on with tick@3 and end@3.
    h->StopRoutine(parent);
    Step(3);
    EXPECT_EQ(journal, (Journal{"parent@1", "begin@1", "tick@2"}));
}

TEST_F(RoutineTest, RoutinesEndWhenTheirObjectIsDestroyedOrDeactivated)
{
    enum class How
    {
        DestroyNow,
        DestroyEndOfFrame,
        Deactivate,
        DeactivateParent
    };
    for (How how : {How::DestroyNow, How::DestroyEndOfFrame, How::Deactivate, How::DeactivateParent})
    {
        SCOPED_TRACE(int(how));
        journal.clear();
        SceneObject* parent = SceneObject::Create("parent");
        Host* h = MakeHost(parent);
        RoutineRef r = h->StartRoutine(h->Forever());
        // One second is eight frames, and a pass steps at most seven, so "woke" is not due in any
        // case. That this wait has ended is read from timed.IsRunning().
        RoutineRef timed = h->StartRoutine(h->GameWait(1.0f));
        Step();
        const size_t before = journal.size();
        switch (how)
        {
        case How::DestroyNow:
            SceneObject::DestroyImmediate(&h->Object());
            break;
        case How::DestroyEndOfFrame:
            SceneObject::Destroy(&h->Object());
            break;
        case How::Deactivate:
            h->Object().SetActive(false);
            break;
        case How::DeactivateParent:
            parent->SetActive(false);
            break;
        }
        // The end-of-frame destruction lets the routine run once more this frame.
        const size_t extra = how == How::DestroyEndOfFrame ? 1 : 0;
        Step(4);
        EXPECT_EQ(journal.size(), before + extra);
        EXPECT_FALSE(r.IsRunning());
        EXPECT_FALSE(timed.IsRunning());
        // h may be touched again in the two deactivation cases, where its object still exists.
        // Both flags are set below so that the same lines serve either case.
        if (how == How::Deactivate || how == How::DeactivateParent)
        {
            // Reactivating does not bring them back.
            parent->SetActive(true);
            h->Object().SetActive(true);
            Step(2);
            EXPECT_EQ(journal.size(), before);
        }
        SceneObject::DestroyImmediate(parent);
    }
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnerIsNeverResumed)
{
    Host* h = MakeHost();
    Step();
    h->StartRoutine(h->KillOwner());
    Step(3);
    EXPECT_EQ(journal, (Journal{"kill@1"}));

    // The same from inside a sub-routine: neither the child nor its parent goes on.
    journal.clear();
    h = MakeHost();
    h->StartRoutine(h->ParentOfKiller());
    Step(3);
    EXPECT_EQ(journal, (Journal{"kill@4"}));
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefusedWithAnError)
{
    Host* h = MakeHost();
    h->Object().SetActive(false);
    Log::Capture log;
    RoutineRef r = h->StartRoutine(h->Frames(1));
    // The refusal comes before the first step, so "begin" is missing from the journal, and the
    // returned reference can still be asked.
    EXPECT_FALSE(r.IsRunning());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "inactive"), 1);
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameAfterItBegan)
{
    Host* h = MakeHost();
    bool open = false;
    int checks = 0;
    struct Gate
    {
        // Parameters are copied into the coroutine frame, while the captures of a coroutine lambda
        // would stay behind in the lambda object. The pointers still lead to the test's locals,
        // which must be alive at each check.
        static Routine Run(Host* host, bool* flag, int* count)
        {
            co_await WaitUntil{[flag, count]
                               {
                                   ++*count;
                                   return *flag;
                               }};
            host->Note("through");
        }
    };
    h->StartRoutine(Gate::Run(h, &open, &checks));
    EXPECT_EQ(checks, 1); // checked once when it begins
    Step(2);
    EXPECT_EQ(checks, 3);
    open = true;
    Step();
    EXPECT_EQ(journal, (Journal{"through@3"}));
}

TEST_F(RoutineTest, FinishedSubRoutinesAreForgottenWhereTheyEnd)
{
    Host* h = MakeHost();
    int levels = 0;
    h->StartRoutine(h->EndlessLevels(&levels));
    size_t most = 0;
    // A level takes two frames, so this steps about 2000 of them. A finished OneLevel or Frames
    // that stayed on the list would soon push the count past 3.
    while (levels < 1000)
    {
        Step();
        most = std::max(most, h->RunningRoutineCount());
        journal.clear();
    }
    EXPECT_LE(most, 3u) << "the loop, a level and its sub-routine at most";
    EXPECT_LE(engine.Routines().WaitingCount(), 1u);
}

TEST_F(RoutineTest, QuietSecondsForeseesTheNextWakeOfAWaitingRoutine)
{
    // What the main loop may sleep through after a frame: until the first timed wake, never past
    // a routine that looks at every frame.
    struct Case
    {
        const char* what;
        std::function<Routine(Host&)> start;
        float timeScale;
        double quiet;
    };
    // Answers are in real seconds with 0.5 as the limit: 0.125 s of game time at half speed is
    // 0.25 s. At speed 0 a game wait has no wake to foresee, so the limit stands, as it does for
    // the 9 s wait. The lambdas are not coroutines themselves; they return one made by Host, so no
    // capture has to outlive the call.
    const Case cases[] = {
        {"nothing waits", nullptr, 1, 0.5},
        {"a game-time wait", [](Host& h) { return h.GameWait(0.25f); }, 1, 0.25},
        {"a game-time wait at half speed", [](Host& h) { return h.GameWait(0.125f); }, 0.5f, 0.25},
        {"a game-time wait while time stands", [](Host& h) { return h.GameWait(0.125f); }, 0, 0.5},
        {"a real-time wait", [](Host& h) { return h.RealWait(0.375f); }, 0.5f, 0.375},
        {"a wait longer than the limit", [](Host& h) { return h.RealWait(9); }, 1, 0.5},
        {"the next frame", [](Host& h) { return h.Frames(3); }, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Host* h = MakeHost();
        Step(); // past its first frame
        engine.Time().timeScale = c.timeScale;
        if (c.start) h->StartRoutine(c.start(*h));
        EXPECT_DOUBLE_EQ(engine.QuietSeconds(0.5), c.quiet);
        // Ends the routine with its object, so that the next row is measured alone.
        SceneObject::DestroyImmediate(&h->Object());
        engine.Time().timeScale = 1;
        Step();
    }
    Host* h = MakeHost();
    Step();
    h->StartRoutine(h->RealWait(0.375f));
    Step(1, 0.125f);
    EXPECT_DOUBLE_EQ(engine.QuietSeconds(0.5), 0.25) << "counted from the last frame";
    h->StartRoutine(WaitUntilNever());
    EXPECT_DOUBLE_EQ(engine.QuietSeconds(0.5), 0) << "a condition is looked at every frame";
}
