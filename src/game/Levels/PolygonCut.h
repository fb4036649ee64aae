#pragma once
// Cutting a polygon in two along a path through its inside, as the puzzle editor does it. Shared by
// the editor and the content tools.
//
// With P the polygon's n points, S < E the indices where the cut leaves and rejoins the polygon and
// N0 .. N(k-1) the cut's inner points (k >= 1):
//   piece 1: P0 .. PS, N0 .. N(k-1), PE .. P(n-1)        (S + 1 + k + n - E points)
//   piece 2: N(k-1) .. N0, PS .. PE                      (k + E - S + 1 points)
// Both keep the polygon's winding; PS, PE and the inner points belong to both.
#include "game/Levels/PuzzleLevelData.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PolygonCut
{
struct Pieces
{
    std::vector<Vec2> piece1;
    std::vector<Vec2> piece2;
};

/// The two point lists of a cut. When endIndex < startIndex the two are swapped and the inner
/// points reversed, so the cut always runs from the lower to the higher index. Nothing (and
/// `error` set, if given) when an index is outside the polygon, the two are equal, or there is no
/// inner point.
std::optional<Pieces> Cut(const std::vector<Vec2>& points, int startIndex, int endIndex,
                          const std::vector<Vec2>& innerPoints, std::string* error = nullptr);

/// The same for a VectorObject: two new objects with the pieces' points, zero offset, no screws.
std::optional<std::pair<PuzzleEditor::VectorObject, PuzzleEditor::VectorObject>>
CutVectorObject(const PuzzleEditor::VectorObject& object, int startIndex, int endIndex,
                const std::vector<Vec2>& innerPoints, std::string* error = nullptr);
} // namespace PolygonCut
