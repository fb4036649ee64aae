/*
 * Builds a board from a level record and hands out the built parts by piece index. SetLevelData
 * keeps the record and starts InitLevel, which waits for CreateAssets to fill five parallel
 * vectors, one entry per piece, and then makes the scene objects from them. The per-piece getters
 * read those vectors through ValidIndex, so before CreateAssets has run they log an error and
 * return an empty result.
 */
#include "game/Levels/PuzzleLevel.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/Gameplay/Plank.h"
#include "game/Levels/MeshGenerator.h"
#include "game/Levels/OutlineGenerator.h"
#include "game/Levels/PieceImageCreator.h"

namespace Tollendal::Joinwright::Gameplay
{
namespace
{
// One nullptr covers both a missing record and a record without a puzzle. The pointer is borrowed
// and stays good only while the record keeps its puzzle.
const PuzzleEditor::PuzzleObject* PuzzleOf(const PuzzleLevelData* data)
{
    return data ? data->m_PuzzleObject.get() : nullptr;
}
} // namespace

void PuzzleLevel::SetLevelData(std::shared_ptr<const PuzzleLevelData> levelData)
{
    // The record must be in place before the routine starts, because InitLevel and CreateAssets
    // read it from m_LevelData.
    m_LevelData = std::move(levelData);
    StartRoutine(InitLevel());
}

std::string PuzzleLevel::GetLevelName() const
{
    return m_LevelData ? m_LevelData->name : std::string();
}

// `count` is the size of the vector about to be read: with 3 entries, 0 to 2 pass, while -1 and 3
// are logged and refused.
bool PuzzleLevel::ValidIndex(int index, size_t count, const char* what) const
{
    if (index >= 0 && size_t(index) < count) return true;
    Log::Error(Cat("PuzzleLevel '", GetLevelName(), "': no ", what, " for piece index ", index,
                   " (the level has ", count, " pieces)."));
    return false;
}

std::shared_ptr<Mesh> PuzzleLevel::GetPieceMesh(int index) const
{
    return ValidIndex(index, m_Pieces.size(), "piece mesh") ? m_Pieces[size_t(index)] : nullptr;
}

std::shared_ptr<Mesh> PuzzleLevel::GetOutlineForPiece(int index) const
{
    return ValidIndex(index, m_Outlines.size(), "outline") ? m_Outlines[size_t(index)] : nullptr;
}

std::shared_ptr<Texture2D> PuzzleLevel::GetPreviewImageForPiece(int index) const
{
    return ValidIndex(index, m_PreviewPieces.size(), "preview image") ? m_PreviewPieces[size_t(index)]
                                                                      : nullptr;
}

Vec3 PuzzleLevel::GetPieceOffset(int index) const
{
    // A piece centred on the origin gives the zero vector too; only the log tells the two cases
    // apart.
    if (!ValidIndex(index, m_PieceCenterOffsets.size(), "centre offset")) return Vec3(0.0f);
    const Vec2 c = m_PieceCenterOffsets[size_t(index)];
    return Vec3(c.x * 0.5f, c.y * 0.5f, 0.0f);
}

Routine PuzzleLevel::CreateAssets()
{
    const PuzzleEditor::PuzzleObject* puzzle = PuzzleOf(m_LevelData.get());
    if (!puzzle) co_return;
    const float scale = puzzle->m_Scale;
    if (!puzzle->m_MasterObject.m_Points.empty())
        m_MasterMesh = MeshGenerator::BuildMesh(puzzle->m_MasterObject.m_Points, scale, false);
    else
        Log::Warning(
            Cat("PuzzleLevel '", GetLevelName(), "': the master outline has no points; no finished object."));
    const size_t n = puzzle->m_Pieces.size();
    m_Pieces.reserve(n);
    m_PieceShadows.reserve(n);
    m_Outlines.reserve(n);
    m_PreviewPieces.reserve(n);
    m_PieceCenterOffsets.reserve(n);
    // A piece without points still adds an entry to each vector; skipping it would shift the later
    // pieces to wrong indices.
    for (const PuzzleEditor::VectorObject& piece : puzzle->m_Pieces)
    {
        const std::vector<Vec2>& points = piece.m_Points;
        // One triangulation serves the slab's faces and the shadow stand-in's top.
        MeshGenerator::PieceMeshes meshes =
            points.empty() ? MeshGenerator::PieceMeshes{std::make_shared<Mesh>(), std::make_shared<Mesh>()}
                           : MeshGenerator::BuildPieceMeshes(points, scale, false);
        m_Pieces.push_back(std::move(meshes.slab));
        m_PieceShadows.push_back(std::move(meshes.shadow));
        m_Outlines.push_back(OutlineGenerator::BuildOutlineMesh(points, scale));
        m_PreviewPieces.push_back(PieceImageCreator::CreatePreviewTextureFromOutline(points));
        Vec2 centre{0.0f};
        if (!points.empty())
        {
            // Starting from the first point, not from zero, keeps the box from stretching to the
            // origin. Points (2, 0), (6, 0), (6, 2) at scale 0.5 give lo (1, 0), hi (3, 1) and
            // centre (2, 0.5).
            Vec2 lo = points[0] * scale, hi = lo;
            for (const Vec2& p : points)
            {
                lo = glm::min(lo, p * scale);
                hi = glm::max(hi, p * scale);
            }
            centre = (lo + hi) * 0.5f;
        }
        m_PieceCenterOffsets.push_back(centre);
    }
}

Routine PuzzleLevel::InitLevel()
{
    Log::Info(Cat("Level Name ", GetLevelName()));
    // The loop below indexes m_Pieces and m_PieceShadows unchecked, so the assets must be complete
    // first.
    co_await CreateAssets();

    if (const PuzzleEditor::PuzzleObject* puzzle = PuzzleOf(m_LevelData.get()))
    {
        for (size_t i = 0; i < puzzle->m_Pieces.size(); ++i)
        {
            const PuzzleEditor::VectorObject& piece = puzzle->m_Pieces[i];
            SceneObject* plankObject = SceneObject::Create(Cat("Plank ", i + 1), &Object());
            // The board lies in X and Z, so an offset of (1.5, -2) becomes (1.5, 0.2, -2).
            plankObject->GetTransform().SetLocalPosition(Vec3(piece.m_Offset.x, 0.2f, piece.m_Offset.y));
            Plank* plank = plankObject->AddComponent<Plank>();
            plank->m_PuzzleLevel = this;
            // Indices count from 0 but object names from 1: "Plank 3" has index 2.
            plank->m_PieceIndex = int(i);

            SceneObject* wood = SceneObject::Create(Cat("Wood Piece ", i + 1), plankObject);
            wood->AddComponent<MeshFilter>()->mesh = m_Pieces[i];
            wood->AddComponent<MeshRenderer>()->shadowMesh = m_PieceShadows[i];

            for (size_t j = 0; j < piece.m_ScrewPositions.size(); ++j)
            {
                const Vec2 s = piece.m_ScrewPositions[j];
                SceneObject* marker = SceneObject::Create(Cat("Screw ", j + 1), plankObject);
                marker->GetTransform().SetLocalPosition(Vec3(s.x, 0.2f, s.y));
                plank->m_ScrewPositions.emplace_back(&marker->GetTransform());
            }
            // Runs last, when the plank has its level, index, wood and screw markers.
            plank->InitializePlank();
        }
    }
    else
        Log::Error(
            Cat("PuzzleLevel '", GetLevelName(), "': the record holds no puzzle; the level has no pieces."));

    // Set before the listeners run, so one that asks IsLevelInitialized gets true. A level without
    // a puzzle gets here too.
    m_Initialized = true;
    // Iterating over a copy lets a listener change m_OnLevelInitComplete without invalidating this
    // loop; one added meanwhile is not called in this round.
    const std::vector<std::function<void()>> listeners = m_OnLevelInitComplete;
    for (const auto& listener : listeners)
        if (listener) listener();
}
} // namespace Tollendal::Joinwright::Gameplay
