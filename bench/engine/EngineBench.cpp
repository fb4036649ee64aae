// Frame costs of the engine core. Build in Release and run:
//   build/<dir>/bench/engine/bench_engine --benchmark_counters_tabular=true
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float kDt = 1.0f / 60.0f;

/// One per-frame call that does a little work.
class Ticker : public Component
{
public:
    void Update() override { m_sum += Time::DeltaTime(); }
    float m_sum = 0;
};

/// Owner of the frame routines.
class Waiter : public Component
{
public:
    int resumes = 0;
    /// Waits `first`, then keeps waiting a random 0-1 s of game time.
    Routine RandomWaits(float first, RandomSource* random)
    {
        co_await WaitSeconds{first};
        for (;;)
        {
            ++resumes;
            co_await WaitSeconds{random->Value()};
        }
    }
    Routine EveryFrame()
    {
        for (;;)
        {
            ++resumes;
            co_await NextFrame{};
        }
    }
};

class Receiver : public Component
{
public:
    JW_MESSAGE_TABLE();
    int received = 0;
    void OnPing(int n) { received += n; }
};

const MessageTable& Receiver::Messages() const
{
    static const MessageTable table({JW_HANDLER(Receiver, OnPing)});
    return table;
}

void WarmUp(Engine& engine)
{
    for (int i = 0; i < 3; ++i)
        engine.Step(kDt);
}
} // namespace

// One frame of 10,000 active objects, each with one per-frame component (target: 1 ms or less).
static void BM_FrameOf10kUpdatingObjects(benchmark::State& state)
{
    Engine engine;
    for (int i = 0; i < 10000; ++i)
        SceneObject::Create("o")->AddComponent<Ticker>();
    WarmUp(engine);
    for (auto _ : state)
        engine.Step(kDt);
    state.counters["objects"] = double(engine.ObjectCount());
}
BENCHMARK(BM_FrameOf10kUpdatingObjects)->Unit(benchmark::kMicrosecond);

// A frame in which none of N routines (each waiting a random 0-1 s of game time) is due: the game
// clock stands still. Flat in N (target: 0.1 ms or less at 10,000).
static void BM_FrameResumingNoneOfNWaitingRoutines(benchmark::State& state)
{
    Engine engine;
    RandomSource random(1);
    auto* w = SceneObject::Create("waiter")->AddComponent<Waiter>();
    for (int64_t i = 0; i < state.range(0); ++i)
        w->StartRoutine(w->RandomWaits(random.Value(), &random));
    WarmUp(engine);
    Time::SetTimeScale(0);
    const int before = w->resumes;
    for (auto _ : state)
        engine.Step(kDt);
    state.counters["waiting"] = double(engine.Routines().WaitingCount());
    state.counters["resumed/frame"] = double(w->resumes - before) / double(state.iterations());
}
BENCHMARK(BM_FrameResumingNoneOfNWaitingRoutines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// 10,000 routines each waiting a random 0-1 s of game time, with the clock running: about 330 of
// them are due in each frame of 1/60 s.
static void BM_FrameOf10kRandomlyWaitingRoutines(benchmark::State& state)
{
    Engine engine;
    RandomSource random(2);
    auto* w = SceneObject::Create("waiter")->AddComponent<Waiter>();
    for (int i = 0; i < 10000; ++i)
        w->StartRoutine(w->RandomWaits(random.Value(), &random));
    WarmUp(engine);
    const int before = w->resumes;
    for (auto _ : state)
        engine.Step(kDt);
    state.counters["waiting"] = double(engine.Routines().WaitingCount());
    state.counters["resumed/frame"] = double(w->resumes - before) / double(state.iterations());
}
BENCHMARK(BM_FrameOf10kRandomlyWaitingRoutines)->Unit(benchmark::kMicrosecond);

// Cost against the number resumed: K routines resume every frame while 10,000 others wait.
static void BM_FrameResumingKBeside10kWaiting(benchmark::State& state)
{
    Engine engine;
    RandomSource random(3);
    auto* w = SceneObject::Create("waiter")->AddComponent<Waiter>();
    for (int i = 0; i < 10000; ++i)
        w->StartRoutine(w->RandomWaits(1e6f + random.Value(), &random));
    for (int64_t i = 0; i < state.range(0); ++i)
        w->StartRoutine(w->EveryFrame());
    WarmUp(engine);
    const int before = w->resumes;
    for (auto _ : state)
        engine.Step(kDt);
    state.counters["resumed/frame"] = double(w->resumes - before) / double(state.iterations());
}
BENCHMARK(BM_FrameResumingKBeside10kWaiting)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// A broadcast to a tree of 1,000 objects, each with a receiver (target: 0.2 ms or less).
static void BM_BroadcastToTreeOf1000(benchmark::State& state)
{
    Engine engine;
    SceneObject* root = SceneObject::Create("root");
    root->AddComponent<Receiver>();
    int count = 1;
    // 9 children, 9 grandchildren each, 11 below each grandchild, plus the root: 1 + 9 + 81 + 891 = 982;
    // the rest as more children of the root.
    for (int a = 0; a < 9; ++a)
    {
        SceneObject* ca = SceneObject::Create("a", root);
        ca->AddComponent<Receiver>();
        ++count;
        for (int b = 0; b < 9; ++b)
        {
            SceneObject* cb = SceneObject::Create("b", ca);
            cb->AddComponent<Receiver>();
            ++count;
            for (int c = 0; c < 11; ++c, ++count)
                SceneObject::Create("c", cb)->AddComponent<Receiver>();
        }
    }
    for (; count < 1000; ++count)
        SceneObject::Create("d", root)->AddComponent<Receiver>();
    WarmUp(engine);
    int calls = 0;
    for (auto _ : state)
        calls = root->BroadcastMessage("OnPing", 1);
    state.counters["receivers"] = double(calls);
}
BENCHMARK(BM_BroadcastToTreeOf1000)->Unit(benchmark::kMicrosecond);

JW_BENCHMARK_MAIN()
