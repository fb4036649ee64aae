#pragma once
// Small level records written into a temporary asset folder, so the loader, the board and the
// built-in player run on real records without depending on the shipped level set.
#include "engine/EngineTestSupport.h"
#include "engine/core/Assets.h"
#include "game/Levels/PuzzleLevelData.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace FlowTesting
{
struct RecordSpec
{
    std::string name;
    int pieces = 2;
    int screwsPerPiece = 1;
};

/// A 4 x 6 board cut into vertical strips, each with its screws on its centre line.
inline PuzzleLevelData MakeRecord(const RecordSpec& spec)
{
    PuzzleLevelData data;
    data.name = spec.name;
    auto puzzle = std::make_shared<PuzzleEditor::PuzzleObject>();
    const float w = 4, h = 6;
    puzzle->m_MasterObject.m_Points = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (int i = 0; i < spec.pieces; ++i)
    {
        const float x0 = -w / 2 + w * float(i) / float(spec.pieces);
        const float x1 = -w / 2 + w * float(i + 1) / float(spec.pieces);
        PuzzleEditor::VectorObject piece({{x0, -h / 2}, {x1, -h / 2}, {x1, h / 2}, {x0, h / 2}});
        for (int j = 0; j < spec.screwsPerPiece; ++j)
            piece.m_ScrewPositions.push_back(
                {(x0 + x1) / 2, -h / 2 + h * float(j + 1) / float(spec.screwsPerPiece + 1)});
        puzzle->m_Pieces.push_back(piece);
    }
    data.m_PuzzleObject = puzzle;
    return data;
}

/// A temporary asset root holding "PuzzleLevels/<name>.json" for each spec; restores the previous
/// asset root and removes the folder when it goes.
class TempLevelAssets
{
public:
    explicit TempLevelAssets(const std::vector<RecordSpec>& specs)
    {
        m_previous = Assets::Root();
        m_root = std::filesystem::temp_directory_path() /
                 ("jw_flow_" + std::to_string(::getpid()) + "_" + std::to_string(s_counter++));
        std::filesystem::remove_all(m_root); // left behind by an earlier run that had this process id
        std::filesystem::create_directories(m_root / "PuzzleLevels");
        for (const RecordSpec& spec : specs)
        {
            std::string error;
            EXPECT_TRUE(PuzzleLevelIO::WriteFile((m_root / "PuzzleLevels").string(), MakeRecord(spec), error))
                << error;
        }
        Assets::SetRoot(m_root.string());
    }
    ~TempLevelAssets()
    {
        Assets::SetRoot(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    std::filesystem::path Root() const { return m_root; }

private:
    static inline int s_counter = 0;
    std::filesystem::path m_root;
    std::string m_previous;
};
} // namespace FlowTesting
