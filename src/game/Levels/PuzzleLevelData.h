#pragma once
// Level data: the outline of a whole object, the pieces it is cut into, where each piece sits on the
// board, where its screws go, and one scale. Plain data; the game builds every mesh from it.
//
// Stored form: one JSON file per record in the asset folder "PuzzleLevels"; the file name without
// ".json" is the record's name (the record holds no other name). Shape of a file:
//
//   {
//     "m_PuzzleObject": {
//       "m_MasterObject": { "m_Points": [[x, y], ...], "m_Offset": [x, y], "m_ScrewPositions": [] },
//       "m_Pieces": [
//         { "m_Points": [[x, y], ...], "m_Offset": [x, y], "m_ScrewPositions": [[x, y], ...] },
//         ...
//       ],
//       "m_Scale": 1.0
//     }
//   }
//
// Points are in trace units (multiplied by m_Scale to give board units); offsets and screw positions
// are board units. Every field must be present; extra keys are ignored. Numbers must be finite and
// within the limits below, so that nothing downstream overflows or divides by zero.
#include "engine/math/Math.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Scope of the puzzle editor's working model, which is also the game's level model.
class PuzzleEditor
{
public:
    /// One closed polygon (the last point joins the first) with its board placement and screws.
    class VectorObject
    {
    public:
        VectorObject() = default;
        /// Copies `points` into a list of its own.
        explicit VectorObject(const std::vector<Vec2>& points) : m_Points(points) {}

        std::vector<Vec2> m_Points; ///< trace units, counter-clockwise
        Vec2 m_Offset{0, 0};        ///< board units: the move of the piece from its place in the master
        std::vector<Vec2> m_ScrewPositions; ///< board units, relative to the piece's origin

        bool operator==(const VectorObject&) const = default;
    };

    /// One puzzle: the master outline, the pieces (list position = piece index) and the scale.
    class PuzzleObject
    {
    public:
        PuzzleObject() = default;

        VectorObject m_MasterObject;
        std::vector<VectorObject> m_Pieces;
        float m_Scale = 1.0f; ///< trace units to board units

        bool operator==(const PuzzleObject&) const = default;
    };

    /// Half extents of board units the editor fits a traced outline into.
    static constexpr float s_TargetWidth = 3.5f;
    static constexpr float s_TargetHeight = 6.0f;
};

/// One level record. Its asset name is the level's identity.
class PuzzleLevelData
{
public:
    PuzzleLevelData() = default;

    /// The record's asset name (its file name without ".json"); not part of the stored JSON.
    std::string name;
    /// The level's puzzle; none in a new record until the editor fills it.
    std::shared_ptr<PuzzleEditor::PuzzleObject> m_PuzzleObject;
};

/// Limits of a readable record (anything beyond is refused with a message).
namespace PuzzleLevelLimits
{
inline constexpr size_t kMaxFileBytes = 16u * 1024u * 1024u;
inline constexpr size_t kMaxPointsPerPolygon = 20000;
inline constexpr size_t kMaxPieces = 64;
inline constexpr size_t kMaxScrewsPerPiece = 32;
/// Largest |coordinate| of a point in trace units.
inline constexpr float kMaxTraceCoordinate = 1.0e5f;
/// Largest |coordinate| of an offset or screw position in board units.
inline constexpr float kMaxBoardCoordinate = 1.0e4f;
/// m_Scale must lie in [kMinScale, kMaxScale].
inline constexpr float kMinScale = 1.0e-6f;
inline constexpr float kMaxScale = 1.0e4f;
} // namespace PuzzleLevelLimits

namespace PuzzleLevelIO
{
/// The asset folder of level records.
inline constexpr const char* kFolder = "PuzzleLevels";

/// Parses one record from JSON text. On failure returns nullptr and sets `error` to what is wrong
/// (e.g. "m_PuzzleObject.m_Pieces[2].m_Points[7][0] is not a finite number").
std::shared_ptr<PuzzleLevelData> Parse(const std::string& jsonText, const std::string& name,
                                       std::string& error);

/// Reads one record file; the record's name is the file name without ".json".
std::shared_ptr<PuzzleLevelData> LoadFile(const std::string& path, std::string& error);

/// Every readable record of an asset folder (default "PuzzleLevels"), sorted by name. A record that
/// cannot be read is logged as an error "[Levels] NAME.json: what is wrong" and skipped.
std::vector<std::shared_ptr<PuzzleLevelData>> LoadAll(const std::string& assetFolder = kFolder);

/// The JSON text of a record (the shape above), indented for readable diffs.
std::string Serialize(const PuzzleLevelData& record);

/// Whether `name` can be a record's file name: not empty, no path separators, not "." or "..",
/// no leading dot, no control characters. Otherwise `error` says why.
bool IsValidRecordName(const std::string& name, std::string& error);

/// Writes `record` as `directory`/NAME.json (through a temporary file and a rename). False with
/// `error` set when the name is refused or the file cannot be written.
bool WriteFile(const std::string& directory, const PuzzleLevelData& record, std::string& error);
} // namespace PuzzleLevelIO
