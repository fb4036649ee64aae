#include "game/Levels/PieceImageCreator.h"

#include "engine/core/Log.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr float kFit = 217.6f; // 85 % of the image for the longer side of the box
constexpr float kCentre = 128.0f;
} // namespace

void PieceImageCreator::DrawLine(Grid& imageArray, int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = (dx > dy ? dx : -dy) / 2;
    for (;;)
    {
        if (x0 >= 0 && x0 < kSize && y0 >= 0 && y0 < kSize) imageArray.Cell(x0, y0) = 1;
        if (x0 == x1 && y0 == y1) break;
        const int e2 = err;
        if (e2 > -dx)
        {
            err -= dy;
            x0 += sx;
        }
        if (e2 < dy)
        {
            err += dx;
            y0 += sy;
        }
    }
}

void PieceImageCreator::FloodFill(Grid& imageArray, Vec2i pt, int sideLength)
{
    // Queue-based scan-line fill: take a cell, walk left and then right along its row marking
    // cells, and queue the unmarked cells above and below. A neighbour is queued once per run of
    // unmarked neighbours (the rest of the run is reached along its row), which marks the same
    // cells as queueing every one of them, with far fewer queue entries.
    std::vector<int> queue;
    queue.reserve(size_t(sideLength) * 8);
    queue.push_back(pt.y * sideLength + pt.x);
    uint8_t* cells = imageArray.cells.data();
    const size_t side = size_t(sideLength);
    // Runs are found with memchr/memrchr (cells hold 0 or 1), which scan many cells per step.
    auto firstMarked = [](const uint8_t* from, size_t n) -> size_t
    {
        const void* hit = std::memchr(from, 1, n);
        return hit ? size_t(static_cast<const uint8_t*>(hit) - from) : n;
    };
    auto firstFree = [](const uint8_t* from, size_t n) -> size_t
    {
        const void* hit = std::memchr(from, 0, n);
        return hit ? size_t(static_cast<const uint8_t*>(hit) - from) : n;
    };
    for (size_t head = 0; head < queue.size(); ++head)
    {
        const int x = queue[head] % sideLength, y = queue[head] / sideLength;
        uint8_t* row = cells + size_t(y) * side;
        if (row[x]) continue;
        const void* leftHit = memrchr(row, 1, size_t(x));
        const size_t left = leftHit ? size_t(static_cast<const uint8_t*>(leftHit) - row) + 1 : 0;
        const size_t right = size_t(x) + firstMarked(row + x, side - size_t(x)) - 1; // last free cell
        std::memset(row + left, 1, right - left + 1);
        for (int ny : {y - 1, y + 1})
        {
            if (ny < 0 || ny >= sideLength) continue;
            const uint8_t* next = cells + size_t(ny) * side;
            // Queue one cell of every free run of the neighbouring row that touches [left, right].
            size_t xi = left;
            while (xi <= right)
            {
                xi += firstFree(next + xi, right + 1 - xi);
                if (xi > right) break;
                queue.push_back(ny * sideLength + int(xi));
                xi += firstMarked(next + xi, right + 1 - xi);
            }
        }
    }
}

void PieceImageCreator::RasterizeOutline(const std::vector<Vec2>& outlinePoints, Grid& grid)
{
    grid.cells.fill(0);
    const size_t n = outlinePoints.size();
    Vec2 mn = outlinePoints[0], mx = outlinePoints[0];
    for (const Vec2& p : outlinePoints)
    {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    const Vec2 c = (mn + mx) * 0.5f, size = mx - mn;
    const float k = std::min(kFit / size.x, kFit / size.y);
    std::vector<Vec2i> cells(n);
    for (size_t i = 0; i < n; ++i)
        cells[i] = Vec2i(int(k * (outlinePoints[i].x - c.x) + kCentre),
                         int(k * (outlinePoints[i].y - c.y) + kCentre));
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2i a = cells[i], b = cells[(i + 1) % n];
        DrawLine(grid, a.x, a.y, b.x, b.y);
    }
    FloodFill(grid, Vec2i(0, 0), kSize);
}

std::shared_ptr<Texture2D>
PieceImageCreator::CreatePreviewTextureFromOutline(const std::vector<Vec2>& outlinePoints)
{
    auto texture = std::make_shared<Texture2D>(kSize, kSize, true, true);
    texture->filter = TextureFilter::Trilinear;
    texture->wrap = TextureWrap::Clamp;

    // A polygon with no inside (no points, a line, a point, or coordinates that do not fit) shows nothing.
    bool drawable = !outlinePoints.empty();
    Vec2 mn(0), mx(0);
    if (drawable)
    {
        mn = mx = outlinePoints[0];
        for (const Vec2& p : outlinePoints)
        {
            drawable = drawable && std::isfinite(p.x) && std::isfinite(p.y);
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        const Vec2 size = mx - mn;
        drawable = drawable && size.x > 0 && size.y > 0 && std::isfinite(kFit / size.x) &&
                   std::isfinite(kFit / size.y);
    }
    if (!drawable)
    {
        Log::Warning(Cat("PieceImageCreator: an outline of ", outlinePoints.size(),
                         " points without width or height gives an empty preview"));
        texture->Apply();
        return texture;
    }

    static thread_local Grid grid;
    RasterizeOutline(outlinePoints, grid);
    std::vector<uint8_t>& data = texture->MutableData();
    // Unmarked cells are the inside: opaque white; the rest transparent black.
    // Whole pixels at a time (every channel is 0 or 255), so the loop vectorises.
    const size_t count = grid.cells.size();
    const uint8_t* marked = grid.cells.data();
    uint8_t* out = data.data();
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t v = marked[i] ? 0u : 0xFFFFFFFFu;
        std::memcpy(out + i * 4, &v, 4);
    }
    texture->Apply();
    return texture;
}
