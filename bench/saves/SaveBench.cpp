// The main thread's cost of a frame that saves progress. The store writes on its own thread (a
// temporary file, fsync, a rename over the old file); the frame either waits for that write before
// announcing the save, or asks to be told when it is done and goes on (the word comes from a later
// frame's Tick). "Time" is the frame's wall time, "CPU" the main thread's. Build in Release and run
// on the disk the game saves to (not a tmpfs, where fsync costs nothing):
//   JW_BENCH_DIR=<folder on that disk> build/<dir>/bench/saves/bench_saves
// Each save is written on its own: between frames the bench waits, untimed, for the writer.
#include "engine/core/Log.h"
#include "engine/services/Preferences.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

/// A data folder of its own under JW_BENCH_DIR (else the current folder), removed at the end.
struct Folder
{
    fs::path path;
    Folder()
    {
        const char* base = std::getenv("JW_BENCH_DIR");
        path = fs::path(base && *base ? base : ".") / Cat("jw-save-bench-", ::getpid());
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

/// The values of a progress save at a level end (as many keys as the game writes).
void SetProgress(IPreferences& p, int level)
{
    p.SetInt("CurrentLevel", level);
    p.SetInt("CurrentStars", level % 10);
    p.SetInt("Coins", 25 * (level / 3));
    for (int i = 0; i < 16; ++i)
        p.SetInt(Cat("Unlock_", i), i & 1);
    p.SetString("Settings_Language", "English");
}

enum class Announce
{
    AfterWaiting,
    WhenWritten,
};

void FrameWithSave(benchmark::State& state, Announce how)
{
    Folder folder;
    FilePreferencesOptions o;
    o.background = true;
    FilePreferences prefs((folder.path / "preferences.json").string(), o);
    int level = 0, announced = 0;
    for (auto _ : state)
    {
        SetProgress(prefs, ++level);
        prefs.Flush();
        if (how == Announce::AfterWaiting)
        {
            prefs.WaitForWrites();
            ++announced;
        }
        else
        {
            prefs.WhenWritten([&] { ++announced; });
            prefs.Tick();
        }
        state.PauseTiming();
        prefs.WaitForWrites(); // the frames between two level ends
        state.ResumeTiming();
    }
    if (announced != level) state.SkipWithError("a save was not announced");
}

void BM_FrameWithSave_WaitsForTheDisk(benchmark::State& state)
{
    FrameWithSave(state, Announce::AfterWaiting);
}
void BM_FrameWithSave_ToldWhenWritten(benchmark::State& state)
{
    FrameWithSave(state, Announce::WhenWritten);
}
} // namespace

BENCHMARK(BM_FrameWithSave_WaitsForTheDisk)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithSave_ToldWhenWritten)->Iterations(300)->Unit(benchmark::kMicrosecond);

JW_BENCHMARK_MAIN()
