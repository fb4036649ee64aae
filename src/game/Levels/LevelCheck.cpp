#include "game/Levels/LevelCheck.h"

#include "engine/core/Log.h"
#include "game/Levels/EarClipping.h"
#include "game/Levels/MeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

bool StrictlyInside(const Poly& poly, glm::dvec2 p, double tolerance)
{
    return Inside(poly, p) && BoundaryDistance(poly, p) > tolerance;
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

bool Overlap(const Poly& a, const Poly& b, double tolerance)
{
    if (!BoxOf(a).Overlaps(BoxOf(b))) return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            if (SegmentsCrossProperly(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) return true;
    auto anyInside = [&](const Poly& x, const Poly& y)
    {
        for (auto v : x)
            if (StrictlyInside(y, v, tolerance)) return true;
        // Coinciding outlines have no vertex strictly inside; the insides of their triangles tell.
        std::vector<Vec2> xf(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            xf[i] = Vec2(x[i]);
        const auto tris = EarClipping::Triangulate(xf);
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            if (StrictlyInside(y, (x[tris[t]] + x[tris[t + 1]] + x[tris[t + 2]]) / 3.0, tolerance))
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
    std::vector<Poly> placed(puzzle.m_Pieces.size());
    for (size_t i = 0; i < puzzle.m_Pieces.size(); ++i)
    {
        if (!ok[i]) continue;
        placed[i] = ToBoard(puzzle.m_Pieces[i].m_Points, scale, puzzle.m_Pieces[i].m_Offset);
        const Box b = BoxOf(placed[i]);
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
            if (ok[i] && ok[j] && Overlap(placed[i], placed[j], tol))
                out.push_back(Cat("pieces ", i, " and ", j, " overlap at their board places"));

    // The assembled object.
    if (masterOk && !puzzle.m_Pieces.empty() && std::all_of(ok.begin(), ok.end(), [](bool b) { return b; }))
    {
        const Poly master = ToBoard(puzzle.m_MasterObject.m_Points, scale);
        const double masterArea = Area(master);
        const double reach = 1e-3 * std::max(1.0, std::sqrt(masterArea));
        double sum = 0;
        std::vector<Poly> assembled(puzzle.m_Pieces.size());
        for (size_t i = 0; i < puzzle.m_Pieces.size(); ++i)
        {
            assembled[i] = ToBoard(puzzle.m_Pieces[i].m_Points, scale);
            sum += Area(assembled[i]);
            for (auto v : assembled[i])
                if (!Inside(master, v) && BoundaryDistance(master, v) > reach)
                {
                    out.push_back(Cat("piece ", i, " reaches outside the master outline at ", Fmt(v)));
                    break;
                }
        }
        for (size_t i = 0; i < assembled.size(); ++i)
            for (size_t j = i + 1; j < assembled.size(); ++j)
                if (Overlap(assembled[i], assembled[j], reach))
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
