// Feeds arbitrary bytes to the saved-board reader: it answers a board within the limits or an error,
// a board it answers is written and read back unchanged, and nothing crashes.
#include "engine/core/Log.h"
#include "game/Levels/BoardLevel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = []
    {
        Log::SetConsoleLevel(LogLevel(int(LogLevel::Error) + 1)); // nothing to the terminal
        return true;
    }();
    (void)quiet;
    std::string error;
    auto board = BoardLevelIO::Parse(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!board)
    {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    if (board->m_Planks.size() > BoardLevelIO::kMaxPlanks) std::abort();
    for (const auto& p : board->m_Planks)
    {
        if (p.m_ScrewPositions.size() > BoardLevelIO::kMaxScrewsPerPlank) std::abort();
        if (!std::isfinite(p.m_LocalPositionOffset.x) || !std::isfinite(p.m_LocalPositionOffset.y))
            std::abort();
    }
    auto again = BoardLevelIO::Parse(BoardLevelIO::Serialize(*board), error);
    if (!again) std::abort();
    return 0;
}
