/*
 * Splits a polygon's point list into two lists along an inner path. Cut checks the indices and the
 * path, puts the cut into ascending order and then assembles both pieces from index ranges;
 * CutVectorObject wraps the result in level objects. Failure is reported by an empty optional,
 * with the reason in the caller's string if one was given.
 */
#include "game/Levels/PolygonCut.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace PolygonCut
{
std::optional<Pieces> Cut(const std::vector<Vec2>& points, int startIndex, int endIndex,
                          const std::vector<Vec2>& innerPoints, std::string* error)
{
    const int n = int(points.size());
    auto fail = [&](std::string message) -> std::optional<Pieces>
    {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (startIndex < 0 || startIndex >= n || endIndex < 0 || endIndex >= n)
        return fail(Cat("the cut runs from point ", startIndex, " to point ", endIndex, " of a polygon of ",
                        n, " points"));
    if (startIndex == endIndex) return fail(Cat("the cut starts and ends at the same point ", startIndex));
    if (innerPoints.empty()) return fail("the cut has no point inside the polygon");

    std::vector<Vec2> inner = innerPoints;
    // The inner points run from start to end, so swapping the ends means reversing the path too;
    // otherwise it would join each end to the wrong side.
    if (endIndex < startIndex)
    {
        std::swap(startIndex, endIndex);
        std::reverse(inner.begin(), inner.end());
    }
    const size_t s = size_t(startIndex), e = size_t(endIndex);
    Pieces out;
    out.piece1.reserve(s + 1 + inner.size() + points.size() - e);
    // With six points, S = 1, E = 4 and two inner points this gives P0 P1 N0 N1 P4 P5, and piece 2
    // becomes N1 N0 P1 P2 P3 P4.
    out.piece1.insert(out.piece1.end(), points.begin(), points.begin() + std::ptrdiff_t(s) + 1);
    out.piece1.insert(out.piece1.end(), inner.begin(), inner.end());
    out.piece1.insert(out.piece1.end(), points.begin() + std::ptrdiff_t(e), points.end());
    out.piece2.reserve(inner.size() + e - s + 1);
    // The path is walked backwards here because the piece closes from PE to the last inner point.
    out.piece2.insert(out.piece2.end(), inner.rbegin(), inner.rend());
    out.piece2.insert(out.piece2.end(), points.begin() + std::ptrdiff_t(s),
                      points.begin() + std::ptrdiff_t(e) + 1);
    return out;
}

std::optional<std::pair<PuzzleEditor::VectorObject, PuzzleEditor::VectorObject>>
CutVectorObject(const PuzzleEditor::VectorObject& object, int startIndex, int endIndex,
                const std::vector<Vec2>& innerPoints, std::string* error)
{
    auto pieces = Cut(object.m_Points, startIndex, endIndex, innerPoints, error);
    if (!pieces) return std::nullopt;
    return std::make_pair(PuzzleEditor::VectorObject(pieces->piece1),
                          PuzzleEditor::VectorObject(pieces->piece2));
}
} // namespace PolygonCut
