#include "game/Levels/EarClipping.h"

#include <algorithm>
#include <cmath>

namespace EarClipping
{
float SignedArea(const std::vector<Vec2>& points)
{
    const size_t n = points.size();
    float a = 0.0f;
    for (size_t p = n - 1, q = 0; q < n; p = q++)
        a += points[p].x * points[q].y - points[q].x * points[p].y;
    return a * 0.5f;
}

namespace
{
// Uniform grid over the points, so an ear only tests the points whose cells its box touches.
// Cell indices come from one monotone mapping of the coordinates, so every point inside a
// triangle's closed box is found in the box's cells.
class Grid
{
public:
    Grid(const std::vector<Vec2>& pts, float minX, float minY, float maxX, float maxY)
        : m_minX(minX), m_minY(minY)
    {
        const size_t n = pts.size();
        const float w = maxX - minX, h = maxY - minY;
        // About one point per cell on average; outlines are curves, so most cells stay empty.
        const double cells = double(n);
        double aspect = (w > 0 && h > 0) ? double(w) / double(h) : 1.0;
        aspect = std::clamp(aspect, 1e-3, 1e3);
        m_nx = std::clamp(int(std::sqrt(cells * aspect)), 1, 4096);
        m_ny = std::clamp(int(cells / m_nx), 1, 4096);
        m_invW = w > 0 ? float(m_nx) / w : 0.0f;
        m_invH = h > 0 ? float(m_ny) / h : 0.0f;
        m_start.assign(size_t(m_nx) * size_t(m_ny) + 1, 0);
        m_cellOf.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            m_cellOf[i] = uint32_t(CellY(pts[i].y) * m_nx + CellX(pts[i].x));
            ++m_start[m_cellOf[i] + 1];
        }
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_items.resize(n);
        std::vector<uint32_t> fill(m_start.begin(), m_start.end() - 1);
        for (size_t i = 0; i < n; ++i)
            m_items[fill[m_cellOf[i]]++] = uint32_t(i);
    }

    int CellX(float x) const { return Cell(x - m_minX, m_invW, m_nx); }
    int CellY(float y) const { return Cell(y - m_minY, m_invH, m_ny); }

