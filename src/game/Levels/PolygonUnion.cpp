/*
 * Merges polygons into the outlines of their union, with holes listed separately. Union turns the
 * inputs into counter-clockwise rings, splits their edges where different rings meet, and welds
 * the split points into shared vertex numbers. It then keeps the directed segments that have no
 * other ring on their right and chains them into loops, whose direction tells outer outlines from
 * holes. One tolerance, derived from the overall size, governs splitting, welding, probing and
 * clean-up, so these steps agree on what counts as touching.
 */
#include "game/Levels/PolygonUnion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>
#include <utility>

namespace PolygonUnion
{
namespace
{
using P = glm::dvec2;
using Ring = std::vector<P>;

double Cross(P a, P b)
{
    return a.x * b.y - a.y * b.x;
}

// Shoelace sum: positive for counter-clockwise rings, negative for clockwise ones. Union relies on
// the sign both to orient its input and to sort its loops.
double Area(const Ring& p)
{
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i)
        a += Cross(p[i], p[(i + 1) % n]);
    return a * 0.5;
}

double SegmentDistance(P a, P b, P p, double* along = nullptr)
{
    const P ab = b - a;
    const double len2 = glm::dot(ab, ab);
    // The clamp keeps the nearest point on the segment; a segment of zero length falls back to the
    // distance from a.
    const double t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    if (along) *along = t;
    return glm::length(p - (a + t * ab));
}

/// Even-odd rule; only asked of points that are not on the ring.
bool Inside(const Ring& ring, P p)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    {
        const P a = ring[i], b = ring[j];
        // The first test is true only when the edge's ends lie on different sides of p.y, so a
        // horizontal edge is skipped before the division by b.y - a.y, and a shared corner is not
        // counted twice.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

double BoundaryDistance(const Ring& ring, P p)
{
    double best = INFINITY;
    for (size_t i = 0, n = ring.size(); i < n; ++i)
        best = std::min(best, SegmentDistance(ring[i], ring[(i + 1) % n], p));
    return best;
}

struct Edge
{
    P a, b;
    int ring;
    std::vector<P> splits; ///< points of other rings on this edge, between its ends
};

/// Points closer than the tolerance are one vertex (a grid of cells of that size, neighbours searched).
class Vertices
{
public:
    explicit Vertices(double tol) : m_tol(tol) {}
    // Returns the number of the first stored point found within the tolerance, or stores p under a
    // new number. Cells are as wide as the tolerance, so a match can only lie in p's cell or the
    // eight around it. A stored point never moves.
    int Id(P p)
    {
        const long long cx = llround(std::floor(p.x / m_tol)), cy = llround(std::floor(p.y / m_tol));
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
            {
                auto it = m_cells.find(Key(cx + dx, cy + dy));
                if (it == m_cells.end()) continue;
                for (int id : it->second)
                    if (glm::length(m_points[size_t(id)] - p) <= m_tol) return id;
            }
        const int id = int(m_points.size());
        m_points.push_back(p);
        m_cells[Key(cx, cy)].push_back(id);
        return id;
    }
    P At(int id) const { return m_points[size_t(id)]; }

private:
    static long long Key(long long x, long long y) { return x * 73856093LL ^ y * 19349663LL; }
    double m_tol;
    std::vector<P> m_points;
    std::unordered_map<long long, std::vector<int>> m_cells;
};

/// Drops points that lie on the straight line between their neighbours (within `tol`).
Ring Straighten(Ring ring, double tol)
{
    bool changed = true;
    while (changed && ring.size() > 3)
    {
        changed = false;
        for (size_t i = 0; i < ring.size() && ring.size() > 3;)
        {
            const size_t n = ring.size();
            const P prev = ring[(i + n - 1) % n], cur = ring[i], next = ring[(i + 1) % n];
            double along = 0;
            // Requiring the nearest place to be strictly between the neighbours keeps the tip of a
            // spike, which lies on their line but beyond one of them.
            const bool between = SegmentDistance(prev, next, cur, &along) <= tol && along > 0 && along < 1;
            if (between || glm::length(cur - prev) <= tol)
            {
                // The index stays put after an erase, since the next point has moved into this
                // slot. The outer loop runs again because a removal can make an earlier point
                // redundant.
                ring.erase(ring.begin() + std::ptrdiff_t(i));
                changed = true;
            }
            else
                ++i;
        }
    }
    return ring;
}
} // namespace

Outlines Union(const std::vector<std::vector<Vec2>>& polygons)
{
    // Counter-clockwise rings in double precision.
    std::vector<Ring> rings;
    P lo(INFINITY), hi(-INFINITY);
    for (const auto& poly : polygons)
    {
        Ring r;
        for (Vec2 v : poly)
            if (r.empty() || P(v) != r.back()) r.emplace_back(v);
        // A polygon that repeats its first point at the end would otherwise get a closing edge of
        // zero length.
        while (r.size() > 1 && r.front() == r.back())
            r.pop_back();
        if (r.size() < 3 || Area(r) == 0) continue;
        if (Area(r) < 0) std::reverse(r.begin(), r.end());
        for (P p : r)
        {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        rings.push_back(std::move(r));
    }
    Outlines out;
    if (rings.empty()) return out;
    const double extent = std::max({hi.x - lo.x, hi.y - lo.y, 1e-9});
    // The tolerance scales with the input: a set of polygons 10 units across gives 1e-6.
    const double tol = 1e-7 * extent;

    std::vector<Edge> edges;
    for (size_t k = 0; k < rings.size(); ++k)
        for (size_t i = 0, n = rings[k].size(); i < n; ++i)
            edges.push_back({rings[k][i], rings[k][(i + 1) % n], int(k), {}});

    // Every place where an edge meets an edge of another ring becomes a point of both.
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j)
        {
            Edge &e = edges[i], &f = edges[j];
            // Only edges of different rings are compared, so a ring that crosses itself gets no
            // point at that crossing.
            if (e.ring == f.ring) continue;
            if (std::min(e.a.x, e.b.x) > std::max(f.a.x, f.b.x) + tol ||
                std::min(f.a.x, f.b.x) > std::max(e.a.x, e.b.x) + tol ||
                std::min(e.a.y, e.b.y) > std::max(f.a.y, f.b.y) + tol ||
                std::min(f.a.y, f.b.y) > std::max(e.a.y, e.b.y) + tol)
                continue;
            // True when p lies on g but away from its ends, which are vertices already. This finds
            // T-shaped contacts and the ends of overlapping collinear stretches, which the
            // parallel test below leaves out.
            auto onInside = [&](const Edge& g, P p) {
                return SegmentDistance(g.a, g.b, p) <= tol && glm::length(p - g.a) > tol &&
                       glm::length(p - g.b) > tol;
            };
            if (onInside(f, e.a)) f.splits.push_back(e.a);
            if (onInside(f, e.b)) f.splits.push_back(e.b);
            if (onInside(e, f.a)) e.splits.push_back(f.a);
            if (onInside(e, f.b)) e.splits.push_back(f.b);
            const P r = e.b - e.a, s = f.b - f.a;
            const double denom = Cross(r, s);
            if (std::abs(denom) <= 1e-12 * glm::length(r) * glm::length(s)) continue; // parallel
            // Positions of the crossing along e and f as fractions. For e from (0, 0) to (4, 0)
            // and f from (1, -1) to (1, 1), denom is 8, t = 2 / 8 = 0.25 and u = 4 / 8 = 0.5, so
            // both edges get the point (1, 0).
            const double t = Cross(f.a - e.a, s) / denom, u = Cross(f.a - e.a, r) / denom;
            const double er = glm::length(r), fs = glm::length(s);
            if (t * er > tol && (1 - t) * er > tol && u * fs > tol && (1 - u) * fs > tol)
            {
                const P x = e.a + t * r;
                e.splits.push_back(x);
                f.splits.push_back(x);
            }
        }

    // The edges cut at those points, as directed segments between shared vertices.
    Vertices vertices(tol);
    struct Segment
    {
        int from, to, ring;
    };
    std::vector<Segment> segments;
    for (Edge& e : edges)
    {
        const P d = e.b - e.a;
        // Splits were found in edge-pair order, so they are sorted along the edge before being
        // linked; the end point is appended afterwards and stays last.
        std::sort(e.splits.begin(), e.splits.end(),
                  [&](P x, P y) { return glm::dot(x - e.a, d) < glm::dot(y - e.a, d); });
        int prev = vertices.Id(e.a);
        e.splits.push_back(e.b);
        for (P p : e.splits)
        {
            const int id = vertices.Id(p);
            // Points welded to the same vertex would give a segment without length, whose
            // direction could not be normalised later.
            if (id != prev) segments.push_back({prev, id, e.ring});
            prev = id;
        }
    }

    // A segment is on the union's outline when the region to its right is outside every other ring.
    // Where two rings share a stretch the other way round they touch there: neither side is outline.
    // Where they share it the same way round, one copy stays.
    std::map<std::pair<int, int>, std::vector<int>> byEnds; // (from, to) -> rings
    for (const Segment& s : segments)
        byEnds[{s.from, s.to}].push_back(s.ring);
    std::vector<Segment> kept;
    for (const Segment& s : segments)
    {
        if (byEnds.count({s.to, s.from})) continue;
        const auto& same = byEnds[{s.from, s.to}];
        // Of several equal copies, the one from the ring with the lowest index stays.
        if (*std::min_element(same.begin(), same.end()) != s.ring) continue;
        const P a = vertices.At(s.from), b = vertices.At(s.to);
        // For a counter-clockwise ring the right side is the outside: direction (1, 0) gives right
        // (0, -1). The midpoint can stand for the whole segment, as edges were already split where
        // other rings meet them.
        const P m = (a + b) * 0.5, dir = glm::normalize(b - a), right(dir.y, -dir.x);
        bool covered = false;
        for (size_t k = 0; k < rings.size() && !covered; ++k)
        {
            if (int(k) == s.ring) continue;
            // Inside cannot judge a point on the ring itself, so a midpoint within the tolerance
            // of the boundary is moved four tolerances to the right first.
            const P probe = BoundaryDistance(rings[k], m) > tol ? m : m + right * (4 * tol);
            covered = Inside(rings[k], probe);
        }
        if (!covered) kept.push_back(s);
    }

    // Loops: from each vertex take the unused segment that turns furthest left, so pieces that touch
    // only at a corner stay separate loops.
    std::unordered_map<int, std::vector<size_t>> outgoing;
    for (size_t i = 0; i < kept.size(); ++i)
        outgoing[kept[i].from].push_back(i);
    std::vector<bool> used(kept.size(), false);
    for (size_t start = 0; start < kept.size(); ++start)
    {
        if (used[start]) continue;
        std::vector<int> loop;
        size_t cur = start;
        bool closed = false;
        while (true)
        {
            // Marking each segment as it is taken guarantees that the walk ends; segments of an
            // open chain stay used and are dropped with it.
            used[cur] = true;
            loop.push_back(kept[cur].from);
            if (kept[cur].to == kept[start].from)
            {
                closed = true;
                break;
            }
            const P in = glm::normalize(vertices.At(kept[cur].to) - vertices.At(kept[cur].from));
            // Lower than any turn, including the -pi given to a reversal, so an unused segment is
            // always accepted if there is one.
            double best = -10;
            size_t next = kept.size();
            for (size_t o : outgoing[kept[cur].to])
            {
                if (used[o]) continue;
                const P d = glm::normalize(vertices.At(kept[o].to) - vertices.At(kept[o].from));
                double turn = std::atan2(Cross(in, d), glm::dot(in, d));
                if (turn >= std::numbers::pi - 1e-12)
                    turn = -std::numbers::pi; // going back is the last choice
                if (turn > best)
                {
                    best = turn;
                    next = o;
                }
            }
            if (next == kept.size()) break; // an open chain: the rings did not meet cleanly here
            cur = next;
        }
        if (!closed) continue;
        Ring ring;
        for (int id : loop)
            ring.push_back(vertices.At(id));
        ring = Straighten(std::move(ring), tol);
        const double area = Area(ring);
        // Drops slivers left by near-touching edges: at an extent of 10 the limit is 1e-6 * 10 =
        // 1e-5 square units.
        if (ring.size() < 3 || std::abs(area) <= tol * extent) continue;
        std::vector<Vec2> points;
        for (P p : ring)
            points.emplace_back(float(p.x), float(p.y));
        (area > 0 ? out.outer : out.holes).push_back(std::move(points));
    }
    auto byArea = [](const std::vector<Vec2>& x, const std::vector<Vec2>& y)
    {
        auto area = [](const std::vector<Vec2>& v)
        {
            Ring r(v.begin(), v.end());
            return std::abs(Area(r));
        };
        // Descending order, so the largest outline and the largest hole come first in their lists.
        return area(x) > area(y);
    };
    std::sort(out.outer.begin(), out.outer.end(), byArea);
    std::sort(out.holes.begin(), out.holes.end(), byArea);
    return out;
}
} // namespace PolygonUnion
