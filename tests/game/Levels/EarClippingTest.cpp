// The fast ear clipping must give exactly what the plain walk gives, triangle for triangle.
#include "game/Levels/EarClipping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// The walk as written down: an array of remaining corners, every remaining point tested per ear.
std::vector<uint32_t> ReferenceTriangulate(const std::vector<Vec2>& pts)
{
    const int n = int(pts.size());
    std::vector<uint32_t> out;
    if (n < 3) return out;
    std::vector<int> V(static_cast<size_t>(n));
    const bool ccw = EarClipping::SignedArea(pts) > 0.0f;
    for (int v = 0; v < n; ++v)
        V[size_t(v)] = ccw ? v : (n - 1) - v;
    int nv = n;
    int count = 2 * nv;
    for (int v = nv - 1; nv > 2;)
    {
        if ((count--) <= 0) break;
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        const Vec2 A = pts[size_t(V[size_t(u)])], B = pts[size_t(V[size_t(v)])],
                   C = pts[size_t(V[size_t(w)])];
        bool ear = EarClipping::IsStrictlyConvex(A, B, C);
        for (int p = 0; ear && p < nv; ++p)
        {
            if (p == u || p == v || p == w) continue;
            if (EarClipping::InsideOrOn(A, B, C, pts[size_t(V[size_t(p)])])) ear = false;
        }
        if (!ear) continue;
        out.push_back(uint32_t(V[size_t(u)]));
        out.push_back(uint32_t(V[size_t(v)]));
        out.push_back(uint32_t(V[size_t(w)]));
        for (int s = v, t = v + 1; t < nv; ++s, ++t)
            V[size_t(s)] = V[size_t(t)];
        --nv;
        count = 2 * nv;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

float Cross(const std::vector<Vec2>& p, uint32_t a, uint32_t b, uint32_t c)
{
    return (p[b].x - p[a].x) * (p[c].y - p[a].y) - (p[b].y - p[a].y) * (p[c].x - p[a].x);
}

// Star-shaped outlines (simple by construction) with the faults traced outlines have.
std::vector<Vec2> RandomPolygon(std::mt19937& rng, int kind)
{
    std::uniform_int_distribution<int> count(3, 160);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int n = count(rng);
    std::vector<float> angles(static_cast<size_t>(n));
    for (auto& a : angles)
        a = unit(rng) * 2.0f * Math::kPi;
    std::sort(angles.begin(), angles.end());
    std::vector<Vec2> pts;
    for (float a : angles)
    {
        const float r = 0.3f + unit(rng) * 2.0f;
        pts.emplace_back(std::cos(a) * r, std::sin(a) * r);
    }
    switch (kind % 6)
    {
    case 1: // collinear runs: extra points along some edges
    {
        std::vector<Vec2> out;
        for (size_t i = 0; i < pts.size(); ++i)
        {
            out.push_back(pts[i]);
            if (unit(rng) < 0.3f)
                for (int k = 1; k <= 3; ++k)
                    out.push_back(Math::Lerp(pts[i], pts[(i + 1) % pts.size()], k / 4.0f));
        }
        pts = out;
        break;
    }
    case 2: // repeated points
        for (int k = 0; k < 3; ++k)
        {
            const size_t i = size_t(unit(rng) * float(pts.size() - 1));
            pts.insert(pts.begin() + std::ptrdiff_t(i), pts[i]);
        }
        break;
    case 3: // clockwise
        std::reverse(pts.begin(), pts.end());
        break;
    case 4: // on an integer grid, so many points are exactly collinear
        for (auto& p : pts)
            p = glm::round(p * 4.0f);
        break;
    case 5: // not simple at all: points in random order
        std::shuffle(pts.begin(), pts.end(), rng);
        break;
    default:
        break;
    }
    return pts;
}
} // namespace

TEST(EarClippingTest, SmallCasesAndWinding)
{
    EXPECT_TRUE(EarClipping::Triangulate({}).empty());
    EXPECT_TRUE(EarClipping::Triangulate({{0, 0}, {1, 0}}).empty());
    const std::vector<Vec2> square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The ear at the first point is cut first; the list comes out reversed, each triangle clockwise.
    EXPECT_EQ(EarClipping::Triangulate(square), (std::vector<uint32_t>{3, 2, 1, 1, 0, 3}));
    std::vector<Vec2> clockwise(square.rbegin(), square.rend());
    const auto tris = EarClipping::Triangulate(clockwise);
    ASSERT_EQ(tris.size(), 6u);
    for (size_t t = 0; t < tris.size(); t += 3)
        EXPECT_LT(Cross(clockwise, tris[t], tris[t + 1], tris[t + 2]), 0.0f);
    // All points on one line: no ear anywhere, so nothing.
    EXPECT_TRUE(EarClipping::Triangulate({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).empty());
}

TEST(EarClippingTest, SimplePolygonsGiveNMinusTwoClockwiseTriangles)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i)
    {
        const auto pts = RandomPolygon(rng, 0);
        const auto tris = EarClipping::Triangulate(pts);
        ASSERT_EQ(tris.size(), 3 * (pts.size() - 2)) << "polygon " << i;
        for (size_t t = 0; t < tris.size(); t += 3)
            ASSERT_LT(Cross(pts, tris[t], tris[t + 1], tris[t + 2]), 0.0f);
    }
}

