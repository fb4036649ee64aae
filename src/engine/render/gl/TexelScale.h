#pragma once
// How many texels a pixel of a drawn mesh spans. A texture seen no smaller than its texels reads
// only its top level whatever its mip chain says, so its draw may sample that level alone: a
// software rasteriser then skips working out a level for every pixel, and the picture is the same.
// No GL here.
#include "engine/math/Math.h"

#include <cstddef>
#include <cstdint>

class Mesh;
struct UiVertex;

namespace TexelScale
{
/// Texels per pixel at or below which a draw is taken to be magnified everywhere (its rasteriser
/// reads the top level only below 1; the margin covers the neighbouring pixels it differences).
constexpr float kMagnified = 0.75f;

/// The most texels of a `texels`-sized texture (uv scaled and moved by `st`: x, y scale, z, w
/// offset) that one pixel steps over along any screen direction, at any corner of the
/// `submesh` triangles of `mesh` that face the camera (`frontCw`: clockwise on screen is the
/// front), drawn with `model` through `viewProjection` into `viewport` (pixels). Infinity when a
/// corner lies behind the camera or the mesh has no texture coordinates; 0 when no triangle faces
/// the camera.
float MostTexelsPerPixel(const Mesh& mesh, int submesh, const Mat4& model, const Mat4& viewProjection,
                         const Rect& viewport, Vec2 texels, Vec4 st, bool frontCw);
/// The same for UI triangles, flat on the screen: `count` indices from `indices` into `vertices`
/// (screen pixels and uv of a `texels`-sized texture). 0 when no triangle covers any pixel;
/// infinity for an index outside the `vertexCount` vertices.
float MostTexelsPerPixel(const UiVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t count,
                         Vec2 texels);
} // namespace TexelScale
