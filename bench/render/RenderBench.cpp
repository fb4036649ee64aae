// Main-thread CPU time of GlRenderer::Render for a frame of play: building the draw lists and making
// the GL calls (the rasteriser's own threads are not counted, nor is presenting to the window).
// The built-in player plays the shipped levels until one with at least 8 pieces is on the board,
// then every frame of it is measured with the HUD on top.
//
//   bench_render                     needs a display (e.g. under xvfb-run); skips without one
//   JW_ASSETS=/path bench_render     another asset folder
//   JW_MIN_PIECES=4 bench_render     measure the first level with at least this many pieces (8)
//
// The game starts from its main screen, so the HUD (and at the level's end its star circle and
// popups) is drawn over the board.
//
// Counters: us_per_frame (mean), us_p95, draw_calls (most in a frame, shadow mask included),
// triangles (most in a frame, camera and UI), shadow_redraws (frames that drew the shadow mask),
// uploads (meshes and textures sent during the measured frames), pieces, frames (drawn and
// measured), skipped (frames that showed nothing new: not drawn, not in the figures).
//
// BM_WholeFrame is the pixels' side: the wall time of a whole frame, every pixel drawn and the
// rasteriser done (Render, then glFinish), for every frame of the first level from the board's
// first frame to the level's end (the board sliding in, play, the end). Set LP_NUM_THREADS to
// choose the software rasteriser's threads, JW_FRAMES=N to measure only the first N frames of it.
// Counters: ms_median, ms_p95, ms_worst, frames.
#include "PlayedLevelSupport.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/gl/GlRenderer.h"
#include "game/GameLayer.h"
#include "game/Gameplay/Level.h"
#include "game/Levels/PuzzleLevel.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::PuzzleLevel;

