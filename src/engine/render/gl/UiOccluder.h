#pragma once
// The largest fully opaque UI quad in a frame (a window's panel, a solid bar): nothing drawn before
// it shows inside it, so the scene and the UI beneath need not be shaded there. On a software
// rasteriser a window over a moving board otherwise pays for the board, the window's backdrop and
// its drop shadow under every pixel of the panel. No GL: it reads the textures' own pixels.
#include "engine/render/gl/FrameDamage.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct UiBatch;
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
    /// Or every row of its texels is of one colour (a shade running from top to bottom; `rampAxis`
    /// 1), or every column (0), and its four corners are of one colour: the filtered texels are
    /// then linear between `ramp`'s stops (frame coordinates along that axis, rising, the first
    /// and the last on its edges), which vertex colours give with no texture read either.
    struct Stop
    {
        float at = 0;
        Rgba colour;
    };
    int rampAxis = -1;
    std::vector<Stop> ramp;
};

class UiOccluderFinder
{
public:
    /// Quads smaller than this many pixels a side are not worth the split areas.
    static constexpr int kMinSide = 64;
    /// A ramp of more stops than this is drawn from its texture.
    static constexpr size_t kMostStops = 128;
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
        /// Every row (column) of one colour: the rows' colours from the first row looked at up,
        /// else the columns' from the left; empty when neither.
        bool rows = false;
        std::vector<Rgba> lines;
        int first = 0; ///< the row or column of lines[0]
    };
    const Texels& Look(const Texture2D& texture, float u0, float v0, float u1, float v1);
    /// The stops of `o`'s ramp for quad `q` of `b` (lo, hi: its corners), when its texels make one.
    void FindRamp(const UiBatch& b, size_t q, Vec2 lo, Vec2 hi, UiOccluder& o);
    std::unordered_map<uint64_t, Texels> m_known;
    Texels m_none;
};
