#pragma once
// The largest fully opaque UI quad in a frame (a window's panel, a solid bar): nothing drawn before
// it shows inside it, so the scene and the UI beneath need not be shaded there. On a software
// rasteriser a window over a moving board otherwise pays for the board, the window's backdrop and
// its drop shadow under every pixel of the panel. No GL: it reads the textures' own pixels.
#include "engine/render/gl/FrameDamage.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

struct UiDrawData;
class Texture2D;

struct UiOccluder
{
    size_t batch = 0, firstIndex = 0; ///< where the quad's triangles start in the draw data
    PixelArea box;                    ///< frame pixels it covers whole, edges left out
    bool found = false;
    /// Every texel it reads (the filter's reach included) is `texel`, or it has no texture: each
    /// of its pixels is its vertices' colour times `texel`, with no texture read.
    bool plain = false;
    Rgba texel = Rgba::White();
};

class UiOccluderFinder
{
public:
    /// Quads smaller than this many pixels a side are not worth the split areas.
    static constexpr int kMinSide = 64;
    /// The largest opaque quad of `data` in a `width` x `height` frame: an axis-aligned rectangle
    /// of one opaque colour, plain or drawn from texels that are all opaque (and at least at their
    /// own size, so no coarser mip level blends in their neighbours). Glyph batches never count.
    UiOccluder Find(const UiDrawData* data, int width, int height);
    /// Are the texels under the texture rectangle [u0, u1] x [v0, v1] (and the filter's reach
    /// around it) all opaque? Remembered per texture version.
    bool OpaqueTexels(const Texture2D& texture, float u0, float v0, float u1, float v1);
    /// The same texels, when they are also all of one colour: that colour.
    bool UniformTexels(const Texture2D& texture, float u0, float v0, float u1, float v1, Rgba& colour);

private:
    struct Texels
    {
        bool opaque = false, uniform = false;
        Rgba colour;
    };
    const Texels& Look(const Texture2D& texture, float u0, float v0, float u1, float v1);
    std::unordered_map<uint64_t, Texels> m_known;
    Texels m_none;
};
