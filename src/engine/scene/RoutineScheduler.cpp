/*
 * Steps coroutines on behalf of components. A routine runs up to a co_await, where the awaiter
 * files its shared state in a queue (next frame, game time, real time, condition) or in the
 * waiters of another routine. BeginFrame sets the clocks that new waits count from, and ResumeDue
 * later hands due states to Resume, which enters the coroutine body. Ended or stopped routines
 * reach Finish, which releases their waiters and parks them in m_dead until Collect destroys the
 * frames.
 */
#include "engine/scene/RoutineScheduler.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

namespace
{
// The routine whose body is executing now, null outside any; Resume saves and restores it.
std::shared_ptr<RoutineState> g_running;
}

// ---- Routine (the coroutine return object) ----

Routine& Routine::operator=(Routine&& o) noexcept
{
    if (this != &o)
    {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = {};
    }
    return *this;
}

Routine::~Routine()
{
    if (m_handle) m_handle.destroy();
}

// Only marks the state as done. The coroutine stays suspended here, and Resume calls Finish once
// control returns to it.
void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept
{
    if (h.promise().state) h.promise().state->done = true;
}

void Routine::promise_type::unhandled_exception()
{
    Log::Error("A frame routine threw an exception; the routine ends");
    if (state) state->done = true;
}

Routine::SubAwaiter Routine::operator co_await() &&
{
    return SubAwaiter{Release(), nullptr};
}

// Runs the child's first step inside the parent's co_await. A child that ends without waiting
// gives true, and the parent goes on in the same frame without suspending. The child shares the
// parent's owner.
bool Routine::SubAwaiter::await_ready()
{
    if (!child) return true;
    auto parent = RoutineScheduler::Running();
    Component* owner = parent ? parent->owner : nullptr;
    childState = RoutineScheduler::Current().Adopt(owner, child);
    child = {};
    // Linked before the first step, so stopping the parent from inside the child stops both.
    if (parent) parent->subroutine = childState;
    RoutineScheduler::Current().Resume(childState);
    // A parent stopped meanwhile (its owner destroyed by the child) suspends here for good.
    if (parent && parent->cancelled) return false;
    return childState->done || childState->cancelled;
}

void Routine::SubAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h)
{
    auto* self = h.promise().state;
    if (self && !self->cancelled) childState->waiters.push_back(self->self.lock());
}

