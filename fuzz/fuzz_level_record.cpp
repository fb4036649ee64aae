// Feeds arbitrary bytes to the level record reader: it must either return a record whose numbers
// are all finite and within the limits, or an error message, and never crash.
#include "engine/core/Log.h"
#include "game/Levels/PuzzleLevelData.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void CheckList(const std::vector<Vec2>& pts, float limit)
{
    for (Vec2 p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > limit || std::abs(p.y) > limit)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = []
    {
        Log::SetConsoleLevel(LogLevel(int(LogLevel::Error) + 1)); // nothing to the terminal
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto record = PuzzleLevelIO::Parse(text, "fuzz", error);
    if (!record)
    {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto& p = *record->m_PuzzleObject;
    if (p.m_Pieces.empty() || p.m_MasterObject.m_Points.empty()) std::abort();
    if (!(p.m_Scale >= PuzzleLevelLimits::kMinScale && p.m_Scale <= PuzzleLevelLimits::kMaxScale))
        std::abort();
    CheckList(p.m_MasterObject.m_Points, PuzzleLevelLimits::kMaxTraceCoordinate);
    for (const auto& piece : p.m_Pieces)
    {
        if (piece.m_Points.empty()) std::abort();
        CheckList(piece.m_Points, PuzzleLevelLimits::kMaxTraceCoordinate);
        CheckList(piece.m_ScrewPositions, PuzzleLevelLimits::kMaxBoardCoordinate);
        CheckList({piece.m_Offset}, PuzzleLevelLimits::kMaxBoardCoordinate);
    }
    // What is read must write out and read back to the same record.
    std::string again;
    auto reread = PuzzleLevelIO::Parse(PuzzleLevelIO::Serialize(*record), "fuzz", again);
    if (!reread || !(*reread->m_PuzzleObject == p)) std::abort();
    return 0;
}
