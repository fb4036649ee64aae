#include "game/Levels/LevelCheck.h"

#include "engine/core/Log.h"
#include "game/Levels/EarClipping.h"
#include "game/Levels/MeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>

namespace LevelCheck
{
namespace
{
using Poly = std::vector<glm::dvec2>;

double Cross(glm::dvec2 o, glm::dvec2 a, glm::dvec2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int Sign(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool OnSegment(glm::dvec2 a, glm::dvec2 b, glm::dvec2 p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

/// Segments a-b and c-d share any point.
bool SegmentsTouch(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d)
{
    const int d1 = Sign(Cross(c, d, a)), d2 = Sign(Cross(c, d, b)), d3 = Sign(Cross(a, b, c)),
              d4 = Sign(Cross(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) ||
           (d3 == 0 && OnSegment(a, b, c)) || (d4 == 0 && OnSegment(a, b, d));
}

/// Segments cross at a point inside both (not at an end, not along a shared line).
bool SegmentsCrossProperly(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d)
{
    const double scale = std::max({glm::length(b - a), glm::length(d - c), 1e-12});
    const double eps = 1e-9 * scale * scale;
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
           ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

double SegmentDistance(glm::dvec2 a, glm::dvec2 b, glm::dvec2 p)
{
    const glm::dvec2 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * ab));
}

double BoundaryDistance(const Poly& poly, glm::dvec2 p)
{
    double best = INFINITY;
    for (size_t i = 0, n = poly.size(); i < n; ++i)
        best = std::min(best, SegmentDistance(poly[i], poly[(i + 1) % n], p));
    return best;
}

bool Inside(const Poly& poly, glm::dvec2 p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        const glm::dvec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

double Area(const Poly& poly)
{
    double a = 0;
    for (size_t i = 0, n = poly.size(); i < n; ++i)
    {
        const glm::dvec2 p = poly[i], q = poly[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5;
}

struct Box
{
    glm::dvec2 mn{INFINITY}, mx{-INFINITY};
    void Add(glm::dvec2 p)
    {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    bool Overlaps(const Box& o, double margin = 0) const
    {
        return mn.x <= o.mx.x + margin && o.mn.x <= mx.x + margin && mn.y <= o.mx.y + margin &&
               o.mn.y <= mx.y + margin;
    }
};

Box BoxOf(const Poly& poly)
{
    Box b;
    for (auto p : poly)
        b.Add(p);
    return b;
}

/// A uniform grid over the edges of a closed ring (edge i runs from point i to the next), so the
/// questions the checks ask of every point of another outline cost about a row of cells instead
/// of every edge. Each answer is the one the plain loop over all edges gives: an edge is put in
/// every cell its box reaches, widened by far more than the rounding of the tests.
class EdgeIndex
{
public:
    explicit EdgeIndex(const Poly& poly) : m_poly(poly), m_n(poly.size())
    {
        const Box box = BoxOf(poly);
        const double w = box.mx.x - box.mn.x, h = box.mx.y - box.mn.y;
        const double magnitude =
            std::max({std::abs(box.mn.x), std::abs(box.mn.y), std::abs(box.mx.x), std::abs(box.mx.y)});
        if (m_n == 0 || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(magnitude))
            m_nx = m_ny = 1; // one cell holds every edge: the plain loop
        else
        {
            const double aspect = (w > 0 && h > 0) ? std::clamp(w / h, 1e-3, 1e3) : 1.0;
            m_nx = std::clamp(int(std::sqrt(double(m_n) * aspect)), 1, 2048);
            m_ny = std::clamp(int(double(m_n) / m_nx), 1, 2048);
            m_pad = 1e-9 * (w + h + magnitude);
            m_min = box.mn;
            m_inv = glm::dvec2(w > 0 ? m_nx / w : 0.0, h > 0 ? m_ny / h : 0.0);
        }
        // Long edges reach many cells: a coarser grid when the cells would hold too many entries.
        while (m_nx * m_ny > 1 && EntryCount() > 8 * m_n + 64)
        {
            m_nx = std::max(1, m_nx / 2);
            m_ny = std::max(1, m_ny / 2);
            m_inv = glm::dvec2(w > 0 ? m_nx / w : 0.0, h > 0 ? m_ny / h : 0.0);
        }
        std::vector<uint32_t> count(size_t(m_nx) * size_t(m_ny) + 1, 0);
        ForEachEdgeCell([&](size_t, size_t cell) { ++count[cell + 1]; });
        for (size_t c = 1; c < count.size(); ++c)
            count[c] += count[c - 1];
        m_start = count;
        m_edges.resize(count.back());
        ForEachEdgeCell([&](size_t e, size_t cell) { m_edges[count[cell]++] = uint32_t(e); });
    }

    /// Inside(poly, p): the crossings of a ray from p. Every line crosses a closed ring an even
    /// number of times, so the crossings on the left have the parity of those on the right; the
    /// shorter side is counted.
    bool Inside(glm::dvec2 p) const
    {
        if (m_n == 0) return false;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return LevelCheck::Inside(m_poly, p);
        const int cy = CellY(p.y), cx = CellX(p.x);
        const bool right = m_nx - cx <= cx + 1;
        bool in = false;
        const uint32_t* row = m_start.data() + size_t(cy) * size_t(m_nx);
        const int from = right ? cx : 0, to = right ? m_nx - 1 : cx;
        for (int c = from; c <= to; ++c)
            for (uint32_t k = row[c]; k < row[c + 1]; ++k)
            {
                // Edge e joins points e and e + 1; the plain loop takes them as b and a.
                const size_t e = m_edges[k];
                const glm::dvec2 a = m_poly[e + 1 < m_n ? e + 1 : 0], b = m_poly[e];
                // Each edge once: in the first of its cells on the counted side.
                if (std::max(from, CellX(std::min(a.x, b.x) - m_pad)) != c) continue;
                if ((a.y > p.y) != (b.y > p.y) &&
                    (p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) == right)
                    in = !in;
            }
        return in;
    }

    /// BoundaryDistance(poly, p) <= tolerance.
    bool NearBoundary(glm::dvec2 p, double tolerance) const
    {
        const glm::dvec2 reach(tolerance + m_pad);
        return AnyEdge(p - reach, p + reach,
                       [&](size_t e)
                       { return SegmentDistance(m_poly[e], m_poly[(e + 1) % m_n], p) <= tolerance; });
    }

    /// Inside and farther than `tolerance` from the outline.
    bool StrictlyInside(glm::dvec2 p, double tolerance) const
    {
        return Inside(p) && !NearBoundary(p, tolerance);
    }

    /// Calls f(edge) for the edges in the cells the box reaches (an edge may come more than once);
    /// stops when f returns true.
    template <class F> bool AnyEdge(glm::dvec2 lo, glm::dvec2 hi, F&& f) const
    {
        const int cx0 = CellX(lo.x - m_pad), cx1 = CellX(hi.x + m_pad);
        const int cy0 = CellY(lo.y - m_pad), cy1 = CellY(hi.y + m_pad);
        for (int cy = cy0; cy <= cy1; ++cy)
        {
            const uint32_t* row = m_start.data() + size_t(cy) * size_t(m_nx);
            for (uint32_t k = row[cx0], end = row[cx1 + 1]; k < end; ++k)
                if (f(size_t(m_edges[k]))) return true;
        }
        return false;
    }

    const Poly& Points() const { return m_poly; }

private:
    size_t EntryCount() const
    {
        size_t total = 0;
        for (size_t e = 0; e < m_n; ++e)
        {
            const glm::dvec2 a = m_poly[e], b = m_poly[(e + 1) % m_n];
            total += size_t(CellX(std::max(a.x, b.x) + m_pad) - CellX(std::min(a.x, b.x) - m_pad) + 1) *
                     size_t(CellY(std::max(a.y, b.y) + m_pad) - CellY(std::min(a.y, b.y) - m_pad) + 1);
        }
        return total;
    }
    template <class F> void ForEachEdgeCell(F&& f) const
    {
        for (size_t e = 0; e < m_n; ++e)
        {
            const glm::dvec2 a = m_poly[e], b = m_poly[(e + 1) % m_n];
            const int cx0 = CellX(std::min(a.x, b.x) - m_pad), cx1 = CellX(std::max(a.x, b.x) + m_pad);
            const int cy0 = CellY(std::min(a.y, b.y) - m_pad), cy1 = CellY(std::max(a.y, b.y) + m_pad);
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx)
                    f(e, size_t(cy) * size_t(m_nx) + size_t(cx));
        }
    }
    int CellX(double x) const { return Cell((x - m_min.x) * m_inv.x, m_nx); }
    int CellY(double y) const { return Cell((y - m_min.y) * m_inv.y, m_ny); }
    static int Cell(double t, int count)
    {
        if (!(t > 0.0)) return 0;
        if (t >= double(count)) return count - 1;
        return int(t);
    }

    const Poly& m_poly;
    size_t m_n;
    int m_nx = 1, m_ny = 1;
    double m_pad = 0;
    glm::dvec2 m_min{0}, m_inv{0};
    std::vector<uint32_t> m_start; ///< first slot of each cell in m_edges (and the end of the last)
    std::vector<uint32_t> m_edges;
};

std::string Fmt(glm::dvec2 p)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.y);
    return buf;
}

std::string Fmt(double v, int digits = 2)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

/// The first place where two edges of a closed ring meet other than at their shared corner.
struct Crossing
{
    size_t a, b;
};
std::optional<Crossing> FindSelfContact(const Poly& poly)
{
    const size_t n = poly.size();
    std::vector<size_t> edges(n);
    std::iota(edges.begin(), edges.end(), size_t(0));
    auto minX = [&](size_t e) { return std::min(poly[e].x, poly[(e + 1) % n].x); };
    auto maxX = [&](size_t e) { return std::max(poly[e].x, poly[(e + 1) % n].x); };
    std::sort(edges.begin(), edges.end(), [&](size_t a, size_t b) { return minX(a) < minX(b); });
    for (size_t s = 0; s < n; ++s)
    {
        const size_t i = edges[s];
        const double endX = maxX(i);
        for (size_t t = s + 1; t < n && minX(edges[t]) <= endX; ++t)
        {
            size_t a = std::min(i, edges[t]), b = std::max(i, edges[t]);
            const glm::dvec2 p0 = poly[a], p1 = poly[(a + 1) % n], q0 = poly[b], q1 = poly[(b + 1) % n];
            const bool adjacent = b == a + 1 || (a == 0 && b == n - 1);
            if (adjacent)
            {
                // Neighbours share one corner; they fault only when they run back along each other.
                const glm::dvec2 shared = b == a + 1 ? p1 : p0;
                const glm::dvec2 u = (b == a + 1 ? p0 : p1) - shared, v = (b == a + 1 ? q1 : q0) - shared;
                if (std::abs(u.x * v.y - u.y * v.x) <= 1e-12 * (glm::dot(u, u) + glm::dot(v, v)) &&
                    glm::dot(u, v) > 0)
                    return Crossing{a, b};
                continue;
            }
            if (SegmentsTouch(p0, p1, q0, q1)) return Crossing{a, b};
        }
    }
    return std::nullopt;
}

Poly ToBoard(const std::vector<Vec2>& pts, double scale, Vec2 offset = {0, 0})
{
    Poly out(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        out[i] = glm::dvec2(pts[i]) * scale + glm::dvec2(offset);
    return out;
}

/// Checks one outline's shape; false when it is too broken for the later checks.
bool CheckOutline(const std::vector<Vec2>& pts, double scale, const std::string& what,
                  std::vector<std::string>& out)
{
    if (pts.size() < 3)
    {
        out.push_back(Cat(what, " has ", pts.size(), " point", pts.size() == 1 ? "" : "s",
                          " (an outline needs at least 3)"));
        return false;
    }
    const Poly poly = ToBoard(pts, scale);
    for (size_t i = 0, n = poly.size(); i < n; ++i)
        if (poly[i] == poly[(i + 1) % n])
        {
            out.push_back(
                Cat(what, " has points ", i, " and ", (i + 1) % n, " at the same place ", Fmt(poly[i])));
            return false;
        }
    if (auto c = FindSelfContact(poly))
    {
        out.push_back(Cat(what, " is not simple: its edges ", c->a, " and ", c->b, " meet near ",
                          Fmt(poly[(c->b) % poly.size()])));
        return false;
    }
    if (Area(poly) <= 0)
    {
        out.push_back(Cat(what, " runs clockwise (outlines must run counter-clockwise)"));
        return false;
    }
    return true;
}

/// Where the 0.3 bevel inset folds the front face over: the mesh's own inset ring reverses an edge or
/// crosses itself. (A long thin triangle of the face's layout may turn over on the inset ring where
/// a traced curve meets a straight cut or points run along a line; the inset ring stays whole, the
/// face is still covered everywhere, so that is no fault of the piece.)
std::optional<glm::dvec2> FindNarrowPlace(const std::vector<Vec2>& pts, float scale)
{
    std::vector<Vec2> scaled(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        scaled[i] = pts[i] * scale;
    const std::vector<Vec2> normals = MeshGenerator::CalculateOutwardNormals(scaled);
    const size_t n = scaled.size();
    Poly p(n), q(n);
    for (size_t i = 0; i < n; ++i)
    {
        p[i] = glm::dvec2(scaled[i]);
        q[i] = p[i] - double(kBevelInset) * glm::dvec2(normals[i]);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        if (glm::dot(q[j] - q[i], p[j] - p[i]) <= 0) return (p[i] + p[j]) * 0.5;
    }
    if (auto c = FindSelfContact(q)) return p[c->a];
    return std::nullopt;
}

/// An outline at one place, with what the overlap test asks of it made once.
class Outline
{
public:
    explicit Outline(Poly poly) : m_poly(std::move(poly)), m_box(BoxOf(m_poly)), m_index(m_poly) {}
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    const Poly& Points() const { return m_poly; }
    const Box& Bounds() const { return m_box; }
    const EdgeIndex& Index() const { return m_index; }
    /// The triangulation of the outline in float, as the meshes make it.
    const std::vector<uint32_t>& Triangles() const
    {
        if (!m_triangles)
        {
            std::vector<Vec2> xf(m_poly.size());
            for (size_t i = 0; i < m_poly.size(); ++i)
                xf[i] = Vec2(m_poly[i]);
            m_triangles = EarClipping::Triangulate(xf);
        }
        return *m_triangles;
    }

private:
    Poly m_poly;
    Box m_box;
    EdgeIndex m_index;
    mutable std::optional<std::vector<uint32_t>> m_triangles;
};

bool Overlap(const Outline& a, const Outline& b, double tolerance)
{
    if (!a.Bounds().Overlaps(b.Bounds())) return false;
    const Poly &pa = a.Points(), &pb = b.Points();
    for (size_t i = 0; i < pa.size(); ++i)
    {
        const glm::dvec2 p = pa[i], q = pa[(i + 1) % pa.size()];
        if (b.Index().AnyEdge(glm::min(p, q), glm::max(p, q),
                              [&](size_t j)
                              { return SegmentsCrossProperly(p, q, pb[j], pb[(j + 1) % pb.size()]); }))
            return true;
    }
    auto anyInside = [&](const Outline& x, const Outline& y)
    {
        for (auto v : x.Points())
            if (y.Index().StrictlyInside(v, tolerance)) return true;
        // Coinciding outlines have no vertex strictly inside; the insides of their triangles tell.
        const Poly& px = x.Points();
        const auto& tris = x.Triangles();
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            if (y.Index().StrictlyInside((px[tris[t]] + px[tris[t + 1]] + px[tris[t + 2]]) / 3.0, tolerance))
                return true;
        return false;
    };
    return anyInside(a, b) || anyInside(b, a);
}
} // namespace

std::vector<std::string> Check(const PuzzleLevelData& record)
{
    std::vector<std::string> out;
    if (!record.m_PuzzleObject)
    {
        out.push_back("the record holds no puzzle");
        return out;
    }
    const auto& puzzle = *record.m_PuzzleObject;
    const double scale = puzzle.m_Scale;
    if (!(scale > 0) || !std::isfinite(scale))
        out.push_back(Cat("the scale ", scale, " is not a positive number"));
    if (puzzle.m_Pieces.empty()) out.push_back("the level has no pieces");

    const bool masterOk = CheckOutline(puzzle.m_MasterObject.m_Points, scale, "the master outline", out);
    std::vector<bool> ok(puzzle.m_Pieces.size());
    for (size_t i = 0; i < puzzle.m_Pieces.size(); ++i)
    {
        const auto& piece = puzzle.m_Pieces[i];
        const std::string what = Cat("piece ", i);
        ok[i] = CheckOutline(piece.m_Points, scale, what, out);
        if (piece.m_ScrewPositions.empty()) out.push_back(what + " has no screw");
        if (!ok[i]) continue;
        const Poly poly = ToBoard(piece.m_Points, scale);
        for (size_t s = 0; s < piece.m_ScrewPositions.size(); ++s)
        {
            const glm::dvec2 sp(piece.m_ScrewPositions[s]);
            if (!Inside(poly, sp))
                out.push_back(Cat(what, " screw ", s, " at ", Fmt(sp), " lies outside the piece"));
            else if (double d = BoundaryDistance(poly, sp); d < kBevelInset - 1e-4)
                out.push_back(Cat(what, " screw ", s, " at ", Fmt(sp), " is ", Fmt(d),
                                  " from the outline, on the bevel (it needs at least ", Fmt(kBevelInset, 1),
                                  ")"));
        }
        if (auto at = FindNarrowPlace(piece.m_Points, float(scale)))
            out.push_back(Cat(what, " is narrower than ", Fmt(kMinPieceWidth, 1), " near ", Fmt(*at),
                              " (the bevel folds its front face over there)"));
    }

    // Board places.
    std::vector<std::unique_ptr<Outline>> placed(puzzle.m_Pieces.size());
    for (size_t i = 0; i < puzzle.m_Pieces.size(); ++i)
    {
        if (!ok[i]) continue;
        placed[i] = std::make_unique<Outline>(
            ToBoard(puzzle.m_Pieces[i].m_Points, scale, puzzle.m_Pieces[i].m_Offset));
        const Box b = placed[i]->Bounds();
        if (b.mn.x < -kBoardHalfWidth || b.mx.x > kBoardHalfWidth || b.mn.y < -kBoardHalfHeight ||
            b.mx.y > kBoardHalfHeight)
            out.push_back(Cat("piece ", i, " leaves the board at its board place: it spans ", Fmt(b.mn),
                              " to ", Fmt(b.mx), ", the board ",
                              Fmt(glm::dvec2(-kBoardHalfWidth, -kBoardHalfHeight)), " to ",
                              Fmt(glm::dvec2(kBoardHalfWidth, kBoardHalfHeight))));
    }
    const double tol = 1e-4;
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (ok[i] && ok[j] && Overlap(*placed[i], *placed[j], tol))
                out.push_back(Cat("pieces ", i, " and ", j, " overlap at their board places"));

    // The assembled object.
    if (masterOk && !puzzle.m_Pieces.empty() && std::all_of(ok.begin(), ok.end(), [](bool b) { return b; }))
    {
        const Poly master = ToBoard(puzzle.m_MasterObject.m_Points, scale);
        const EdgeIndex masterIndex(master);
        const double masterArea = Area(master);
        const double reach = 1e-3 * std::max(1.0, std::sqrt(masterArea));
        double sum = 0;
        std::vector<std::unique_ptr<Outline>> assembled(puzzle.m_Pieces.size());
        for (size_t i = 0; i < puzzle.m_Pieces.size(); ++i)
        {
            assembled[i] = std::make_unique<Outline>(ToBoard(puzzle.m_Pieces[i].m_Points, scale));
            sum += Area(assembled[i]->Points());
            for (auto v : assembled[i]->Points())
                if (!masterIndex.Inside(v) && !masterIndex.NearBoundary(v, reach))
                {
                    out.push_back(Cat("piece ", i, " reaches outside the master outline at ", Fmt(v)));
                    break;
                }
        }
        for (size_t i = 0; i < assembled.size(); ++i)
            for (size_t j = i + 1; j < assembled.size(); ++j)
                if (Overlap(*assembled[i], *assembled[j], reach))
                    out.push_back(Cat("pieces ", i, " and ", j, " overlap in the assembled object"));
        if (std::abs(sum - masterArea) > 1e-3 * masterArea)
            out.push_back(Cat("the pieces cover ", Fmt(100.0 * sum / masterArea, 1),
                              "% of the master outline's area (they must fill it exactly)"));
    }
    return out;
}
std::vector<std::string> CheckOutlineShape(const std::vector<Vec2>& points, float scale,
                                           const std::string& what)
{
    std::vector<std::string> out;
    if (CheckOutline(points, scale, what, out))
        if (auto at = FindNarrowPlace(points, scale))
            out.push_back(Cat(what, " is narrower than ", Fmt(kMinPieceWidth, 1), " near ", Fmt(*at)));
    return out;
}
} // namespace LevelCheck
