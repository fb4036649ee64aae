#pragma once
// Polygon triangulation by ear clipping, as the piece meshes need it:
//  - Output: indices into `points`, three per triangle, every triangle clockwise in (x, y),
//    whichever way the polygon runs. Fewer than 3 points give no triangles.
//  - The walk goes counter-clockwise (the order is reversed when the signed area is not positive),
//    trying corners in turn starting with the corner at the first point; after an ear is cut the
//    next corner tried is the one after the ear's far neighbour.
//  - A corner is an ear when it is strictly convex (cross product of its two edges at least
//    Math::kEpsilon) and no other remaining point lies inside or on its triangle.
//  - When 2 x (remaining points) tries in a row find no ear, it stops and returns what it has.
//  - The list of triangles is reversed at the end (each one then runs clockwise).
// Blocking points are found through a uniform grid that cut corners leave, and a corner found to be
// no ear is skipped until a neighbour or its blocking point is cut, so traced outlines of 20,000
// points take milliseconds even when they wind or comb; the result is identical to testing every
// remaining point at every corner.
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace EarClipping
{
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& points);

/// Signed area (positive for counter-clockwise polygons), computed in float as the walk uses it.
float SignedArea(const std::vector<Vec2>& points);

/// The strict convexity test of the corner b between a and c (walking a -> b -> c).
inline bool IsStrictlyConvex(Vec2 a, Vec2 b, Vec2 c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= Math::kEpsilon;
}

/// Whether p lies inside or on the counter-clockwise triangle a, b, c. The closed bounding box is
/// part of the test, so rounding never admits a point outside the triangle's box.
inline bool InsideOrOn(Vec2 a, Vec2 b, Vec2 c, Vec2 p)
{
    const float minX = a.x < b.x ? (a.x < c.x ? a.x : c.x) : (b.x < c.x ? b.x : c.x);
    const float maxX = a.x > b.x ? (a.x > c.x ? a.x : c.x) : (b.x > c.x ? b.x : c.x);
    const float minY = a.y < b.y ? (a.y < c.y ? a.y : c.y) : (b.y < c.y ? b.y : c.y);
    const float maxY = a.y > b.y ? (a.y > c.y ? a.y : c.y) : (b.y > c.y ? b.y : c.y);
    if (!(p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY)) return false;
    const float ab = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const float bc = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const float ca = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    return ab >= 0.0f && bc >= 0.0f && ca >= 0.0f;
}
} // namespace EarClipping
