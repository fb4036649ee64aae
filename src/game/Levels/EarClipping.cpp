#include "game/Levels/EarClipping.h"

#include <algorithm>
#include <bit>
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
    /// Fills the grid with `pts` inside the box given (reusing the storage of the last outline).
    void Reset(const std::vector<Vec2>& pts, float minX, float minY, float maxX, float maxY)
    {
        m_minX = minX;
        m_minY = minY;
        m_magnitude =
            std::max(std::max(std::abs(minX), std::abs(maxX)), std::max(std::abs(minY), std::abs(maxY)));
        const size_t n = pts.size();
        const float w = maxX - minX, h = maxY - minY;
        // About two cells per point; outlines are curves, so most cells stay empty, and an ear's box
        // holds few points besides its own.
        const double cells = 2.0 * double(n);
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
        m_fill.assign(m_start.begin(), m_start.end() - 1);
        for (size_t i = 0; i < n; ++i)
            m_items[m_fill[m_cellOf[i]]++] = uint32_t(i);
        m_removed.assign(n, 0);
        m_live = n;
    }

    bool Removed(uint32_t i) const { return m_removed[i] != 0; }
    int CellX(float x) const { return Cell(x - m_minX, m_invW, m_nx); }
    int CellY(float y) const { return Cell(y - m_minY, m_invH, m_ny); }

    /// Takes point i out of the grid. Cut points are skipped by a flag until they are as many as
    /// the remaining ones; then the cells are packed again, so a query visits at most as many cut
    /// points as remaining ones, and a row's cells stay one run of slots.
    void Remove(uint32_t i)
    {
        m_removed[i] = 1;
        --m_live;
        if (m_items.size() - m_live <= m_live) return;
        uint32_t to = 0;
        for (size_t c = 0; c + 1 < m_start.size(); ++c)
        {
            const uint32_t from = m_start[c], end = m_start[c + 1];
            m_start[c] = to;
            for (uint32_t k = from; k < end; ++k)
                if (!m_removed[m_items[k]]) m_items[to++] = m_items[k];
        }
        m_start.back() = to;
        m_items.resize(to);
    }

    /// Calls f(index) for the remaining points of the cells near the triangle a, b, c (every point
    /// the triangle test can admit among them); stops when f returns true.
    template <class F> bool AnyNear(Vec2 a, Vec2 b, Vec2 c, F&& f) const
    {
        const float x0 = std::min(a.x, std::min(b.x, c.x)), x1 = std::max(a.x, std::max(b.x, c.x));
        const float y0 = std::min(a.y, std::min(b.y, c.y)), y1 = std::max(a.y, std::max(b.y, c.y));
        const int cx0 = CellX(x0), cx1 = CellX(x1), cy0 = CellY(y0), cy1 = CellY(y1);
        auto wholeBox = [&]
        {
            for (int cy = cy0; cy <= cy1; ++cy)
                if (AnyInRow(cy, cx0, cx1, f)) return true;
            return false;
        };
        if (cy1 - cy0 < 3 || cx1 - cx0 < 7) return wholeBox();
        // Few points in the box: testing them all is cheaper than narrowing the rows down.
        size_t inBox = 0;
        for (int cy = cy0; cy <= cy1; ++cy)
        {
            const uint32_t* row = m_start.data() + size_t(cy) * size_t(m_nx);
            inBox += row[cx1 + 1] - row[cx0];
        }
        if (inBox <= 8 * size_t(cy1 - cy0 + 1)) return wholeBox();
        // A large box: per row only the cells the triangle comes near. Each row's span is taken over
        // the band of the rows above and below it too and widened by a cell, far more than the
        // rounding of the cell mapping and of the triangle test, so no point the test would admit
        // is left out. (When coordinates are large against the cells, rounding could reach a
        // neighbouring band: the whole box is scanned then.)
        const float cellH = 1.0f / m_invH, cellW = 1.0f / m_invW;
        const float slack = 1e-5f * ((x1 - x0) + (y1 - y0) + m_magnitude);
        if (slack > 0.25f * cellH || slack > 0.25f * cellW) return wholeBox();
        // The triangle's extent along the lines between the rows, lines cy0 - 1 to cy1 + 2.
        const Vec2 t[3] = {a, b, c};
        const int lines = cy1 - cy0 + 4;
        m_lineLo.resize(size_t(lines));
        m_lineHi.resize(size_t(lines));
        for (int l = 0; l < lines; ++l)
        {
            const float y = m_minY + float(cy0 - 1 + l) * cellH;
            float lo = INFINITY, hi = -INFINITY;
            for (int e = 0; e < 3; ++e)
            {
                const Vec2 p = t[e], q = t[e == 2 ? 0 : e + 1];
                if ((p.y - y) * (q.y - y) < 0.0f)
                {
                    const float x = p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x);
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            }
            m_lineLo[size_t(l)] = lo;
            m_lineHi[size_t(l)] = hi;
        }
        for (int cy = cy0; cy <= cy1; ++cy)
        {
            // Band of rows cy - 1 to cy + 1: lines cy - 1 and cy + 2, and the corners between them.
            const size_t top = size_t(cy - cy0), bottom = top + 3;
            float lo = std::min(m_lineLo[top], m_lineLo[bottom]);
            float hi = std::max(m_lineHi[top], m_lineHi[bottom]);
            const float yLo = m_minY + float(cy - 1) * cellH, yHi = m_minY + float(cy + 2) * cellH;
            for (const Vec2& p : t)
                if (p.y >= yLo && p.y <= yHi) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
            if (!(lo <= hi)) continue;
            const int from = std::max(cx0, CellX(lo - cellW));
            const int to = std::min(cx1, CellX(hi + cellW));
            if (from <= to && AnyInRow(cy, from, to, f)) return true;
        }
        return false;
    }

