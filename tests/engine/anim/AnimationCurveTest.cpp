#include "engine/anim/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(AnimationCurveTest, PresetsGiveTheirShapes)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        float t, expected;
    };
    const Case cases[] = {
        {"linear middle", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.0f},
        {"linear before start", AnimationCurve::Linear(0, 0, 2, 4), -1.0f, 0.0f},
        {"linear after end", AnimationCurve::Linear(0, 0, 2, 4), 3.0f, 4.0f},
        {"ease in-out quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"ease in-out half", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out scaled", AnimationCurve::EaseInOut(1, 10, 3, 20), 1.5f, 11.5625f},
        {"constant", AnimationCurve::Constant(0, 1, 0.7f), 0.4f, 0.7f},
        {"one key", AnimationCurve({{0.5f, 3, 1, 1}}), 9.0f, 3.0f},
        {"no key", AnimationCurve(), 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurveTest, HermiteSegmentsScaleTangentsBySegmentLength)
{
    // Keys 2 s apart: the tangents are slopes per second, so they count twice in the unit segment.
    AnimationCurve curve({{0, 0, 0, 2}, {2, 1, 0, 0}});
    // h00 = .5, h10 = .125, h01 = .5, h11 = -.125 at s = 0.5: 0 + .125*2*2 + .5*1 + 0
    EXPECT_NEAR(curve.Evaluate(1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(2.0f), 1.0f, 1e-6f);
    // The curve leaves the first key with the slope it was given.
    EXPECT_NEAR((curve.Evaluate(1e-3f) - curve.Evaluate(0)) / 1e-3f, 2.0f, 1e-2f);

    // Three keys: each segment uses its own pair, an exact key time gives the key's value.
    AnimationCurve three({{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 0, 0, 0}});
    EXPECT_NEAR(three.Evaluate(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(three.Evaluate(2.0f), 0.5f, 1e-5f);
}

TEST(AnimationCurveTest, KeysAreKeptInTimeOrderAndInfiniteTangentSteps)
{
    AnimationCurve curve({{1, 10, 0, 0}, {0, 0, 0, 0}});
    curve.AddKey({0.5f, 5, 0, 0});
    ASSERT_EQ(curve.Length(), 3);
    EXPECT_FLOAT_EQ(curve.Keys()[0].time, 0.0f);
    EXPECT_FLOAT_EQ(curve.Keys()[1].time, 0.5f);
    EXPECT_FLOAT_EQ(curve.Keys()[2].time, 1.0f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 5.0f, 1e-5f);

    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve step({{0, 1, 0, inf}, {1, 2, 0, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 2.0f);
}
