#pragma once
// What makes a level record playable, as the level tool and the loader's callers judge it.
#include "game/Levels/PuzzleLevelData.h"

#include <string>
#include <vector>

namespace LevelCheck
{
/// Board area the game camera frames, in board units (x across, y = board Z).
inline constexpr float kBoardHalfWidth = 5.0f;
inline constexpr float kBoardHalfHeight = 7.0f;
/// The bevel insets every side by this much; a screw needs this much clearance too.
inline constexpr float kBevelInset = 0.3f;
/// Narrowest part of a piece that keeps a front face.
inline constexpr float kMinPieceWidth = 0.6f;

/// Every problem of a record, one readable sentence each (empty when it passes):
/// polygons of 3+ points, simple and counter-clockwise; every piece has a screw on its flat front
/// face (inside and at least 0.3 from the outline); no part narrower than 0.6; the pieces at their
/// board places stay on the board and do not overlap; the pieces together cover the master.
std::vector<std::string> Check(const PuzzleLevelData& record);

/// The checks of one outline on its own (3+ points, simple, counter-clockwise, nowhere narrower
/// than 0.6 at `scale`), each problem starting with `what`. For tools that cut pieces.
std::vector<std::string> CheckOutlineShape(const std::vector<Vec2>& points, float scale,
                                           const std::string& what);
} // namespace LevelCheck
