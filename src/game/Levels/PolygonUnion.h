#pragma once
// The union of simple polygons: the outlines of the region they cover together. Pieces may overlap,
// lie inside one another or touch along edges and at corners; edges where two pieces meet drop out.
// A board's finished object is the outline of its pieces this way.
#include "engine/math/Math.h"

#include <vector>

namespace PolygonUnion
{
struct Outlines
{
    /// The outer boundaries, counter-clockwise, largest area first. Pieces that touch only at a
    /// corner give separate outlines.
    std::vector<std::vector<Vec2>> outer;
    /// The holes the pieces enclose, clockwise.
    std::vector<std::vector<Vec2>> holes;
};

/// The union of `polygons` (each simple, of either winding; fewer than 3 points are ignored).
/// Points where an outline runs straight on are left out.
Outlines Union(const std::vector<std::vector<Vec2>>& polygons);
} // namespace PolygonUnion
