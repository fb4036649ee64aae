// CPU time per frame of headless autoplay over whole levels, leaving out the frames in which a level
// is being built (loading a record, generating meshes and previews): those are load time, not play.
//
//   bench_gameplay                        the shipped levels (assets/PuzzleLevels), 20 levels
//   JW_ASSETS=/path bench_gameplay        another asset folder
//
// Counters: us_per_frame (mean thread CPU time of a play frame), play_frames, build_frames, levels.
// BM_BuildAndPlayEachShippedLevel builds every shipped record on the board and plays it with direct
// calls (drop, then PERFECT screw presses); per record it prints the build frame and the mean play
// frame, and counts their means over all records (build_ms, play_us).
#include "PlayedLevelSupport.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/GameLayer.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/Plank.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/Levels/PuzzleLevelData.h"
#include "game/templates/GameTemplates.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using Tollendal::Joinwright::Gameplay::GameController;
using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::Plank;
using Tollendal::Joinwright::Gameplay::PuzzleLevel;
using Tollendal::Joinwright::Gameplay::Screw;

namespace
{
using BenchSupport::BoardReady;
using BenchSupport::ThreadCpuSeconds;

// Classifies each engine step by comparing the level before and after it, and averages thread CPU
// time over the play steps alone. The session is driven by the autoplay options, so this code only
// steps the engine and watches `Level::Instance()`.
void BM_AutoplayFrame(benchmark::State& state)
{
    const long levels = state.range(0);
    const char* assets = std::getenv("JW_ASSETS");
    // An empty JW_ASSETS counts as unset, so the source tree's assets are used.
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
        // The cap is 60 * 60 * 30 = 108,000 steps, half an hour of game time at 1/60 s, so a run
        // that gets stuck still ends.
        for (long frame = 0; frame < 60L * 60L * 30L && !GameSessionFinished(); ++frame)
        {
            const Level* before = Level::Instance();
            // Readiness has to be read before the step: the step may replace the level, after
            // which `before` serves only as a pointer to compare and is not dereferenced.
            const bool readyBefore = BoardReady(before);
            const double t0 = ThreadCpuSeconds();
            engine.Step(1.0f / 60.0f);
            const double t1 = ThreadCpuSeconds();
            const Level* after = Level::Instance();
            // A play frame needs the same level, with its board ready, on both sides of the step.
            // The step that finishes a board fails on `readyBefore`, and one that swaps levels
            // fails on the pointer. Steps without any level also land in `buildFrames`.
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
        // Reached when the frame cap ends the loop early: with 20 levels asked for and 19
        // completed, the result is marked as an error instead of passing as a valid mean.
        if (GameSessionCompletedLevels() < levels) state.SkipWithError("the run did not complete its levels");
        EndGameSession();
    }
}

// Wall time, unlike `ThreadCpuSeconds`: waits and work done on other threads count too.
double MillisecondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Linear search that skips null entries; returns null when no plank on the board carries the
// index.
Plank* PlankOfPiece(int pieceIndex)
{
    for (Plank* p : Level::GetAllPlanks())
        if (p && p->m_PieceIndex == pieceIndex) return p;
    return nullptr;
}

// Plays the records one after another in a single engine, without the autoplay session: planks are
// dropped and screws pressed by calling the gameplay methods directly.
void BM_BuildAndPlayEachShippedLevel(benchmark::State& state)
{
    const char* assets = std::getenv("JW_ASSETS");
    Assets::SetRoot(assets && *assets ? assets : JW_SOURCE_DIR "/assets");
    Log::SetConsoleLevel(LogLevel::Error);
    const auto records = PuzzleLevelIO::LoadAll();
    if (records.empty())
    {
        state.SkipWithError("no level records");
        return;
    }
    constexpr float kDt = 1.0f / 60.0f;
    for (auto _ : state)
    {
        Engine engine;
        Random::Seed(1234);
        Templates::Clear();
        RegisterGameplayTemplates();
        engine.Scenes().Register("Bench", [](Scene&) {});
        engine.Scenes().LoadAdditive("Bench");
        SceneObject::Create("GameController")->AddComponent<GameController>();
        double buildSum = 0, playSum = 0;
        long playFrames = 0;
        for (const auto& record : records)
        {
            // The build time covers instantiating the template, handing over the record and the
            // first step, so work that the level puts off until its first update is included.
            const auto t0 = std::chrono::steady_clock::now();
            SceneObject* root = Templates::Instantiate(GameplayTemplates::kBaseLevelTemplate);
            root->GetComponent<PuzzleLevel>()->SetLevelData(record);
            engine.Step(kDt);
            const double buildMs = MillisecondsSince(t0);
            double sum = 0;
            int frames = 0;
            // Each pass handles one piece, and a negative index means no piece is left to place.
            // The guard stops after 64 passes, so a piece that never completes cannot hang the
            // run.
            for (int guard = 0; guard < 64 && Level::GetActiveOutlinePieceIndex() >= 0; ++guard)
            {
                const int piece = Level::GetActiveOutlinePieceIndex();
                if (Plank* plank = PlankOfPiece(piece)) plank->OnShapeDropped(piece);
                // Steps until the dropped plank becomes the active one, at most 2,000 frames
                // (about 33 s of game time). `frames` runs on across both loops and all pieces of
                // the record.
                for (int i = 0; i < 2000 && Level::GetActivePlank() == nullptr; ++i, ++frames)
                {
                    engine.Step(kDt);
                    sum += engine.LastUpdateSeconds();
                }
                // One PERFECT press per frame until the plank is no longer active.
                for (int i = 0; i < 2000 && Level::GetActivePlank(); ++i, ++frames)
                {
                    Level::ScrewActivePlank(Screw::PERFECT);
                    engine.Step(kDt);
                    sum += engine.LastUpdateSeconds();
                }
            }
            std::printf("%-24s pieces %2d  build frame %.3f ms  play %d frames, mean %.1f us\n",
                        record->name.c_str(), int(record->m_PuzzleObject->m_Pieces.size()), buildMs, frames,
                        frames ? sum / frames * 1e6 : 0.0);
            // `build_ms` averages over records but `play_us` over frames, so long levels weigh
            // more: 10 frames at 100 us and 30 at 200 us give 175 us, not 150.
            buildSum += buildMs;
            playSum += sum;
            playFrames += frames;
            // The old level goes before the next one is instantiated, and the extra step falls
            // outside both timed spans, so its cost is charged to no record.
            SceneObject::DestroyImmediate(root);
            engine.Step(kDt);
        }
        state.counters["build_ms"] = buildSum / double(records.size());
        state.counters["play_us"] = playFrames ? playSum / double(playFrames) * 1e6 : 0.0;
        engine.Scenes().UnloadAll();
        Templates::Clear();
    }
}
} // namespace

// One iteration is already a whole run of 20 levels. The counters are assigned, not added up, so
// with more iterations only the last run would show.
BENCHMARK(BM_AutoplayFrame)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndPlayEachShippedLevel)->Iterations(1)->Unit(benchmark::kMillisecond);
JW_BENCHMARK_MAIN()
