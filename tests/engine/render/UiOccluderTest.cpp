// Which UI quad hides what is drawn before it: only an opaque, axis-aligned rectangle, plain or
// drawn from opaque texels at least at their own size, and of a size worth splitting the frame for.
#include "engine/render/gl/UiOccluder.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawData.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int kW = 400, kH = 600;

// Adds corners in the order lo, top left, hi, bottom right, as two triangles sharing the lo-hi
// diagonal. Indices start from the vertices already there, so a batch can hold several quads, six
// indices apiece.
void AddQuad(UiBatch& b, Vec2 lo, Vec2 hi, Rgba c, Vec2 uvLo = Vec2(0), Vec2 uvHi = Vec2(1))
{
    const uint32_t n = uint32_t(b.vertices.size());
    b.vertices.push_back({lo, uvLo, c});
    b.vertices.push_back({{lo.x, hi.y}, {uvLo.x, uvHi.y}, c});
    b.vertices.push_back({hi, uvHi, c});
    b.vertices.push_back({{hi.x, lo.y}, {uvHi.x, uvLo.y}, c});
    b.indices.insert(b.indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
}

/// A `size` x `size` picture of one colour, opaque but for the texel (12, 12); `spot`: the texel
/// (3, 3) of another colour.
std::shared_ptr<Texture2D> Picture(int size = 16, bool spot = false)
{
    auto t = std::make_shared<Texture2D>(size, size, true);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->SetPixel(
                x, y,
                Rgba(spot && x == 3 && y == 3 ? 0.6f : 0.5f, 0.4f, 0.2f, x == 12 && y == 12 ? 0.5f : 1.0f));
    return t;
}
} // namespace