TEST(EarClippingTest, SameTrianglesAsThePlainWalk)
{
    std::mt19937 rng(12345);
    for (int i = 0; i < 3000; ++i)
    {
        const auto pts = RandomPolygon(rng, i);
        ASSERT_EQ(EarClipping::Triangulate(pts), ReferenceTriangulate(pts))
            << "polygon " << i << " kind " << i % 6;
    }
}

TEST(EarClippingTest, SameTrianglesOnLargeNoisyOutlines)
{
    std::mt19937 rng(99);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    for (int n : {1000, 3000})
    {
        std::vector<Vec2> pts;
        for (int i = 0; i < n; ++i)
        {
            const float a = 2.0f * Math::kPi * float(i) / float(n);
            const float r = 3.0f + 0.5f * std::sin(7 * a) + noise(rng);
            pts.emplace_back(std::cos(a) * r, std::sin(a) * r * 1.4f);
        }
        EXPECT_EQ(EarClipping::Triangulate(pts), ReferenceTriangulate(pts)) << n << " points";
    }
}

// Outlines on which most corners are tried many times before they become ears: a band wound
// around a centre and a comb. Far from the origin the cells are small against the rounding.
TEST(EarClippingTest, SameTrianglesOnSpiralsAndCombs)
{
    auto spiral = [](int n)
    {
        std::vector<Vec2> pts;
        for (int i = 0; i < n; ++i)
        {
            const bool out = i < n / 2;
            const float t = out ? float(i) / float(n / 2 - 1) : float(n - 1 - i) / float(n - n / 2 - 1);
            const float a = 8.0f * Math::kPi * t, r = 0.4f + 2.8f * t + (out ? 0.15f : -0.15f);
            pts.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        return pts;
    };
    auto comb = [](int teeth, Vec2 at)
    {
        std::vector<Vec2> pts;
        const float pitch = 6.0f / float(teeth);
        for (int i = 0; i < teeth; ++i)
        {
            const float right = 6.0f - float(i) * pitch, left = i + 1 < teeth ? right - 0.5f * pitch : 0.0f;
            pts.push_back(at + Vec2(right, 4.0f));
            pts.push_back(at + Vec2(left, 4.0f));
            if (i + 1 < teeth)
            {
                pts.push_back(at + Vec2(left, 1.0f));
                pts.push_back(at + Vec2(right - pitch, 1.0f));
            }
        }
        pts.push_back(at);
        pts.push_back(at + Vec2(6.0f, 0.0f));
        return pts;
    };
    struct Case
    {
        const char* name;
        std::vector<Vec2> pts;
    };
    std::vector<Case> cases = {
        {"spiral", spiral(800)}, {"comb", comb(150, {0, 0})}, {"far comb", comb(150, {3e4f, -2e4f})}};
    // Every other edge of the spiral split in the middle: corners that are never ears.
    std::vector<Vec2> split;
    const auto& band = cases[0].pts;
    for (size_t i = 0; i < band.size(); ++i)
    {
        split.push_back(band[i]);
        if (i % 2) split.push_back(0.5f * (band[i] + band[(i + 1) % band.size()]));
    }
    cases.push_back({"split spiral", split});
    for (const Case& c : cases)
    {
        const auto tris = EarClipping::Triangulate(c.pts);
        EXPECT_EQ(tris, ReferenceTriangulate(c.pts)) << c.name;
        EXPECT_GT(tris.size(), 0u) << c.name;
    }
}

TEST(EarClippingTest, NonFiniteCoordinatesDoNotCrash)
{
    const std::vector<Vec2> pts = {{0, 0}, {1, 0}, {INFINITY, 1}, {0, NAN}, {0, 1}};
    EXPECT_EQ(EarClipping::Triangulate(pts), ReferenceTriangulate(pts));
}
