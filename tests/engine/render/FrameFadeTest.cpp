// Which UI quads are whole-frame fades mixed into what lies beneath them, and what each range of
// the UI and the scene gets of them.
#include "engine/render/gl/FrameFade.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawData.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int kW = 400, kH = 600;

void AddQuad(UiBatch& b, Vec2 lo, Vec2 hi, Rgba c)
{
    const uint32_t n = uint32_t(b.vertices.size());
    b.vertices.push_back({lo, {0, 0}, c});
    b.vertices.push_back({{lo.x, hi.y}, {0, 1}, c});
    b.vertices.push_back({hi, {1, 1}, c});
    b.vertices.push_back({{hi.x, lo.y}, {1, 0}, c});
    b.indices.insert(b.indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
}

void ExpectNear(const Fade& f, Vec3 offset, float scale)
{
    EXPECT_NEAR(f.scale, scale, 1e-5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(f.offset[i], offset[i], 1e-5f);
}
} // namespace

TEST(FrameFadeTest, OnlyAPlainTranslucentRectangleOverTheWholeFrameIsAFade)
{
    const Rgba shade(0.2f, 0.4f, 0.6f, 0.4f);
    struct Case
    {
        const char* what;
        void (*change)(UiBatch&);
        bool fade;
    };
    const Case cases[] = {
        {"a shade over the whole frame and beyond", [](UiBatch&) {}, true},
        {"textured", [](UiBatch& b) { b.texture = std::make_shared<Texture2D>(2, 2, false); }, false},
        {"clipped", [](UiBatch& b) { b.hasClip = true; }, false},
        {"opaque (a cover)",
         [](UiBatch& b)
         {
             for (UiVertex& v : b.vertices)
                 v.color.a = 1;
         },
         false},
        {"a corner of another colour", [](UiBatch& b) { b.vertices[2].color.r = 0.3f; }, false},
        {"short of the top edge",
         [](UiBatch& b)
         {
             b.vertices[1].position.y = kH - 1;
             b.vertices[2].position.y = kH - 1;
         },
         false},
        {"not a rectangle",
         [](UiBatch& b) {
             b.vertices[2].position = {kW + 50, kH + 9};
         },
         false},
        {"triangles from another quad's corners", [](UiBatch& b) { b.indices[5] = 4; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UiDrawData data;
        UiBatch& b = data.batches.emplace_back();
        AddQuad(b, {-10, -10}, {kW + 10, kH + 10}, shade);
        AddQuad(b, {20, 20}, {60, 60}, shade); // a small one beside it is never a fade
        c.change(b);
        FrameFade fades;
        fades.Find(&data, kW, kH);
        ASSERT_EQ(fades.Quads().size(), c.fade ? 1u : 0u);
        if (c.fade)
        {
            EXPECT_EQ(fades.Quads()[0].firstIndex, 0u);
        }
    }
}

TEST(FrameFadeTest, WhatLiesBeneathTwoFadesGetsBothAndWhatLiesBetweenTheUpperOne)
{
    UiDrawData data;
    UiBatch& low = data.batches.emplace_back();
    AddQuad(low, {10, 10}, {50, 50}, Rgba(1, 1, 1, 0.5f)); // UI beneath both
    AddQuad(low, {0, 0}, {kW, kH}, Rgba(0, 0, 0, 0.5f));   // a window's backdrop
    AddQuad(low, {30, 30}, {90, 90}, Rgba(1, 1, 1));       // the window
    UiBatch& high = data.batches.emplace_back();
    AddQuad(high, {0, 0}, {kW, kH}, Rgba(1.0f, 0.6f, 0.2f, 0.2f)); // a tinted shade over all
    AddQuad(high, {5, 5}, {15, 15}, Rgba(1, 1, 1));                // above every fade
    FrameFade fades;
    fades.Find(&data, kW, kH);
    ASSERT_EQ(fades.Quads().size(), 2u);
    EXPECT_EQ(fades.Quads()[0].batch, 0u);
    EXPECT_EQ(fades.Quads()[0].firstIndex, 6u);
    EXPECT_EQ(fades.Quads()[1].batch, 1u);
    EXPECT_EQ(fades.Quads()[1].firstIndex, 0u);
    // The shade in 8-bit steps, as the frame buffer's blend takes it: alpha 51/255, orange 255, 153, 51.
    const float a = 51.0f / 255.0f;
    const Vec3 orange(1.0f, 0.6f, 0.2f);
    ExpectNear(fades.Over(1, 0), orange * a, 1 - a);
    ExpectNear(fades.Over(0, 12), orange * a, 1 - a); // the window
    ExpectNear(fades.Over(1, 6), Vec3(0), 1);         // above both
    // Beneath both: black at 128/255, then the shade.
    const float b = 128.0f / 255.0f;
    ExpectNear(fades.Scene(), orange * a, (1 - b) * (1 - a));
    ExpectNear(fades.Over(0, 0), orange * a, (1 - b) * (1 - a));
    // Applied, the colour is clamped first, as the frame buffer holds it.
    const Rgba lit = fades.Scene().Apply(Rgba(1.4f, 0.5f, -0.2f, 0.7f));
    EXPECT_NEAR(lit.r, (1 - b) * (1 - a) + a, 1e-5f);
    EXPECT_NEAR(lit.g, 0.5f * (1 - b) * (1 - a) + 0.6f * a, 1e-5f);
    EXPECT_NEAR(lit.b, 0.2f * a, 1e-5f);
    EXPECT_EQ(lit.a, 0.7f);
}