    /// Calls f(index) for the points of every cell overlapping the box; stops when f returns true.
    template <class F> bool Any(float x0, float y0, float x1, float y1, F&& f) const
    {
        const int cx0 = CellX(x0), cx1 = CellX(x1), cy0 = CellY(y0), cy1 = CellY(y1);
        for (int cy = cy0; cy <= cy1; ++cy)
        {
            const uint32_t* row = m_start.data() + size_t(cy) * size_t(m_nx);
            for (uint32_t k = row[cx0], end = row[cx1 + 1]; k < end; ++k)
                if (f(m_items[k])) return true;
        }
        return false;
    }

private:
    static int Cell(float d, float inv, int count)
    {
        const float t = d * inv;
        if (!(t > 0.0f)) return 0;
        if (t >= float(count)) return count - 1;
        return int(t);
    }
    float m_minX, m_minY;
    float m_invW = 0, m_invH = 0;
    int m_nx = 1, m_ny = 1;
    std::vector<uint32_t> m_start;
    std::vector<uint32_t> m_items;
    std::vector<uint32_t> m_cellOf;
};

// Every remaining point tested in turn: used when coordinates are not finite (no grid can hold them).
std::vector<uint32_t> TriangulatePlain(const std::vector<Vec2>& pts, const std::vector<uint32_t>& order)
{
    std::vector<uint32_t> v = order;
    std::vector<uint32_t> out;
    int nv = int(v.size());
    int count = 2 * nv;
    for (int corner = nv - 1; nv > 2;)
    {
        if (count-- <= 0) break;
        int u = corner < nv ? corner : 0;
        corner = u + 1 < nv ? u + 1 : 0;
        const int w = corner + 1 < nv ? corner + 1 : 0;
        const Vec2 a = pts[v[size_t(u)]], b = pts[v[size_t(corner)]], c = pts[v[size_t(w)]];
        bool ear = IsStrictlyConvex(a, b, c);
        for (int p = 0; ear && p < nv; ++p)
            if (p != u && p != corner && p != w && InsideOrOn(a, b, c, pts[v[size_t(p)]])) ear = false;
        if (ear)
        {
            out.insert(out.end(), {v[size_t(u)], v[size_t(corner)], v[size_t(w)]});
            v.erase(v.begin() + corner);
            --nv;
            count = 2 * nv;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}
} // namespace

std::vector<uint32_t> Triangulate(const std::vector<Vec2>& points)
{
    const size_t n = points.size();
    if (n < 3) return {};
    // Walk order: counter-clockwise.
    std::vector<uint32_t> order(n);
    const bool ccw = SignedArea(points) > 0.0f;
    for (size_t i = 0; i < n; ++i)
        order[i] = uint32_t(ccw ? i : n - 1 - i);

    std::vector<Vec2> pts(n);
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    bool finite = true;
    for (size_t k = 0; k < n; ++k)
    {
        pts[k] = points[order[k]];
        finite = finite && std::isfinite(pts[k].x) && std::isfinite(pts[k].y);
        minX = std::min(minX, pts[k].x);
        minY = std::min(minY, pts[k].y);
        maxX = std::max(maxX, pts[k].x);
        maxY = std::max(maxY, pts[k].y);
    }
    if (!finite || !std::isfinite(maxX - minX) || !std::isfinite(maxY - minY))
    {
        std::vector<uint32_t> identity(n);
        for (size_t k = 0; k < n; ++k)
            identity[k] = uint32_t(k);
        std::vector<uint32_t> out = TriangulatePlain(pts, identity);
        for (auto& i : out)
            i = order[i];
        return out;
    }

    // Positions k in walk order, linked in a ring. Cut corners stay in the grid and are skipped by a flag:
    // cheaper than keeping the cells exact, since most queries stop at their first blocker.
    const Grid grid(pts, minX, minY, maxX, maxY);
    std::vector<uint32_t> next(n), prev(n);
    std::vector<uint8_t> removed(n, 0);
    for (size_t k = 0; k < n; ++k)
    {
        next[k] = uint32_t(k + 1 < n ? k + 1 : 0);
        prev[k] = uint32_t(k > 0 ? k - 1 : n - 1);
    }

    std::vector<uint32_t> out;
    out.reserve(3 * (n - 2));
    size_t remaining = n;
    long count = 2 * long(remaining);
    uint32_t u = uint32_t(n - 1); // the corner tried first is the one after u: the first point
    while (remaining > 2)
    {
        if (count-- <= 0) break;
        const uint32_t v = next[u], w = next[v];
        const Vec2 a = pts[u], b = pts[v], c = pts[w];
        bool ear = IsStrictlyConvex(a, b, c);
        if (ear)
        {
            const float x0 = std::min(a.x, std::min(b.x, c.x)), x1 = std::max(a.x, std::max(b.x, c.x));
            const float y0 = std::min(a.y, std::min(b.y, c.y)), y1 = std::max(a.y, std::max(b.y, c.y));
            ear =
                !grid.Any(x0, y0, x1, y1,
                          [&](uint32_t p) {
                              return !removed[p] && p != u && p != v && p != w && InsideOrOn(a, b, c, pts[p]);
                          });
        }
        if (ear)
        {
            out.push_back(order[u]);
            out.push_back(order[v]);
            out.push_back(order[w]);
            next[u] = w;
            prev[w] = u;
            removed[v] = 1;
            --remaining;
            count = 2 * long(remaining);
            u = w;
        }
        else
            u = v;
    }
    std::reverse(out.begin(), out.end());
    return out;
}
} // namespace EarClipping
