/*
 * Checks how a camera maps between screen and world. Pixels count from the bottom-left corner, and
 * the z of a screen point is its distance in front of the camera. One test fixes the directions of
 * the axes and the field of view; the other sends pixels out to the world and back, and compares
 * them with the ray through the same pixel.
 */
#include "engine/render/Camera.h"
#include "engine/EngineTestSupport.h"

using namespace EngineTesting;

namespace
{
class CameraTest : public EngineTest
{
protected:
    // Marks the camera as main, which Camera::Main() relies on in the first test.
    Camera* MakeCamera(Vec3 position, Quat rotation, bool ortho = false)
    {
        SceneObject* o = SceneObject::Create("camera");
        o->GetTransform().SetLocalPose(position, rotation);
        auto* c = o->AddComponent<Camera>();
        c->orthographic = ortho;
        c->isMain = true;
        return c;
    }
};

void ExpectVecNear(Vec3 a, Vec3 b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST_F(CameraTest, ScreenAxesFollowTheLeftHandedConvention)
{
    // 540 x 960 screen; the camera at the origin looks along +z.
    Camera* cam = MakeCamera({0, 0, 0}, Math::Identity());
    EXPECT_EQ(Camera::Main(), cam);
    Ray centre = cam->ScreenPointToRay({270, 480});
    ExpectVecNear(centre.direction, {0, 0, 1}, 1e-5f);
    // With 60 degrees over the height, the right edge is tan(30) * 540 / 960 = 0.32 sideways per
    // unit forward, well clear of 0.1.
    EXPECT_GT(cam->ScreenPointToRay({540, 480}).direction.x, 0.1f) << "screen right is camera +x";
    EXPECT_GT(cam->ScreenPointToRay({270, 960}).direction.y, 0.1f) << "screen top is camera +y";
    Ray corner = cam->ScreenPointToRay({0, 0}); // pixel origin bottom-left
    EXPECT_LT(corner.direction.x, 0);
    EXPECT_LT(corner.direction.y, 0);
    // The vertical field of view spans the screen height.
    EXPECT_NEAR(
        Math::Angle(cam->ScreenPointToRay({270, 0}).direction, cam->ScreenPointToRay({270, 960}).direction),
        60.0f, 1e-2f);
    // A point ahead and right of the camera lands right of centre, z its distance in front.
    Vec3 s = cam->WorldToScreenPoint({1, 0, 5});
    EXPECT_GT(s.x, 270);
    EXPECT_NEAR(s.y, 480, 1e-2f);
    EXPECT_NEAR(s.z, 5, 1e-4f);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip)
{
    struct Case
    {
        const char* name;
        Vec3 position;
        Vec3 euler;
        bool ortho;
    };
    const Case cases[] = {
        {"perspective at origin", {0, 0, 0}, {0, 0, 0}, false},
        {"perspective turned and moved", {3, 8, -12}, {35, 200, 10}, false},
        {"orthographic turned", {0, 5, 0}, {90, 0, 0}, true},
    };
    const Vec3 pixels[] = {{270, 480, 10}, {0, 0, 3}, {540, 960, 25}, {100, 800, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera(c.position, Math::Euler(c.euler), c.ortho);
        for (Vec3 p : pixels)
        {
            Vec3 world = cam->ScreenToWorldPoint(p);
            // The tolerance is in pixels for x and y but in world units for z.
            ExpectVecNear(cam->WorldToScreenPoint(world), p, 2e-2f);
            // The point lies on the ray through the pixel.
            Ray r = cam->ScreenPointToRay({p.x, p.y});
            Vec3 toPoint = world - r.origin;
            // With a direction of unit length, the length of this cross product is the point's
            // distance from the ray.
            EXPECT_NEAR(glm::length(glm::cross(toPoint, r.direction)), 0.0f, 1e-3f);
        }
        // Removed so that the next case does not run beside a second main camera.
        SceneObject::DestroyImmediate(&cam->Object());
    }
}
