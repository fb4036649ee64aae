#pragma once
// Whole-frame fades folded into the draws beneath them. A plain colour laid over the whole frame,
// partly transparent (the start-up shade lifting, a window's backdrop), would cost one more
// blended pass over every pixel, which a software rasteriser pays in full. Blending it over a
// pixel is linear, rgb * (1 - a) + colour * a, so each draw beneath it mixes it into its own
// output instead, and every clear its clear colour: a pixel built by clears, opaque draws and
// alpha blends comes out as the quad blended over it would make it, within a level of rounding.
// An additive blend cannot be folded (the pixel stops at white before the fade, not after): a
// frame with one draws its fades as they are. No GL: the renderer and the UI pass tell their
// programs what Find found.
#include "engine/math/Math.h"

#include <cstddef>
#include <vector>

struct UiDrawData;

/// What the fades over a draw do to its colour: rgb (clamped to [0, 1], as the frame buffer
/// would) * scale + offset; alpha unchanged.
struct Fade
{
    Vec3 offset{0.0f};
    float scale = 1.0f;

    /// The fade a plain colour blended over a pixel makes.
    static Fade Of(Rgba colour);
    /// This fade with `over` (a fade drawn after it) on top.
    Fade Then(const Fade& over) const { return {offset * over.scale + over.offset, scale * over.scale}; }
    Rgba Apply(Rgba c) const;
    bool None() const { return scale == 1.0f && offset == Vec3(0.0f); }
    bool operator==(const Fade&) const = default;
};

class FrameFade
{
public:
    struct Quad
    {
        size_t batch = 0, firstIndex = 0; ///< where its two triangles start in the draw data
        Fade fade;                        ///< over what is drawn before it: its own and those above
    };
    /// Finds the whole-frame fades of `data` in a `width` x `height` frame: quads of a plain batch
    /// (no texture, no clip) that are axis-aligned rectangles over every pixel, of one colour on
    /// all four corners, not opaque. (An opaque one is a cover: what it hides is not drawn.)
    void Find(const UiDrawData* data, int width, int height);
    void Clear() { m_quads.clear(); }
    /// The fades found, in drawing order; the UI pass leaves these quads out.
    const std::vector<Quad>& Quads() const { return m_quads; }
    /// The fade over everything drawn before the UI (the clears and the cameras).
    Fade Scene() const { return m_quads.empty() ? Fade{} : m_quads[0].fade; }
    /// The fade over what batch `batch` draws from index `index` on (up to its next fade).
    Fade Over(size_t batch, size_t index) const;

private:
    std::vector<Quad> m_quads;
};
