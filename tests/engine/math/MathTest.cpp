/*
 * Pins down the conventions of the math helpers with tables of inputs and hand-worked results.
 * Angles are in degrees, +z is forward, and Euler rotations apply z, then x, then y. Rotations are
 * compared as rotations rather than by their numbers, since a quaternion and its negative, or two
 * different angle triples, can mean the same turn. Many cases sit on an edge: tiny lengths, gimbal
 * lock, opposite directions and values that round up to a full turn.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

namespace
{
void ExpectVecNear(Vec3 actual, Vec3 expected, float eps = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

/// Same rotation (q and -q are the same rotation).
void ExpectSameRotation(Quat a, Quat b, float eps = 1e-4f)
{
    // The dot product of two unit quaternions is the cosine of half the angle between them, so 1
    // or -1 means the same rotation. The tolerance applies to that cosine: 1e-4 allows about 1.6
    // degrees.
    EXPECT_NEAR(std::abs(Math::Dot(a, b)), 1.0f, eps);
}

const Vec3 kRight{1, 0, 0}, kUp{0, 1, 0}, kForward{0, 0, 1};
} // namespace

TEST(MathTest, EulerAppliesZThenXThenY)
{
    // Each case tells one order from the others: z before x before y.
    struct Case
    {
        Vec3 euler, input, expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, kForward, kRight},      // yaw turns forward to the right
        {{90, 0, 0}, kForward, {0, -1, 0}},  // pitch turns forward down
        {{90, 90, 0}, kForward, {0, -1, 0}}, // x before y: down stays down under the yaw
        {{0, 90, 90}, kUp, kForward},        // z before y: up -> left -> forward
        {{90, 0, 90}, kUp, {-1, 0, 0}},      // z before x: up -> left, which the pitch keeps
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectVecNear(Math::Euler(c.euler) * c.input, c.expected);
        // In a quaternion product the rightmost factor acts first, so this spells out z, then x,
        // then y.
        ExpectSameRotation(Math::Euler(c.euler), Math::AngleAxis(c.euler.y, kUp) *
                                                     Math::AngleAxis(c.euler.x, kRight) *
                                                     Math::AngleAxis(c.euler.z, kForward));
    }
}

TEST(MathTest, EulerAnglesReadBackInZeroTo360)
{
    struct Case
    {
        Vec3 in, expected;
    };
    // A pitch of 100 reads back as 180 - 100 = 80 with yaw and roll turned by 180, which is the
    // same rotation. Whole turns drop out: 725 - 720 = 5 and -370 + 720 = 350.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},    {{-10, -20, -30}, {350, 340, 330}}, {{0, 0, 0}, {0, 0, 0}},
        {{0, 360, 0}, {0, 0, 0}},        {{0, -90, 0}, {0, 270, 0}},         {{100, 0, 0}, {80, 180, 180}},
        {{45, 725, -370}, {45, 5, 350}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "euler " << c.in.x << "," << c.in.y << "," << c.in.z);
        Vec3 e = Math::EulerAngles(Math::Euler(c.in));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            // 359.99 and 0.01 are the same angle
            EXPECT_NEAR(std::remainder(e[i] - c.expected[i], 360.0f), 0.0f, 2e-3f) << "axis " << i;
        }
    }
}

TEST(MathTest, EulerAnglesRoundTripIncludingGimbalLock)
{
    // At a pitch of 90 or -90, yaw and roll turn about the same axis, so many triples give one
    // rotation. The angles may therefore come back as other numbers, and only the rotation rebuilt
    // from them is compared.
    const Vec3 cases[] = {{90, 30, 0}, {-90, 0, 45}, {89.9f, 10, 20}, {33, 190, 275}, {180, 0, 0}};
    for (Vec3 in : cases)
    {
        SCOPED_TRACE(testing::Message() << "euler " << in.x << "," << in.y << "," << in.z);
        Quat q = Math::Euler(in);
        Vec3 e = Math::EulerAngles(q);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        ExpectSameRotation(Math::Euler(e), q, 1e-3f);
    }
}

TEST(MathTest, QuaternionInterpolationTakesTheShorterArc)
{
    const Quat a = Math::Identity();
    const Quat b = Math::AngleAxis(90, kUp);
    const Quat halfway = Math::AngleAxis(45, kUp);
    // -b is the same rotation as b; interpolating towards it must not go the long way round.
    for (Quat target : {b, -b})
    {
        ExpectSameRotation(Math::Slerp(a, target, 0.5f), halfway);
        ExpectSameRotation(Math::Lerp(a, target, 0.5f), halfway);
        // A quarter of the 90 degree arc. Going the long way, 270 degrees, would give 67.5.
        EXPECT_NEAR(Math::Angle(a, Math::Slerp(a, target, 0.25f)), 22.5f, 1e-2f);
    }
    // The factor is clamped to 0-1.
    ExpectSameRotation(Math::Slerp(a, b, 2.0f), b);
    ExpectSameRotation(Math::Lerp(a, b, -1.0f), a);
    // Without the clamp the turn carries on past b: 1.5 * 90 = 135.
    EXPECT_NEAR(Math::Angle(a, Math::SlerpUnclamped(a, b, 1.5f)), 135.0f, 1e-2f);
}

TEST(MathTest, NormaliseCutsOffAtLengthOneTenThousandth)
{
    struct Case
    {
        float length;
        bool unit;
    };
    // A length of exactly 1e-5 still counts as zero and gives the zero vector; just above it the
    // result has unit length.
    const Case cases[] = {{0, false}, {0.9e-5f, false}, {1e-5f, false}, {1.1e-5f, true}, {3.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        Vec3 v3 = Math::Normalize(Vec3(0, c.length, 0));
        Vec2 v2 = Math::Normalize(Vec2(c.length, 0));
        EXPECT_NEAR(glm::length(v3), c.unit ? 1.0f : 0.0f, 1e-6f);
        EXPECT_NEAR(glm::length(v2), c.unit ? 1.0f : 0.0f, 1e-6f);
    }
}

TEST(MathTest, AngleIsZeroWhenTheLengthsProductIsBelowGuard)
{
    struct Case
    {
        float length; // both vectors; sqrt(|a|^2 |b|^2) = length^2
        float expected;
    };
    // The guard sees the squared length: 3e-8 gives 9e-16 and is treated as zero, while 1e-7 gives
    // 1e-14 and yields the true right angle.
    const Case cases[] = {{0, 0}, {1e-8f, 0}, {3e-8f, 0}, {1e-7f, 90}, {1, 90}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        EXPECT_NEAR(Math::Angle(Vec3(c.length, 0, 0), Vec3(0, c.length, 0)), c.expected, 1e-3f);
        EXPECT_NEAR(Math::Angle(Vec2(c.length, 0), Vec2(0, c.length)), c.expected, 1e-3f);
    }
    EXPECT_NEAR(Math::Angle(Vec3(1, 0, 0), Vec3(-2, 0, 0)), 180.0f, 1e-3f);
}

TEST(MathTest, Repeat360WrapsIntoHalfOpenRange)
{
    // A float near 360 cannot hold 360 - 1e-7, so the sum rounds to 360 itself and must still come
    // out as 0. Negative zero must lose its sign, which only the signbit check can see, as -0
    // equals 0.
    const std::pair<float, float> cases[] = {{0, 0}, {360, 0}, {-90, 270}, {725, 5}, {-1e-7f, 0}, {-0.0f, 0}};
    for (auto [in, expected] : cases)
    {
        float r = Math::Repeat360(in);
        EXPECT_FLOAT_EQ(r, expected) << "in " << in;
        EXPECT_FALSE(std::signbit(r)) << "in " << in;
    }
}

TEST(MathTest, VectorSlerpTurnsOnTheArcAndInterpolatesLength)
{
    Vec3 half = Math::Slerp(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.5f);
    // The length is interpolated apart from the direction: halfway between 2 and 4 is 3. A
    // straight line between the ends would give only about 2.24.
    EXPECT_NEAR(glm::length(half), 3.0f, 1e-5f);
    ExpectVecNear(Math::Normalize(half), Math::Normalize(Vec3(1, 0, 1)));
    // A zero end makes it a straight line.
    ExpectVecNear(Math::Slerp(Vec3(0), Vec3(0, 0, 4), 0.25f), Vec3(0, 0, 1));
    // Opposite directions still move on an arc of constant length.
    EXPECT_NEAR(glm::length(Math::Slerp(Vec3(1, 0, 0), Vec3(-1, 0, 0), 0.5f)), 1.0f, 1e-5f);
}

TEST(MathTest, LookRotationFacesForwardWithUpKept)
{
    Quat q = Math::LookRotation(Vec3(1, 0, 0));
    ExpectVecNear(q * kForward, kRight);
    ExpectVecNear(q * kUp, kUp);
    // A zero vector has no direction to face, so the result is no rotation.
    ExpectSameRotation(Math::LookRotation(Vec3(0)), Math::Identity());
    ExpectVecNear(Math::FromToRotation(kRight, kUp) * kRight, kUp);
    // Opposite directions leave the turning axis open, so only where the vector ends up is
    // checked.
    ExpectVecNear(Math::FromToRotation(kRight, -kRight) * kRight, -kRight);
}

TEST(MathTest, PlaneRaycastReportsDistanceInFrontOnly)
{
    Plane p = Plane::FromNormalAndPoint({0, 1, 0}, {0, 2, 0});
    float enter = 0;
    // From y = 5 down to the plane at y = 2 is 3 units. The upward ray would meet it only behind
    // its origin, and the sideways ray runs parallel to it; both report no hit.
    EXPECT_TRUE(p.Raycast(Ray{{0, 5, 0}, {0, -1, 0}}, enter));
    EXPECT_FLOAT_EQ(enter, 3.0f);
    EXPECT_FALSE(p.Raycast(Ray{{0, 5, 0}, {0, 1, 0}}, enter));
    EXPECT_FALSE(p.Raycast(Ray{{0, 5, 0}, {1, 0, 0}}, enter));
}
