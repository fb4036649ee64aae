// The union of piece outlines: touching, overlapping, nested and turned pieces, corners that only
// meet, enclosed holes, and random heaps of grid rectangles measured cell by cell.
#include "game/Levels/PolygonUnion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

namespace
{
using Poly = std::vector<Vec2>;

// Shoelace formula: half the sum of cross products of neighbouring corners, with the modulo
// closing the loop from last to first. The sign gives the direction, positive for
// counter-clockwise, and the tests rely on it to tell outlines from holes. For Box(0, 0, 1, 1) the
// terms are 0, 1, 1 and 0, so the result is 1. An empty polygon gives 0.
double Area(const Poly& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a * 0.5;
}

// Corners run counter-clockwise as long as x0 < x1 and y0 < y1; swapping one pair would turn the
// direction and make Area negative.
Poly Box(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Turns about the origin, so a piece has to be turned before it is moved. A turn keeps the corner
// order and therefore the sign of Area.
Poly Turned(const Poly& p, float degrees)
{
    const float c = std::cos(glm::radians(degrees)), s = std::sin(glm::radians(degrees));
    Poly out;
    for (Vec2 v : p)
        out.emplace_back(c * v.x - s * v.y, s * v.x + c * v.y);
    return out;
}

struct Case
{
    std::string name;
    std::vector<Poly> pieces;
    size_t outer;            ///< outlines
    size_t holes;            ///< holes
    double area;             ///< outer minus holes
    size_t firstOuterPoints; ///< corners of the largest outline (0: not checked)
};
} // namespace

TEST(PolygonUnionTest, OutlinesOfTouchingOverlappingAndNestedPieces)
{
    // Two squares of area 4 share a regular octagon of area 8(√2 − 1), about 3.314, which counts
    // once: 8 − 3.314 leaves about 4.686. The outline has 8 tips and 8 inner corners, hence the 16
    // points expected below.
    const double star = 8.0 - 8.0 * (std::sqrt(2.0) - 1.0); // a square and itself turned 45 degrees
    // The corner counts also require that points in the middle of a straight run disappear: the
    // clockwise pair forms a plain 2 by 1 rectangle with 4 corners, not 6.
    const std::vector<Case> cases = {
        {"L of three squares touching along edges",
         {Box(0, 0, 1, 1), Box(1, 0, 2, 1), Box(0, 1, 1, 2)},
         1,
         0,
         3.0,
         6},
        {"two squares overlapping", {Box(0, 0, 2, 2), Box(1, 1, 3, 3)}, 1, 0, 7.0, 8},
        {"a square inside another", {Box(0, 0, 4, 4), Box(1, 1, 2, 2)}, 1, 0, 16.0, 4},
        {"the same square twice", {Box(0, 0, 1, 1), Box(0, 0, 1, 1)}, 1, 0, 1.0, 4},
        {"a short plank against the middle of a long one", {Box(0, 0, 4, 1), Box(1, 1, 2, 3)}, 1, 0, 6.0, 8},
        {"clockwise and counter-clockwise pieces",
         {Box(0, 0, 1, 1), {{2, 0}, {2, 1}, {1, 1}, {1, 0}}},
         1,
         0,
         2.0,
         4},
        {"squares meeting at one corner only", {Box(0, 0, 1, 1), Box(1, 1, 2, 2)}, 2, 0, 2.0, 4},
        {"pieces far apart", {Box(0, 0, 1, 1), Box(5, 5, 7, 6)}, 2, 0, 3.0, 4},
        {"a frame of four planks around a hole",
         {Box(0, 0, 3, 1), Box(2, 1, 3, 3), Box(0, 2, 2, 3), Box(0, 1, 1, 2)},
         1,
         1,
         8.0,
         4},
        {"a square and itself turned 45 degrees",
         {Box(-1, -1, 1, 1), Turned(Box(-1, -1, 1, 1), 45)},
         1,
         0,
         star,
         16},
        {"too few points are ignored", {Box(0, 0, 1, 1), {{5, 5}, {6, 6}}}, 1, 0, 1.0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PolygonUnion::Outlines u = PolygonUnion::Union(c.pieces);
        // A wrong count ends the whole test here, which also keeps outer[0] below from being read
        // when there is no outline.
        ASSERT_EQ(u.outer.size(), c.outer);
        EXPECT_EQ(u.holes.size(), c.holes);
        // Holes have negative area, so one plain sum gives the net area. The frame of planks adds
        // 9 for its outline and −1 for its hole, giving 8.
        double area = 0;
        for (const Poly& p : u.outer)
        {
            EXPECT_GT(Area(p), 0) << "outlines run counter-clockwise";
            area += Area(p);
        }
        for (const Poly& p : u.holes)
        {
            EXPECT_LT(Area(p), 0) << "holes run clockwise";
            area += Area(p);
        }
        EXPECT_NEAR(area, c.area, 1e-4);
        if (c.firstOuterPoints)
        {
            EXPECT_EQ(u.outer[0].size(), c.firstOuterPoints);
        }
    }
    EXPECT_TRUE(PolygonUnion::Union({}).outer.empty());
}

TEST(PolygonUnionTest, RandomHeapsOfGridRectanglesCoverTheirCells)
{
    // Integer rectangles touch, overlap, share edges and enclose holes in every way; the union's
    // area must equal the number of unit cells the rectangles cover.
    std::mt19937 rng(7);
    // Coordinates stay whole numbers from 0 to 12, which floats hold exactly; that is why the area
    // check can be as tight as 1e-6.
    std::uniform_int_distribution<int> at(0, 8), size(1, 4), count(2, 7);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<Poly> pieces;
        // A set, so that a cell under several rectangles counts once. Two 2 by 2 squares sharing
        // one cell insert 8 times but leave 7 cells.
        std::set<std::pair<int, int>> cells;
        for (int k = count(rng); k > 0; --k)
        {
            const int x = at(rng), y = at(rng), w = size(rng), h = size(rng);
            pieces.push_back(Box(float(x), float(y), float(x + w), float(y + h)));
            for (int i = x; i < x + w; ++i)
                for (int j = y; j < y + h; ++j)
                    cells.insert({i, j});
        }
        const PolygonUnion::Outlines u = PolygonUnion::Union(pieces);
        double area = 0;
        for (const Poly& p : u.outer)
            area += Area(p);
        for (const Poly& p : u.holes)
            area += Area(p);
        ASSERT_NEAR(area, double(cells.size()), 1e-6) << "round " << round;
    }
}

TEST(PolygonUnionTest, TurnedPiecesCoverWhatTheirPiecesCover)
{
    // Planks turned in 5 degree steps cross at arbitrary points; the union's area matches the share
    // of sample points that lie in any piece.
    auto inside = [](const Poly& p, Vec2 q)
    {
        // Even-odd rule: each edge crossed by a ray from q towards +x flips the answer. Comparing
        // both ends with the same strict test counts a shared corner once and skips level edges,
        // so the division never meets a zero height.
        bool in = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > q.y) != (p[j].y > q.y) &&
                q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                in = !in;
        return in;
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(-2.0f, 2.0f);
    std::uniform_int_distribution<int> step(0, 71), count(2, 5);
    for (int round = 0; round < 20; ++round)
    {
        std::vector<Poly> pieces;
        for (int k = count(rng); k > 0; --k)
        {
            // The plank is turned about its own centre and shifted afterwards. Its corners lie
            // about 1.55 from the centre and the shift is at most 2 per axis, so it stays inside
            // the sampled square from −4 to 4.
            Poly p = Turned(Box(-1.5f, -0.4f, 1.5f, 0.4f), 5.0f * float(step(rng)));
            const Vec2 d(at(rng), at(rng));
            for (Vec2& v : p)
                v += d;
            pieces.push_back(p);
        }
        const PolygonUnion::Outlines u = PolygonUnion::Union(pieces);
        double area = 0;
        for (const Poly& p : u.outer)
            area += Area(p);
        for (const Poly& p : u.holes)
            area += Area(p);
        const int n = 300;
        int hits = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                // Samples sit in the middle of their cells, the first at about −3.987 on both
                // axes.
                const Vec2 q(-4.0f + 8.0f * (float(i) + 0.5f) / n, -4.0f + 8.0f * (float(j) + 0.5f) / n);
                for (const Poly& p : pieces)
                    if (inside(p, q))
                    {
                        ++hits;
                        // Without the break a sample under two overlapping planks would count
                        // twice, while the union covers it once.
                        break;
                    }
            }
        // Each of the 90000 samples stands for 64 / 90000, about 0.0007 of area, so the tolerance
        // allows roughly 70 misjudged samples along the edges.
        EXPECT_NEAR(area, 64.0 * hits / (n * n), 0.05) << "round " << round;
    }
}
