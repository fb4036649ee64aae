#pragma once
// The shape-bar preview of a piece: a 256 x 256 white silhouette on a transparent ground, the
// polygon fitted so its longer side spans 217.6 pixels around pixel 128. Outline cells are drawn
// with Bresenham lines, the outside is flooded from cell (0, 0), and the untouched cells become
// opaque white. Pixel (x, y) counts from the left column and the bottom row.
#include "engine/math/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

#include <array>
#include <memory>
#include <vector>

class PieceImageCreator : public Component
{
public:
    static constexpr int kSize = 256;
    /// Grid of marked cells, addressed as [x, y] through Cell(). Rows are stored contiguously, as
    /// the fill walks along rows and the pixels are written row by row.
    struct Grid
    {
        std::array<uint8_t, kSize * kSize> cells{};
        uint8_t& Cell(int x, int y) { return cells[size_t(y) * kSize + size_t(x)]; }
        uint8_t Cell(int x, int y) const { return cells[size_t(y) * kSize + size_t(x)]; }
    };

    /// New preview texture (256 x 256 RGBA8, mip chain, linear, trilinear). The caller owns it.
    /// A polygon without points or with a zero-width or zero-height box gives a transparent image
    /// and a warning, since it has no inside to show.
    static std::shared_ptr<Texture2D> CreatePreviewTextureFromOutline(const std::vector<Vec2>& outlinePoints);

    /// The marked grid the image is made from (outline drawn, outside flooded).
    static void RasterizeOutline(const std::vector<Vec2>& outlinePoints, Grid& grid);

private:
    static void DrawLine(Grid& imageArray, int x0, int y0, int x1, int y1);
    static void FloodFill(Grid& imageArray, Vec2i pt, int sideLength);
};