private:
    template <class F> bool AnyInRow(int cy, int cx0, int cx1, F& f) const
    {
        const uint32_t* row = m_start.data() + size_t(cy) * size_t(m_nx);
        for (uint32_t k = row[cx0], end = row[cx1 + 1]; k < end; ++k)
            if (const uint32_t p = m_items[k]; !m_removed[p] && f(p)) return true;
        return false;
    }
    static int Cell(float d, float inv, int count)
    {
        const float t = d * inv;
        if (!(t > 0.0f)) return 0;
        if (t >= float(count)) return count - 1;
        return int(t);
    }
    float m_minX = 0, m_minY = 0;
    float m_magnitude = 0; ///< the largest |coordinate|
    float m_invW = 0, m_invH = 0;
    int m_nx = 1, m_ny = 1;
    std::vector<uint32_t> m_start; ///< first slot of each cell in m_items (and the end of the last)
    std::vector<uint32_t> m_items; ///< point indices, cell by cell
    std::vector<uint8_t> m_removed;
    size_t m_live = 0;
    std::vector<uint32_t> m_cellOf, m_fill;        ///< scratch of Reset
    mutable std::vector<float> m_lineLo, m_lineHi; ///< scratch of AnyNear
};

// Counts of the remaining corners over ranges of walk positions (a Fenwick tree).
class LiveCount
{
public:
    /// Counts nothing until Build: most outlines never need a jump.
    void Reset() { m_built = false; }
    bool Built() const { return m_built; }
    /// Every position 0 .. n - 1 for which `remaining` says so.
    template <class Remaining> void Build(size_t n, Remaining&& remaining)
    {
        m_built = true;
        m_tree.assign(n + 1, 0);
        for (size_t i = 1; i <= n; ++i)
        {
            m_tree[i] += remaining(uint32_t(i - 1)) ? 1 : 0;
            if (const size_t up = i + (i & (~i + 1)); up <= n) m_tree[up] += m_tree[i];
        }
    }
    void Remove(uint32_t k)
    {
        if (!m_built) return;
        for (size_t i = size_t(k) + 1; i < m_tree.size(); i += i & (~i + 1))
            --m_tree[i];
    }
    /// Remaining corners at positions 0 .. k - 1.
    uint32_t Before(uint32_t k) const
    {
        uint32_t sum = 0;
        for (size_t i = k; i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

private:
    std::vector<uint32_t> m_tree;
    bool m_built = false;
};

// A set of walk positions with "the first one at or after k" in a few word scans.
class PositionSet
{
public:
    /// Every position 0 .. n - 1.
    void Reset(size_t n)
    {
        m_words.assign((n + 63) / 64, ~uint64_t(0));
        m_summary.assign((m_words.size() + 63) / 64, 0);
        if (n % 64) m_words.back() = (uint64_t(1) << (n % 64)) - 1;
        for (size_t w = 0; w < m_words.size(); ++w)
            if (m_words[w]) m_summary[w / 64] |= uint64_t(1) << (w % 64);
    }
    bool Contains(uint32_t k) const { return (m_words[k / 64] >> (k % 64)) & 1; }
    void Insert(uint32_t k)
    {
        m_words[k / 64] |= uint64_t(1) << (k % 64);
        m_summary[k / 4096] |= uint64_t(1) << ((k / 64) % 64);
    }
    void Erase(uint32_t k)
    {
        uint64_t& word = m_words[k / 64];
        word &= ~(uint64_t(1) << (k % 64));
        if (!word) m_summary[k / 4096] &= ~(uint64_t(1) << ((k / 64) % 64));
    }
    /// The first member at or after k, or kNone.
    uint32_t FirstFrom(uint32_t k) const
    {
        size_t w = k / 64;
        if (w >= m_words.size()) return kNone;
        if (const uint64_t bits = m_words[w] & (~uint64_t(0) << (k % 64)))
            return uint32_t(w * 64 + size_t(std::countr_zero(bits)));
        ++w;
        for (size_t s = w / 64; s < m_summary.size(); ++s)
        {
            uint64_t bits = m_summary[s];
            if (s == w / 64) bits &= (w % 64) ? (~uint64_t(0) << (w % 64)) : ~uint64_t(0);
            if (bits)
            {
                const size_t word = s * 64 + size_t(std::countr_zero(bits));
                return uint32_t(word * 64 + size_t(std::countr_zero(m_words[word])));
            }
        }
        return kNone;
    }
    static constexpr uint32_t kNone = ~uint32_t(0);

private:
    std::vector<uint64_t> m_words;
    std::vector<uint64_t> m_summary;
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
    // The walk's storage is kept from one outline to the next: a level triangulates many outlines
    // at once, and fresh pages cost more than the walk over them.
    struct Walk
    {
        std::vector<uint32_t> order, next, prev, blockedBy, firstBlocked, nextBlocked, prevBlocked;
        std::vector<Vec2> pts;
        Grid grid;
        LiveCount live;
        PositionSet unknown;
    };
    static thread_local Walk walk;
    // Walk order: counter-clockwise.
    std::vector<uint32_t>& order = walk.order;
    order.resize(n);
    const bool ccw = SignedArea(points) > 0.0f;
    for (size_t i = 0; i < n; ++i)
        order[i] = uint32_t(ccw ? i : n - 1 - i);

    std::vector<Vec2>& pts = walk.pts;
    pts.resize(n);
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

    // Positions k in walk order, linked in a ring; a cut corner leaves the grid.
    //
    // The walk tries corner after corner, but what it finds at a corner only changes when one of
    // its neighbours is cut away (new neighbours) or when the point that kept it from being an ear
    // is cut. So each corner remembers that it is no ear, and why; the walk skips such corners in
    // one jump, counting them off its tries as if it had tried them, and finds exactly the ears,
    // in exactly the order, of a walk that tries every corner.
    Grid& grid = walk.grid;
    grid.Reset(pts, minX, minY, maxX, maxY);
    constexpr uint32_t kNone = PositionSet::kNone;
    std::vector<uint32_t>&next = walk.next, &prev = walk.prev;
    next.resize(n);
    prev.resize(n);
    for (size_t k = 0; k < n; ++k)
    {
        next[k] = uint32_t(k + 1 < n ? k + 1 : 0);
        prev[k] = uint32_t(k > 0 ? k - 1 : n - 1);
    }
    LiveCount& live = walk.live;
    live.Reset();
    PositionSet& unknown = walk.unknown; // corners whose ear test has to be run (again)
    unknown.Reset(n);
    // Corners known to be no ear because of a blocking point, in one list per blocking point.
    std::vector<uint32_t>&blockedBy = walk.blockedBy, &firstBlocked = walk.firstBlocked,
    &nextBlocked = walk.nextBlocked, &prevBlocked = walk.prevBlocked;
    for (std::vector<uint32_t>* list : {&blockedBy, &firstBlocked, &nextBlocked, &prevBlocked})
        list->assign(n, kNone);
    auto forget = [&](uint32_t c)
    {
        const uint32_t p = blockedBy[c];
        if (p != kNone)
        {
            if (prevBlocked[c] != kNone)
                nextBlocked[prevBlocked[c]] = nextBlocked[c];
            else
                firstBlocked[p] = nextBlocked[c];
            if (nextBlocked[c] != kNone) prevBlocked[nextBlocked[c]] = prevBlocked[c];
            blockedBy[c] = kNone;
        }
        unknown.Insert(c);
    };

    std::vector<uint32_t> out;
    out.reserve(3 * (n - 2));
    size_t remaining = n;
    long count = 2 * long(remaining);
    uint32_t u = uint32_t(n - 1); // the corner tried first is the one after u: the first point
    while (remaining > 2)
    {
        // The next corner after u that needs its test, and how many tries it takes to get there:
        // a few steps along the ring, else one jump.
        uint32_t v = next[u];
        long tries = 1;
        for (int step = 0; step < 8 && !unknown.Contains(v); ++step)
        {
            v = next[v];
            ++tries;
        }
        if (!unknown.Contains(v))
        {
            v = unknown.FirstFrom(u + 1 < n ? u + 1 : 0);
            if (v == kNone) v = unknown.FirstFrom(0);
            if (v == kNone) break; // no corner can become an ear: the tries run out
            if (!live.Built()) live.Build(n, [&](uint32_t k) { return !grid.Removed(k); });
            tries = v > u ? long(live.Before(v + 1) - live.Before(u + 1))
                          : long(remaining) - long(live.Before(u + 1) - live.Before(v + 1));
        }
        if (tries > count) break;
        count -= tries;

        const uint32_t w = next[v], a0 = prev[v];
        const Vec2 a = pts[a0], b = pts[v], c = pts[w];
        uint32_t blocker = kNone;
        bool ear = IsStrictlyConvex(a, b, c);
        if (ear)
            ear = !grid.AnyNear(a, b, c,
                                [&](uint32_t p)
                                {
                                    if (p == a0 || p == v || p == w || !InsideOrOn(a, b, c, pts[p]))
                                        return false;
                                    blocker = p;
                                    return true;
                                });
        unknown.Erase(v);
        if (ear)
        {
            out.push_back(order[a0]);
            out.push_back(order[v]);
            out.push_back(order[w]);
            next[a0] = w;
            prev[w] = a0;
            grid.Remove(v);
            live.Remove(v);
            for (uint32_t k = firstBlocked[v]; k != kNone;)
            {
                const uint32_t following = nextBlocked[k];
                blockedBy[k] = kNone;
                unknown.Insert(k);
                k = following;
            }
            firstBlocked[v] = kNone;
            forget(a0);
            forget(w);
            --remaining;
            count = 2 * long(remaining);
            u = w;
        }
        else
        {
            if (blocker != kNone)
            {
                blockedBy[v] = blocker;
                prevBlocked[v] = kNone;
                nextBlocked[v] = firstBlocked[blocker];
                if (nextBlocked[v] != kNone) prevBlocked[nextBlocked[v]] = v;
                firstBlocked[blocker] = v;
            }
            u = v;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}
} // namespace EarClipping