TEST(UiOccluderTest, OnlyAnOpaqueRectangleOfSizeHidesWhatLiesBeforeIt)
{
    const auto picture = Picture(), large = Picture(256), spotted = Picture(16, true);
    struct Case
    {
        const char* what;
        std::shared_ptr<Texture2D> texture;
        Vec2 lo, hi;
        float alpha;
        Vec2 uvLo, uvHi;
        bool coverage, found;
        bool plain = false; // of one colour: no texture read
    };
    const float t = 1.0f / 16.0f; // one texel
    // The filter's reach goes one texel past the centres used. A uv of 11.5 texels is the centre
    // of texel 11 and still touches 12, the see-through one, so nothing is found. A uv from 4.5
    // touches the spot at 3, which is opaque: found, but not plain. Size on screen matters too: 8
    // texels over 200 px are magnified, while 0.75 * 256 = 192 texels over 100 px are shrunk and
    // refused.
    const Case cases[] = {
        {"a plain opaque panel", nullptr, {10, 20}, {210, 320}, 1, {0, 0}, {1, 1}, false, true, true},
        {"a texel of another colour within the filter's reach",
         spotted,
         {10, 20},
         {210, 320},
         1,
         {4.5f * t, 4.5f * t},
         {8 * t, 8 * t},
         false,
         true,
         false},
        {"a see-through panel", nullptr, {10, 20}, {210, 320}, 0.99f, {0, 0}, {1, 1}, false, false},
        {"too small", nullptr, {10, 20}, {70, 320}, 1, {0, 0}, {1, 1}, false, false},
        {"opaque texels, magnified",
         picture,
         {10, 20},
         {210, 320},
         1,
         {0, 0},
         {8 * t, 8 * t},
         false,
         true,
         true},
        {"a see-through texel within the filter's reach",
         picture,
         {10, 20},
         {210, 320},
         1,
         {0, 0},
         {11.5f * t, 11.5f * t},
         false,
         false},
        {"drawn smaller than its texels",
         large,
         {10, 20},
         {110, 120},
         1,
         {0.25f, 0.25f},
         {1, 1},
         false,
         false},
        {"glyph coverage", picture, {10, 20}, {210, 320}, 1, {0, 0}, {8 * t, 8 * t}, true, false},
        {"a tiled texture", picture, {10, 20}, {210, 320}, 1, {0, 0}, {2, 2}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UiDrawData data;
        UiBatch& b = data.batches.emplace_back();
        b.texture = c.texture;
        b.alphaIsCoverage = c.coverage;
        AddQuad(b, c.lo, c.hi, Rgba(1, 1, 1, c.alpha), c.uvLo, c.uvHi);
        // A new finder for each case, so no answer about a picture carries over from the one
        // before.
        UiOccluderFinder finder;
        const UiOccluder o = finder.Find(&data, kW, kH);
        EXPECT_EQ(o.found, c.found);
        // Its edge pixels are covered only in part: left out.
        if (o.found)
        {
            // The quad spans 10..210 by 20..320 and loses one pixel on each side.
            EXPECT_EQ(o.box, (PixelArea{11, 21, 209, 319}));
            EXPECT_EQ(o.plain, c.plain);
            if (c.plain && c.texture)
            {
                // 8-bit channels hold 0.5 and 0.2 to within half a step, about 0.002, hence the
                // tolerance.
                EXPECT_NEAR(o.texel.r, 0.5f, 0.003f);
                EXPECT_NEAR(o.texel.b, 0.2f, 0.003f);
            }
        }
    }
}

TEST(UiOccluderTest, TheLargestQuadWinsWithinItsClipAndAMovedTexelIsSeen)
{
    UiDrawData data;
    UiBatch& under = data.batches.emplace_back();
    AddQuad(under, {0, 0}, {100, 100}, Rgba(1, 0, 0));
    UiBatch& over = data.batches.emplace_back();
    AddQuad(over, {5, 5}, {30, 30}, Rgba(0, 1, 0)); // too small
    AddQuad(over, {-50, 100}, {300, 400}, Rgba(0, 0, 1));
    // The clip belongs to the batch and so applies to both of its quads.
    over.hasClip = true;
    over.clip = {0, 0, 250, 350};
    // Turned a quarter, a quad is no rectangle of the frame.
    UiBatch& turned = data.batches.emplace_back();
    // Its bounding box of 400 x 400 is larger than any other quad here, so judging by the box
    // alone would wrongly pick it.
    turned.vertices = {{{200, 0}, {0, 0}, Rgba(1, 1, 1)},
                       {{0, 200}, {0, 1}, Rgba(1, 1, 1)},
                       {{200, 400}, {1, 1}, Rgba(1, 1, 1)},
                       {{400, 200}, {1, 0}, Rgba(1, 1, 1)}};
    turned.indices = {0, 1, 2, 0, 2, 3};
    UiOccluderFinder finder;
    UiOccluder o = finder.Find(&data, kW, kH);
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.batch, 1u);
    // The small quad holds indices 0 to 5 of the batch, so the winner starts at 6.
    EXPECT_EQ(o.firstIndex, 6u);
    // The quad less its edge pixels is -49..299 by 101..399; the clip then cuts it to 0..250 by
    // 101..350. Sides made by the clip lose no further pixel.
    EXPECT_EQ(o.box, (PixelArea{0, 101, 250, 350}));

    // A picture that changes is looked at again.
    auto picture = Picture();
    UiDrawData textured;
    UiBatch& b = textured.batches.emplace_back();
    b.texture = picture;
    // Shows texels 0 to 8: clear of the see-through texel at 12, but with (3, 3) inside.
    AddQuad(b, {0, 0}, {200, 200}, Rgba(1, 1, 1), {0, 0}, {0.5f, 0.5f});
    EXPECT_TRUE(finder.Find(&textured, kW, kH).found);
    picture->SetPixel(3, 3, Rgba(1, 1, 1, 0));
    picture->Apply();
    // The same finder is asked on purpose: an answer remembered from the opaque picture would
    // still say found.
    EXPECT_FALSE(finder.Find(&textured, kW, kH).found);
}

