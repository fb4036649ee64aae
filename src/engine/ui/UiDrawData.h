#pragma once
// What the UI toolkit hands the renderer each frame: textured, coloured triangles in screen pixels
// (origin bottom-left), in drawing order, each batch with one texture and an optional clip rectangle.
// The renderer draws them after every 3D camera, with alpha blending and no depth test.
#include "engine/math/Math.h"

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
};

struct UiDrawData
{
    std::vector<UiBatch> batches;
    void Clear() { batches.clear(); }
};

/// Set by the UI toolkit: produces this frame's UI draw data (nullptr or empty when no UI exists).
/// The renderer calls it once per frame after the 3D cameras.
class IUiDrawSource
{
public:
    virtual ~IUiDrawSource() = default;
    virtual const UiDrawData* BuildDrawData() = 0;
};
