#pragma once
// What the UI toolkit hands the renderer each frame: textured, coloured triangles in screen pixels
// (origin bottom-left), in drawing order, each batch with one texture and an optional clip rectangle.
// The renderer draws them after every 3D camera, with alpha blending and no depth test.
#include "engine/math/Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Texture2D;

struct UiVertex
{
    Vec2 position; ///< screen pixels
    Vec2 uv;
    Rgba color; ///< multiplied with the texture (premultiplied alpha is not used)
};

struct UiBatch
{
    std::shared_ptr<Texture2D> texture; ///< nullptr: plain colour
    bool alphaIsCoverage = false; ///< true for glyph textures: sample .a as coverage, colour from vertices
    bool hasClip = false;
    Rect clip; ///< screen pixels
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices; ///< three per triangle, into this batch's vertices

    /// Is quad `q` (vertices 4q to 4q+3, indices 6q to 6q+5) the axis-aligned rectangle from `lo`
    /// to `hi`, its two triangles drawn from its own four corners?
    bool QuadIsRectangle(size_t q, Vec2 lo, Vec2 hi) const
    {
        for (size_t i = q * 4; i < q * 4 + 4; ++i)
        {
            const Vec2 p = vertices[i].position;
            if ((p.x != lo.x && p.x != hi.x) || (p.y != lo.y && p.y != hi.y)) return false;
        }
        for (size_t i = q * 6; i < q * 6 + 6; ++i)
            if (indices[i] < q * 4 || indices[i] >= q * 4 + 4) return false;
        return true;
    }
};

struct UiDrawData
{
    std::vector<UiBatch> batches;
    void Clear() { batches.clear(); }

    /// Calls `f(batch, quad)`, in drawing order, for each quad of a plain batch (no texture, no
    /// clip, nothing but quads) that is an axis-aligned rectangle over every pixel of a `width` x
    /// `height` frame: what may cover or fade the whole frame.
    template <class F> void ForEachFrameQuad(int width, int height, F&& f) const
    {
        for (size_t k = 0; k < batches.size(); ++k)
        {
            const UiBatch& b = batches[k];
            if (b.texture || b.hasClip || b.vertices.size() % 4 != 0 ||
                b.indices.size() != b.vertices.size() / 4 * 6)
                continue;
            for (size_t q = 0; q * 4 < b.vertices.size(); ++q)
            {
                const UiVertex* v = &b.vertices[q * 4];
                Vec2 lo = v[0].position, hi = v[0].position;
                for (int i = 1; i < 4; ++i)
                {
                    lo = glm::min(lo, v[i].position);
                    hi = glm::max(hi, v[i].position);
                }
                if (lo.x <= 0 && lo.y <= 0 && hi.x >= float(width) && hi.y >= float(height) &&
                    b.QuadIsRectangle(q, lo, hi))
                    f(k, q);
            }
        }
    }
};

/// Set by the UI toolkit: produces this frame's UI draw data (nullptr or empty when no UI exists).
/// The renderer calls it once per frame after the 3D cameras.
class IUiDrawSource
{
public:
    virtual ~IUiDrawSource() = default;
    virtual const UiDrawData* BuildDrawData() = 0;
};
