// CPU time per frame of headless autoplay over whole levels, leaving out the frames in which a level
// is being built (loading a record, generating meshes and previews): those are load time, not play.
//
//   bench_gameplay                        the shipped levels (assets/PuzzleLevels), 20 levels
//   JW_ASSETS=/path bench_gameplay        another asset folder
//
// Counters: us_per_frame (mean thread CPU time of a play frame), play_frames, build_frames, levels.
#include "PlayedLevelSupport.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/GameLayer.h"
#include "game/Gameplay/Level.h"
#include "game/Levels/PuzzleLevel.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::PuzzleLevel;

namespace
{
using BenchSupport::BoardReady;
using BenchSupport::ThreadCpuSeconds;

void BM_AutoplayFrame(benchmark::State& state)
{
    const long levels = state.range(0);
    const char* assets = std::getenv("JW_ASSETS");
    Assets::SetRoot(assets && *assets ? assets : JW_SOURCE_DIR "/assets");
    Log::SetConsoleLevel(LogLevel::Error);
    for (auto _ : state)
    {
        Engine engine;
        Random::Seed(7);
        GameRunOptions options;
        options.autoplay = true;
        options.autoplayLevels = levels;
        BeginGameSession(options);
        RegisterGameContent();
        engine.Scenes().LoadAdditive("Game");

        double playSeconds = 0;
        long playFrames = 0, buildFrames = 0;
        for (long frame = 0; frame < 60L * 60L * 30L && !GameSessionFinished(); ++frame)
        {
            const Level* before = Level::Instance();
            const bool readyBefore = BoardReady(before);
            const double t0 = ThreadCpuSeconds();
            engine.Step(1.0f / 60.0f);
            const double t1 = ThreadCpuSeconds();
            const Level* after = Level::Instance();
            if (before == after && readyBefore && BoardReady(after))
            {
                playSeconds += t1 - t0;
                ++playFrames;
            }
            else
                ++buildFrames;
        }
        state.counters["us_per_frame"] = playFrames ? playSeconds / double(playFrames) * 1e6 : 0.0;
        state.counters["play_frames"] = double(playFrames);
        state.counters["build_frames"] = double(buildFrames);
        state.counters["levels"] = double(GameSessionCompletedLevels());
        if (GameSessionCompletedLevels() < levels) state.SkipWithError("the run did not complete its levels");
        EndGameSession();
    }
}
} // namespace

BENCHMARK(BM_AutoplayFrame)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);
JW_BENCHMARK_MAIN()
