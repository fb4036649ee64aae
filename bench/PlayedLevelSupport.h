#pragma once
// Shared by the benchmarks that play levels: the calling thread's CPU clock and "the board is up".
#include "game/Gameplay/Level.h"
#include "game/Levels/PuzzleLevel.h"

#include <ctime>

namespace BenchSupport
{
/// CPU seconds the calling thread has used (excludes time spent waiting and other threads' work).
inline double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

/// The level's board is built and its planks are counted.
inline bool BoardReady(const Tollendal::Joinwright::Gameplay::Level* level)
{
    const auto* puzzle = level ? level->m_PuzzleLevel.Get() : nullptr;
    return puzzle && puzzle->IsLevelInitialized() &&
           Tollendal::Joinwright::Gameplay::Level::GetPieceCount() > 0;
}
} // namespace BenchSupport