namespace
{
constexpr int kWarmUpFrames = 10;

using BenchSupport::BoardReady;
using BenchSupport::ThreadCpuSeconds;

/// The shipped assets (or JW_ASSETS), and only errors on the console.
void UseBenchAssets()
{
    const char* assets = std::getenv("JW_ASSETS");
    Assets::SetRoot(assets && *assets ? assets : JW_SOURCE_DIR "/assets");
    Log::SetConsoleLevel(LogLevel::Error);
}

/// The built-in player's game at width x height without anti-aliasing, from its main screen (which
/// brings in "Game"), with the same random seed each time.
void StartAutoplayedGame(Engine& engine, int width, int height)
{
    engine.Screen().width = width;
    engine.Screen().height = height;
    engine.Screen().msaaSamples = 0;
    Random::Seed(3);
    GameRunOptions options;
    options.autoplay = true;
    BeginGameSession(options);
    RegisterGameContent();
    engine.Scenes().LoadAdditive("MainScene");
}

/// A hidden window of width x height with its GL context; null, with the benchmark skipped, when
/// there is no display.
std::unique_ptr<SdlWindow> OpenHiddenWindow(benchmark::State& state, int width, int height)
{
    WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.hidden = true;
    ws.resizable = false;
    std::string why;
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(ws, why);
    if (!window)
        state.SkipWithError(("no OpenGL context (run under a display, e.g. xvfb-run): " + why).c_str());
    return window;
}

void BM_SubmitFrame(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const char* minPieces = std::getenv("JW_MIN_PIECES");
    const int kMinPieces = minPieces && *minPieces ? std::max(1, std::atoi(minPieces)) : 8;
    UseBenchAssets();
    for (auto _ : state)
    {
        Engine engine; // keeps its null renderer: the bench calls the GL one itself, timed alone
        std::unique_ptr<SdlWindow> window = OpenHiddenWindow(state, width, height);
        if (!window) return;
        std::vector<double> samples;
        int drawCalls = 0, pieces = 0, triangles = 0, shadowRedraws = 0, uploads = 0, skipped = 0;
        {
            GlRenderer gl(GlSurface{nullptr, [](int) { return true; }, nullptr});
            if (!gl.Ok())
            {
                state.SkipWithError(gl.Error().c_str());
                return;
            }
            StartAutoplayedGame(engine, width, height);

            const Level* measured = nullptr;
            int warmUp = 0;
            for (long frame = 0; frame < 60L * 60L * 20L; ++frame)
            {
                const Level* before = Level::Instance();
                engine.Step(1.0f / 60.0f);
                const Level* now = Level::Instance();
                const bool play = before == now && BoardReady(now) && Level::GetPieceCount() >= kMinPieces;
                if (measured && now != measured) break; // that level is done
                if (!play) continue;                    // levels on the way are played without drawing
                const double t0 = ThreadCpuSeconds();
                gl.Render(engine);
                const double t1 = ThreadCpuSeconds();
                glFinish(); // the rasteriser's work stays out of the next frame's figure
                // The first frames of the level upload its meshes and textures: load time.
                if (!measured) warmUp = 0;
                measured = now;
                if (++warmUp <= kWarmUpFrames) continue;
                if (!gl.LastFrameDrawn())
                {
                    ++skipped;
                    continue;
                }
                samples.push_back(t1 - t0);
                drawCalls = std::max(drawCalls, gl.LastStats().drawCalls);
                triangles = std::max(triangles, gl.LastStats().triangles);
                shadowRedraws += gl.LastStats().shadowRedraws;
                uploads += gl.LastStats().meshUploads + gl.LastStats().textureUploads;
                pieces = Level::GetPieceCount();
            }
            EndGameSession();
            engine.Scenes().UnloadAll(); // GL objects go while the context lives
        }
        window.reset();
        if (samples.empty())
        {
            state.SkipWithError("no level with enough pieces came up (JW_MIN_PIECES, JW_ASSETS)");
            return;
        }
        double sum = 0;
        for (double s : samples)
            sum += s;
        std::sort(samples.begin(), samples.end());
        state.counters["us_per_frame"] = sum / double(samples.size()) * 1e6;
        state.counters["us_p95"] = samples[samples.size() * 95 / 100] * 1e6;
        state.counters["draw_calls"] = drawCalls;
        state.counters["pieces"] = pieces;
        state.counters["triangles"] = triangles;
        state.counters["shadow_redraws"] = shadowRedraws;
        state.counters["uploads"] = uploads;
        state.counters["frames"] = double(samples.size());
        state.counters["skipped"] = skipped;
    }
}
double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_WholeFrame(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    UseBenchAssets();
    for (auto _ : state)
    {
        Engine engine;
        std::unique_ptr<SdlWindow> window = OpenHiddenWindow(state, width, height);
        if (!window) return;
        std::vector<double> samples;
        {
            GlRenderer gl(GlSurface{nullptr, [](int) { return true; }, nullptr});
            if (!gl.Ok())
            {
                state.SkipWithError(gl.Error().c_str());
                return;
            }
            gl.SetSkipUnchangedFrames(false);
            gl.SetPartialRedraws(false);
            StartAutoplayedGame(engine, width, height);
            const char* cap = std::getenv("JW_FRAMES");
            const size_t most = cap && *cap ? size_t(std::max(1, std::atoi(cap))) : size_t(-1);
            const Level* measured = nullptr;
            int warmUp = 0;
            for (long frame = 0; frame < 60L * 60L * 5L && samples.size() < most; ++frame)
            {
                engine.Step(1.0f / 60.0f);
                const Level* now = Level::Instance();
                if (measured && now != measured) break;
                if (!BoardReady(now)) continue;
                measured = now;
                const double t0 = Now();
                gl.Render(engine);
                glFinish();
                const double t1 = Now();
                // The first frames compile the programs and upload the meshes: load time.
                if (++warmUp > kWarmUpFrames) samples.push_back(t1 - t0);
            }
            EndGameSession();
            engine.Scenes().UnloadAll();
        }
        window.reset();
        if (samples.empty())
        {
            state.SkipWithError("no level came up (JW_ASSETS)");
            return;
        }
        std::sort(samples.begin(), samples.end());
        state.counters["ms_median"] = samples[samples.size() / 2] * 1e3;
        state.counters["ms_p95"] = samples[samples.size() * 95 / 100] * 1e3;
        state.counters["ms_worst"] = samples.back() * 1e3;
        state.counters["frames"] = double(samples.size());
    }
}
} // namespace

BENCHMARK(BM_WholeFrame)->Args({540, 960})->Args({1080, 1920})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitFrame)->Args({540, 960})->Args({1080, 1920})->Iterations(1)->Unit(benchmark::kMillisecond);
JW_BENCHMARK_MAIN()
