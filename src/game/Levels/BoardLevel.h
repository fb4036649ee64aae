#pragma once
// Boards composed in the board level editor: which wood pieces lie where, turned how, with their
// screws. Plain data; the game plays a board by turning it into a level record (ToPuzzleLevel).
//
// Stored form: one JSON file per board in the user's board folder (<data>/BoardLevels/NAME.json):
//
//   {
//     "m_Name": "Level ABCDEFGHIJ",
//     "m_Planks": [
//       { "m_WoodPieceName": "Plank_Long", "m_LocalPositionOffset": [x, z],
//         "m_LocalRotation": [x, y, z], "m_ScrewPositions": [[x, z], ...] },
//       ...
//     ]
//   }
//
// Positions are board units in the editor's level root (x = local X, z = local Z); rotations are
// Euler angles in degrees, 0 to below 360. The file name without ".json" is the board's name.
#include "engine/math/Math.h"
#include "game/Levels/PuzzleLevelData.h"

#include <memory>
#include <string>
#include <vector>

/// One piece of a board.
struct BoardPlankSetup
{
    std::string m_WoodPieceName;        ///< name of the "WoodPieces/" template (and of its mesh)
    Vec2 m_LocalPositionOffset{0, 0};   ///< (local X, local Z)
    Vec3 m_LocalRotation{0, 0, 0};      ///< Euler angles in degrees, each 0 to below 360
    std::vector<Vec2> m_ScrewPositions; ///< each screw relative to the piece: (local X, local Z)
    bool operator==(const BoardPlankSetup&) const = default;
};

/// One board.
struct BoardLevelSetup
{
    std::string m_Name;
    std::vector<BoardPlankSetup> m_Planks; ///< in hierarchy order
    bool operator==(const BoardLevelSetup&) const = default;
};

namespace BoardLevelIO
{
/// The folder of saved boards below the user's data folder.
inline constexpr const char* kFolderName = "BoardLevels";
/// Limits of a readable board (a file beyond them is refused with a message).
inline constexpr size_t kMaxFileBytes = 4u * 1024u * 1024u;
inline constexpr size_t kMaxPlanks = 64;
inline constexpr size_t kMaxScrewsPerPlank = 32;
inline constexpr float kMaxCoordinate = 1.0e4f;

/// Whether `name` can name a saved board: 1 to 64 printable characters, no path separator ('/',
/// '\\', ':'), no "..", no leading dot. Otherwise `error` says why, in words a designer can act on.
bool IsValidBoardName(const std::string& name, std::string& error);
/// The JSON text of a board (the shape above), indented.
std::string Serialize(const BoardLevelSetup& setup);
/// Parses a board; on failure nullptr with `error` naming the bad field.
std::shared_ptr<BoardLevelSetup> Parse(const std::string& jsonText, std::string& error);

/// The board folder: <dataDir>/BoardLevels. Empty until SetDataFolder (tests and the program set it).
std::string Folder();
/// Sets the user's data folder (the board folder is below it). Part of the game-wide reset: "" again.
void SetDataFolder(const std::string& dataDir);
/// Whether a saved board of that name exists.
bool Exists(const std::string& name);
/// Writes <Folder()>/NAME.json atomically (own temporary file, synced, renamed over the old file, the
/// folder synced). False with `error` set when the name is refused or the file cannot be written;
/// the old file is then untouched.
bool Save(const BoardLevelSetup& setup, std::string& error);
/// The same into another board folder; touches no game-wide state, so it may run on a worker thread.
bool SaveTo(const std::string& folder, const BoardLevelSetup& setup, std::string& error);
/// Reads the board NAME; nullptr with `error` ("BoardLevels/NAME.json: what is wrong") otherwise.
std::shared_ptr<BoardLevelSetup> Load(const std::string& name, std::string& error);
/// The names of every readable saved board, sorted. An unreadable file is reported as an error
/// with its file name and skipped.
std::vector<std::string> ListReadable();
} // namespace BoardLevelIO

namespace BoardLevelPlay
{
/// The level record the game plays for a board: each piece's polygon turned and flipped as on the
/// board and placed at its offset (scale 1, piece offsets zero, so the finished object is the board
/// as laid out), its screws where they lie on the board, and the outline of the pieces together
/// (their union, holes filled) as the master outline, or their convex hull when they do not hang
/// together. nullptr with `error` when a piece names a wood piece that does not exist or the
/// board has no piece.
std::shared_ptr<PuzzleLevelData> ToPuzzleLevel(const BoardLevelSetup& setup, std::string& error);
} // namespace BoardLevelPlay
