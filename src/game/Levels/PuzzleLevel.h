#pragma once
// Turns one level record into a playable board: builds, in a frame routine, the wooden piece meshes,
// the chalk-outline meshes and the preview images of all pieces, creates one plank per piece with its
// screw markers, lets every plank initialise itself, and then raises m_OnLevelInitComplete. Afterwards
// it serves the built assets by piece index. It owns everything it builds.
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Levels/PuzzleLevelData.h"

namespace Tollendal::Joinwright::Gameplay
{
class PuzzleLevel : public Component
{
public:
    /// Listeners raised once when all planks exist and are initialised (the level template adds the
    /// level board's StartLevel).
    std::vector<std::function<void()>> m_OnLevelInitComplete;
    std::shared_ptr<Mesh> m_MasterMesh;
    std::vector<std::shared_ptr<Mesh>> m_Pieces;
    std::vector<std::shared_ptr<Mesh>> m_PieceShadows; ///< what each plank casts its shadow with
    std::vector<std::shared_ptr<Mesh>> m_Outlines;
    std::vector<std::shared_ptr<Texture2D>> m_PreviewPieces;
    /// Centre of each piece's scaled outline (bounding box centre).
    std::vector<Vec2> m_PieceCenterOffsets;
    std::shared_ptr<const PuzzleLevelData> m_LevelData;

    /// Stores the record and starts building. Called once, right after the template is instantiated.
    void SetLevelData(std::shared_ptr<const PuzzleLevelData> levelData);
    const std::shared_ptr<const PuzzleLevelData>& GetLevelData() const { return m_LevelData; }
    /// The record's name ("" without a record).
    std::string GetLevelName() const;
    std::shared_ptr<Mesh> GetMasterMesh() const { return m_MasterMesh; }
    /// Assets of piece `index`; nullptr (with an error) for an index outside the level.
    std::shared_ptr<Mesh> GetPieceMesh(int index) const;
    std::shared_ptr<Mesh> GetOutlineForPiece(int index) const;
    std::shared_ptr<Texture2D> GetPreviewImageForPiece(int index) const;
    /// Half the piece's centre, with the board's Z in Y: (c.x * 0.5, c.y * 0.5, 0).
    Vec3 GetPieceOffset(int index) const;
    /// True once every plank exists and m_OnLevelInitComplete has been raised.
    bool IsLevelInitialized() const { return m_Initialized; }

private:
    Routine InitLevel();
    Routine CreateAssets();
    bool ValidIndex(int index, size_t count, const char* what) const;

    bool m_Initialized = false;
};
} // namespace Tollendal::Joinwright::Gameplay