// Waits for a routine started elsewhere. It is not linked as a sub-routine, so stopping the waiter
// leaves the target running.
void RoutineRef::await_suspend(std::coroutine_handle<Routine::promise_type> h) const
{
    auto target = m_state.lock();
    auto* self = h.promise().state;
    if (target && self && !self->cancelled) target->waiters.push_back(self->self.lock());
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const
{
    if (auto* s = h.promise().state) RoutineScheduler::Current().WaitFrame(s->self.lock());
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const
{
    if (auto* s = h.promise().state) RoutineScheduler::Current().WaitGame(s->self.lock(), seconds);
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const
{
    if (auto* s = h.promise().state) RoutineScheduler::Current().WaitReal(s->self.lock(), seconds);
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) const
{
    if (auto* s = h.promise().state) RoutineScheduler::Current().WaitCondition(s->self.lock(), condition);
}

// ---- Scheduler ----

RoutineScheduler::~RoutineScheduler()
{
    Clear();
}

RoutineScheduler& RoutineScheduler::Current()
{
    return Engine::Get().Routines();
}
std::shared_ptr<RoutineState> RoutineScheduler::Running()
{
    return g_running;
}

// The promise keeps a raw pointer to the state. Awaiters turn it into a shared one through self,
// which is weak so that the state does not keep itself alive.
std::shared_ptr<RoutineState> RoutineScheduler::Adopt(Component* owner,
                                                      std::coroutine_handle<Routine::promise_type> h)
{
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->owner = owner;
    s->self = s;
    h.promise().state = s.get();
    if (owner) owner->m_routines.push_back(s);
    return s;
}

RoutineRef RoutineScheduler::Start(Component* owner, Routine routine)
{
    if (!routine.Valid()) return {};
    auto s = Adopt(owner, routine.Release());
    Resume(s);
    return RoutineRef(s);
}

// The running check matters because resuming a coroutine that is not suspended is undefined
// behaviour. Calls nest: when A awaits B, g_running goes A, B, A.
void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s)
{
    if (!s || s->done || s->cancelled || s->running) return;
    if (s->owner && !s->owner->IsAlive())
    {
        Stop(s);
        return;
    }
    auto previous = g_running;
    g_running = s;
    s->running = true;
    s->handle.resume();
    s->running = false;
    g_running = previous;
    if (s->done || s->cancelled) Finish(s);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& s)
{
    m_dead.push_back(s);
    // The owner forgets the routine where it ends: a component that never starts another one (or
    // whose routines loop for ever through sub-routines) keeps no list of finished ones.
    if (Component* owner = s->owner)
    {
        auto& list = owner->m_routines;
        if (auto it = std::find(list.begin(), list.end(), s); it != list.end()) list.erase(it);
    }
    // Moved out first, as resumed waiters run other code. Ends can chain in one frame: a child
    // finishes, its parent resumes and ends, then the parent's waiters follow.
    auto waiters = std::move(s->waiters);
    s->waiters.clear();
    for (auto& w : waiters)
    {
        if (s->cancelled)
            WaitFrame(w); // a cancelled routine releases its waiters in the next frame, outside any walk
        else
            Resume(w);
    }
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s)
{
    if (!s || s->done || s->cancelled) return;
    // Set before the sub-routine is stopped, whose Finish queues this routine as a waiter; Resume
    // then ignores it as cancelled.
    s->cancelled = true;
    // A routine waiting for its sub-routine stops it too: the sub-routine is part of its body.
    if (auto sub = s->subroutine.lock()) Stop(sub);
    if (!s->running) Finish(s);
    // A running routine (one that stopped itself) is finished by Resume when it suspends.
}

void RoutineScheduler::BeginFrame(double gameTime, double realTime, uint64_t frame)
{
    m_gameNow = gameTime;
    m_realNow = realTime;
    m_frame = frame;
}

void RoutineScheduler::WaitFrame(std::shared_ptr<RoutineState> s)
{
    if (s) m_nextFrame.push_back({std::move(s), m_frame});
}

// At game time 10 in frame 7, a wait of 0.5 wakes at 10.5 and not before frame 8. A wait of 0 is
// held back by the frame bound alone. The sequence number keeps equal wake times in filing order.
void RoutineScheduler::WaitGame(std::shared_ptr<RoutineState> s, double seconds)
{
    if (s) m_game.push({m_gameNow + seconds, ++m_seq, m_frame + 1, std::move(s)});
}

void RoutineScheduler::WaitReal(std::shared_ptr<RoutineState> s, double seconds)
{
    if (s) m_real.push({m_realNow + seconds, ++m_seq, m_frame + 1, std::move(s)});
}

void RoutineScheduler::WaitCondition(std::shared_ptr<RoutineState> s, std::function<bool()> cond)
{
    if (s) m_conditions.push_back({std::move(s), std::move(cond), m_frame});
}

void RoutineScheduler::DrainTimers(TimerQueue& q, double now, uint64_t frame)
{
    // Pushed back only after the loop; a due timer put back at once would return to the top
    // without end.
    std::vector<Timer> early;
    while (!q.empty() && q.top().wake <= now)
    {
        Timer t = q.top();
        q.pop();
        if (t.state->cancelled || t.state->done) continue;
        if (t.minFrame > frame)
        {
            early.push_back(std::move(t)); // scheduled this very frame: at least one frame passes
            continue;
        }
        Resume(t.state);
    }
    for (auto& t : early)
        q.push(std::move(t));
}

// Serves next-frame waits, then game timers, real timers and conditions. The frame number is
// stored first, so a wait begun by a routine resumed here is stamped with this frame and not
// served in it.
void RoutineScheduler::ResumeDue(double gameTime, double realTime, uint64_t frame)
{
    m_frame = frame;
    m_gameNow = gameTime;
    m_realNow = realTime;
    if (!m_nextFrame.empty())
    {
        // Waits begun in this frame (a routine started from Update) belong to the next one.
        auto batch = std::move(m_nextFrame);
        m_nextFrame.clear();
        for (auto& w : batch)
        {
            if (w.queuedIn >= frame)
                m_nextFrame.push_back(std::move(w));
            else
                Resume(w.state);
        }
    }
    DrainTimers(m_game, gameTime, frame);
    DrainTimers(m_real, realTime, frame);
    if (!m_conditions.empty())
    {
        auto batch = std::move(m_conditions);
        m_conditions.clear();
        for (auto& w : batch)
        {
            if (w.state->cancelled || w.state->done) continue;
            // A wait filed in this frame is kept without calling its condition; an empty condition
            // counts as met.
            if (w.queuedIn < frame && (!w.condition || w.condition()))
                Resume(w.state);
            else
                m_conditions.push_back(std::move(w));
        }
    }
}

void RoutineScheduler::Collect()
{
    if (m_dead.empty()) return;
    // Destroying a frame runs the destructors of its locals; routines ended by those go into the
    // fresh list for the next Collect.
    auto dead = std::move(m_dead);
    m_dead.clear();
    for (auto& s : dead)
    {
        if (s->handle)
        {
            auto h = s->handle;
            // Cleared first, so a state listed twice is destroyed once.
            s->handle = {};
            h.destroy();
        }
    }
}

void RoutineScheduler::Clear()
{
    // Everything still suspended: the queues, and (recursively) whoever waits for those.
    std::vector<std::shared_ptr<RoutineState>> all;
    for (auto& w : m_nextFrame)
        all.push_back(w.state);
    while (!m_game.empty())
    {
        all.push_back(m_game.top().state);
        m_game.pop();
    }
    while (!m_real.empty())
    {
        all.push_back(m_real.top().state);
        m_real.pop();
    }
    for (auto& w : m_conditions)
        all.push_back(w.state);
    m_nextFrame.clear();
    m_conditions.clear();
    // Indexed because the list grows during the walk. If A waits for B and B for a timer, the
    // queue yields B, and B's waiters yield A.
    for (size_t i = 0; i < all.size(); ++i)
    {
        auto waiters = std::move(all[i]->waiters);
        all[i]->waiters.clear();
        for (auto& w : waiters)
            all.push_back(std::move(w));
    }
    for (auto& s : all)
    {
        // Marked directly rather than through Stop, so no waiter is queued or resumed here.
        if (!s->done && !s->cancelled) s->cancelled = true;
        m_dead.push_back(s);
    }
    Collect();
}

double RoutineScheduler::QuietFor(double timeScale, double limit)
{
    if (!m_nextFrame.empty() || !m_conditions.empty()) return 0;
    for (TimerQueue* q : {&m_real, &m_game})
        while (!q->empty() && (q->top().state->cancelled || q->top().state->done))
            q->pop();
    double quiet = limit;
    if (!m_real.empty()) quiet = std::min(quiet, m_real.top().wake - m_realNow);
    // With 3 game seconds left and a time scale of 0.5, the wait lasts 6 real seconds. A scale of
    // 0 must skip the division.
    if (!m_game.empty() && timeScale > 0)
        quiet = std::min(quiet, (m_game.top().wake - m_gameNow) / timeScale);
    return std::max(0.0, quiet);
}

// Includes stopped routines not yet dropped from a queue, but not routines that wait for another
// routine.
size_t RoutineScheduler::WaitingCount() const
{
    return m_nextFrame.size() + m_game.size() + m_real.size() + m_conditions.size();
}