TEST(UiOccluderTest, APanelShadedAlongOneSideBecomesBandsOfVertexColour)
{
    // 16 x 16 texels: a shade in steps of one level every third row (or column), opaque.
    const auto shade = [](bool rows, TextureFilter filter = TextureFilter::Bilinear)
    {
        auto t = std::make_shared<Texture2D>(16, 16, true);
        t->filter = filter;
        // Whole-number division makes the steps: rows 0 to 2 have level 200, rows 3 to 5 have 201,
        // up to 205 in row 15.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                t->SetPixel(x, y, Rgba(float(200 + (rows ? y : x) / 3) / 255.0f, 0.5f, 0.25f));
        t->Apply();
        return t;
    };
    const float t = 1.0f / 16.0f;
    struct Case
    {
        const char* what;
        std::shared_ptr<Texture2D> texture;
        Vec2 uvLo, uvHi;
        bool sameCorners;
        int axis; // -1: drawn from its texture
    };
    // The range 2..12 texels keeps the filter off the texture's border. The last three cases each
    // change one thing that rules out bands: a corner colour, the sampler, or a range starting at
    // 0.
    const Case cases[] = {
        {"a shade from bottom to top", shade(true), {2 * t, 2 * t}, {12 * t, 12 * t}, true, 1},
        {"a shade from left to right", shade(false), {2 * t, 2 * t}, {12 * t, 12 * t}, true, 0},
        {"upside down", shade(true), {2 * t, 12 * t}, {12 * t, 2 * t}, true, 1},
        {"corners of other colours", shade(true), {2 * t, 2 * t}, {12 * t, 12 * t}, false, -1},
        {"a point sampler", shade(true, TextureFilter::Point), {2 * t, 2 * t}, {12 * t, 12 * t}, true, -1},
        {"filtered from the texture's border", shade(true), {2 * t, 0}, {12 * t, 12 * t}, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UiDrawData data;
        UiBatch& b = data.batches.emplace_back();
        b.texture = c.texture;
        const Vec2 lo{10, 20}, hi{210, 320};
        // Red is 1 at the corners, so tinting leaves the texture's red as it is and the stops can
        // be checked by red alone.
        AddQuad(b, lo, hi, Rgba(1, 0.8f, 0.6f), c.uvLo, c.uvHi);
        if (!c.sameCorners) b.vertices[2].color = Rgba(0.9f, 0.8f, 0.6f);
        UiOccluderFinder finder;
        const UiOccluder o = finder.Find(&data, kW, kH);
        // Holds for the cases without bands as well: those quads still hide what is behind them
        // and are merely drawn from their texture.
        ASSERT_TRUE(o.found);
        EXPECT_FALSE(o.plain);
        EXPECT_EQ(o.rampAxis, c.axis);
        if (c.axis < 0)
        {
            EXPECT_TRUE(o.ramp.empty());
            continue;
        }
        // Stops from edge to edge, rising; between two stops the filtered texels run straight, so
        // at every texel centre the stops give that texel's colour, and halfway between two
        // texel centres the mean of the two.
        ASSERT_GE(o.ramp.size(), 2u);
        // The stops span the whole quad, not the box that leaves out the edge pixels.
        EXPECT_FLOAT_EQ(o.ramp.front().at, lo[c.axis]);
        EXPECT_FLOAT_EQ(o.ramp.back().at, hi[c.axis]);
        for (size_t i = 1; i < o.ramp.size(); ++i)
            EXPECT_LT(o.ramp[i - 1].at, o.ramp[i].at);
        // The level changes between rows 2 and 3, 5 and 6, 8 and 9, 11 and 12. A stop at the
        // centres on both sides of a change makes seven inside the quad, as row 12's centre lies
        // beyond it; with the two edges that is nine.
        EXPECT_LT(o.ramp.size(), 10u); // plateaus and straight runs need no stops of their own
        const auto at = [&](float p)
        {
            // Finds the first stop at or past p, staying on the last pair when there is none.
            // Starting at 1 needs the two stops asserted above, and their strict rise keeps the
            // division below from being by zero.
            size_t i = 1;
            while (i + 1 < o.ramp.size() && o.ramp[i].at < p)
                ++i;
            const UiOccluder::Stop &a = o.ramp[i - 1], &z = o.ramp[i];
            return a.colour.r + (z.colour.r - a.colour.r) * (p - a.at) / (z.at - a.at);
        };
        const float uvFrom = c.uvLo[c.axis], uvTo = c.uvHi[c.axis];
        const auto texelOf = [](float texel) { return float(200 + int(texel) / 3) / 255.0f; };
        for (float texel = 2.0f; texel <= 11.5f; texel += 0.5f)
        {
            // Turns a texel centre into a place on the quad. Along y, texel 2 gives (2.5 - 2) / 10
            // = 0.05 of 300, so 35. Upside down both differences are negative: (2.5 - 12) / -10 =
            // 0.95, so 305.
            const float p =
                lo[c.axis] + ((texel + 0.5f) / 16.0f - uvFrom) / (uvTo - uvFrom) * (hi[c.axis] - lo[c.axis]);
            // Whole numbers are texel centres and halves lie midway: 2.5 expects the mean of
            // levels 200 and 201, which is 200.5 / 255.
            const float want = texel == std::floor(texel)
                                   ? texelOf(texel)
                                   : 0.5f * (texelOf(std::floor(texel)) + texelOf(std::ceil(texel)));
            EXPECT_NEAR(at(p), want, 1e-4f) << "at texel " << texel;
        }
    }
}
