#pragma once
// Runs frame routines: keeps the waiting ones in queues keyed by what they wait for, so a frame
// costs in proportion to the routines it resumes, not to those still waiting.
#include "engine/scene/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

class RoutineScheduler
{
public:
    ~RoutineScheduler();
    RoutineRef Start(Component* owner, Routine routine);
    /// Ends one routine (it is not resumed again; its frame is freed at the end of the frame).
    void Stop(const std::shared_ptr<RoutineState>& state);

    /// The clocks of the frame that has just begun (Engine::Step calls it before any component runs),
    /// so that waits started anywhere in the frame count from this frame's time.
    void BeginFrame(double gameTime, double realTime, uint64_t frame);
    /// Resumes the routines due this frame.
    void ResumeDue(double gameTime, double realTime, uint64_t frame);
    /// Frees the frames of routines that ended.
    void Collect();
    /// Ends and frees everything (engine shutdown).
    void Clear();

    size_t WaitingCount() const;
    /// How long every waiting routine will stay asleep, in real seconds from the clocks of the
    /// last frame: 0 when one waits for the next frame or a condition (checked every frame);
    /// `limit` when none wakes sooner. Game-time waits are stretched by `timeScale` (none wake
    /// while it is 0). Drops the ended routines at the front of the timer queues.
    double QuietFor(double timeScale, double limit);

    // Used by the awaiters
    static RoutineScheduler& Current();
    static std::shared_ptr<RoutineState> Running();
    void WaitFrame(std::shared_ptr<RoutineState> s);
    void WaitGame(std::shared_ptr<RoutineState> s, double seconds);
    void WaitReal(std::shared_ptr<RoutineState> s, double seconds);
    void WaitCondition(std::shared_ptr<RoutineState> s, std::function<bool()> cond);
    void Resume(const std::shared_ptr<RoutineState>& s);
    std::shared_ptr<RoutineState> Adopt(Component* owner, std::coroutine_handle<Routine::promise_type> h);

private:
    struct Timer
    {
        double wake;
        uint64_t seq;
        uint64_t minFrame;
        std::shared_ptr<RoutineState> state;
        bool operator>(const Timer& o) const { return wake != o.wake ? wake > o.wake : seq > o.seq; }
    };
    using TimerQueue = std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>>;
    void Finish(const std::shared_ptr<RoutineState>& s);
    void DrainTimers(TimerQueue& q, double now, uint64_t frame);

    struct FrameWait
    {
        std::shared_ptr<RoutineState> state;
        uint64_t queuedIn; ///< frame in which the wait began; resumed in a later frame only
    };
    struct ConditionWait
    {
        std::shared_ptr<RoutineState> state;
        std::function<bool()> condition;
        uint64_t queuedIn;
    };
    std::vector<FrameWait> m_nextFrame;
    TimerQueue m_game, m_real;
    std::vector<ConditionWait> m_conditions;
    std::vector<std::shared_ptr<RoutineState>> m_dead;
    uint64_t m_seq = 0;
    uint64_t m_frame = 0;
    double m_gameNow = 0, m_realNow = 0;
};
