#pragma once
// Frame routines: C++20 coroutines owned by a component.
//
//   Routine Plank::_DropInPlank() {
//       co_await WaitSeconds{0.25f};   // game time
//       co_await NextFrame{};          // exactly one frame
//       co_await _SpawnScrews();       // runs a sub-routine to its end
//   }
//   StartRoutine(_DropInPlank());
//
// Contract, frame by frame: StartRoutine runs the first step inside the call. A routine waiting for
// the next frame resumes in the next frame's routine phase (after every per-frame call). A time wait
// resumes in the routine phase of the first later frame whose clock has reached the wake time. A
// routine ends when its owner is destroyed or its object deactivated; it is never resumed after that.
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

class Component;
struct RoutineState;

class Routine
{
public:
    struct promise_type
    {
        RoutineState* state = nullptr;
        Routine get_return_object()
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter
        {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    /// Gives up ownership of the coroutine frame (StartRoutine takes it).
    Handle Release()
    {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }
    bool Valid() const { return bool(m_handle); }

    /// `co_await SubRoutine()` inside a routine: starts it under the same owner and waits for its end.
    struct SubAwaiter;
    SubAwaiter operator co_await() &&;

private:
    Handle m_handle;
};

/// Shared bookkeeping of one running routine (owned by the scheduler and by RoutineRefs).
struct RoutineState
{
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    bool done = false;
    bool cancelled = false;
    bool running = false;
    std::vector<std::shared_ptr<RoutineState>> waiters; ///< routines waiting for this one to end
    std::weak_ptr<RoutineState> self;
    std::weak_ptr<RoutineState> subroutine; ///< the sub-routine this one is running (stopped with it)
};

/// A reference to a started routine; `co_await ref` waits for its end.
class RoutineRef
{
public:
    RoutineRef() = default;
    explicit RoutineRef(std::weak_ptr<RoutineState> s) : m_state(std::move(s)) {}
    bool IsRunning() const
    {
        auto s = m_state.lock();
        return s && !s->done && !s->cancelled;
    }
    explicit operator bool() const { return IsRunning(); }
    std::shared_ptr<RoutineState> Lock() const { return m_state.lock(); }
    bool operator==(const RoutineRef& o) const { return m_state.lock() == o.m_state.lock(); }

    bool await_ready() const { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const {}

private:
    std::weak_ptr<RoutineState> m_state;
};

/// Waits until the next frame.
struct NextFrame
{
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const {}
};

/// Waits `seconds` of scaled game time (at least one frame).
struct WaitSeconds
{
    float seconds = 0;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const {}
};

/// Waits `seconds` of unscaled real time (at least one frame).
struct WaitRealSeconds
{
    float seconds = 0;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const {}
};

/// Waits until `condition` is true, checked once per frame in the routine phase.
struct WaitUntil
{
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const {}
};

struct Routine::SubAwaiter
{
    Routine::Handle child;
    std::shared_ptr<RoutineState> childState;
    bool await_ready();
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() {}
};
