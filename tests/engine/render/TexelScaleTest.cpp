// How many texels a pixel of a drawn mesh spans: the renderer lets a draw that sees its texture no
// smaller than its texels read the top level only, so this must never say less than the screen
// shows.
#include "engine/render/gl/TexelScale.h"
#include "engine/render/Mesh.h"
#include "engine/ui/UiDrawData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/// A 2 x 2 square in the z = 0 plane, uv 0..1, facing a camera that looks along +z.
Mesh Square()
{
    Mesh m;
    m.SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    m.SetUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m.SetTriangles({0, 1, 2, 0, 2, 3}); // clockwise seen from the camera
    return m;
}

/// A left-handed camera at the origin looking along +z with a 90 degree field of view.
const Mat4 kView = glm::perspectiveLH_NO(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
const Rect kViewport{0, 0, 512, 512};
const Vec2 kTexels{256, 256};
const Vec4 kPlain{1, 1, 0, 0};
} // namespace

TEST(TexelScale, TexelsPerPixelFollowDistanceScaleAndTilt)
{
    const Mesh square = Square();
    struct Case
    {
        const char* what;
        Mat4 model;
        Vec4 st;
        float lo, hi; // the expected range
    };
    const Case cases[] = {
        // At distance 1 the square fills the 512 px view: 256 texels over 512 px.
        {"facing, near", Math::TRS({0, 0, 1}, Quat(1, 0, 0, 0), Vec3(1)), kPlain, 0.499f, 0.501f},
        {"facing, twice as far", Math::TRS({0, 0, 2}, Quat(1, 0, 0, 0), Vec3(1)), kPlain, 0.999f, 1.001f},
        {"texture tiled twice",
         Math::TRS({0, 0, 1}, Quat(1, 0, 0, 0), Vec3(1)),
         {2, 2, 0.3f, 0},
         0.999f,
         1.001f},
        // Tilted away the far edge shows its texels squeezed: more than facing at the same spot.
        {"tilted 60 degrees", Math::TRS({0, 0, 3}, Math::AngleAxis(60, {1, 0, 0}), Vec3(1)), kPlain, 1.6f,
         40.0f},
        // From behind (culled) nothing is drawn.
        {"back to the camera", Math::TRS({0, 0, 1}, Math::AngleAxis(180, {0, 1, 0}), Vec3(1)), kPlain, 0, 0},
    };
    for (const Case& c : cases)
    {
        const float t =
            TexelScale::MostTexelsPerPixel(square, 0, c.model, kView, kViewport, kTexels, c.st, true);
        EXPECT_GE(t, c.lo) << c.what;
        EXPECT_LE(t, c.hi) << c.what;
    }
    // Mirrored (anticlockwise is the front) the square drawn from the front is culled.
    EXPECT_EQ(TexelScale::MostTexelsPerPixel(square, 0, Math::TRS({0, 0, 1}, Quat(1, 0, 0, 0), Vec3(1)),
                                             kView, kViewport, kTexels, kPlain, false),
              0.0f);
}

TEST(TexelScale, UnknownWhereTheCameraCannotTell)
{
    const Mesh square = Square();
    const Mat4 straddling = Math::TRS({0, 0, 0}, Math::AngleAxis(90, {1, 0, 0}), Vec3(1)); // through the eye
    EXPECT_TRUE(std::isinf(
        TexelScale::MostTexelsPerPixel(square, 0, straddling, kView, kViewport, kTexels, kPlain, true)));
    Mesh noUvs;
    noUvs.SetVertices(square.Vertices());
    noUvs.SetTriangles(square.Triangles());
    EXPECT_TRUE(std::isinf(TexelScale::MostTexelsPerPixel(
        noUvs, 0, Math::TRS({0, 0, 1}, Quat(1, 0, 0, 0), Vec3(1)), kView, kViewport, kTexels, kPlain, true)));
}

TEST(TexelScale, UiQuadsOnTheScreen)
{
    // A quad of `size` pixels showing `texels` texels of a 256 x 256 texture, turned by `turn`.
    auto quad = [](float size, float texels, float turn)
    {
        std::vector<UiVertex> v;
        const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const Vec2& c : corners)
        {
            const Vec2 p = c * size;
            const float s = std::sin(turn), k = std::cos(turn);
            v.push_back(
                {Vec2(100 + p.x * k - p.y * s, 100 + p.x * s + p.y * k), c * texels / 256.0f, Rgba::White()});
        }
        return v;
    };
    const std::vector<uint32_t> twoTriangles{0, 1, 2, 0, 2, 3};
    struct Case
    {
        const char* what;
        float size, texels, turn, expected;
    };
    const Case cases[] = {
        {"twice the texel size", 128, 64, 0, 0.5f},
        {"half the texel size", 32, 64, 0, 2.0f},
        {"turned, twice the texel size", 128, 64, 0.7f, 0.5f},
        {"one texel stretched over the quad", 100, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        const std::vector<UiVertex> v = quad(c.size, c.texels, c.turn);
        EXPECT_NEAR(TexelScale::MostTexelsPerPixel(v.data(), v.size(), twoTriangles.data(),
                                                   twoTriangles.size(), Vec2(256)),
                    c.expected, 1e-3f)
            << c.what;
    }
    // Stretched one way only, the larger stretch counts.
    std::vector<UiVertex> v = quad(100, 50, 0);
    for (UiVertex& x : v)
        x.uv.y *= 4; // 200 texels over 100 pixels upwards
    EXPECT_NEAR(TexelScale::MostTexelsPerPixel(v.data(), v.size(), twoTriangles.data(), 6, Vec2(256)), 2.0f,
                1e-3f);
    // A triangle with no area draws nothing; an index past the vertices cannot be judged.
    const std::vector<uint32_t> flat{0, 0, 1}, bad{0, 1, 7};
    EXPECT_EQ(TexelScale::MostTexelsPerPixel(v.data(), v.size(), flat.data(), 3, Vec2(256)), 0.0f);
    EXPECT_TRUE(std::isinf(TexelScale::MostTexelsPerPixel(v.data(), v.size(), bad.data(), 3, Vec2(256))));
}
