// Camera shake: a burst of wobble on top of the camera's rest pose that always settles back.
#include "engine/render/CameraShake.h"
#include "engine/core/Random.h"

#include "engine/EngineTestSupport.h"

using EngineTesting::EngineTest;

namespace
{
constexpr float kDt = 1.0f / 64.0f;

class CameraShakeTest : public EngineTest
{
protected:
    CameraShake* shake = nullptr;
    Transform* cam = nullptr;
    const Vec3 rest{0, -0.5f, -2.5f};
    void SetUp() override
    {
        Random::Seed(3);
        SceneObject* o = SceneObject::Create("GameCamera");
        cam = &o->GetTransform();
        cam->SetLocalPosition(rest);
        shake = o->AddComponent<CameraShake>();
        Step(1, kDt);
    }
};

/// Moves the camera every frame, like code that fits it to the screen.
class Mover : public Component
{
public:
    Vec3 target{0};
    void Update() override { GetTransform().SetLocalPosition(target); }
};
} // namespace

TEST_F(CameraShakeTest, ShakesThenSettlesExactlyBackToRest)
{
    shake->Shake();
    float largest = 0;
    for (int i = 0; i < 20; ++i)
    {
        Step(1, kDt);
        largest = std::max(largest, glm::length(cam->LocalPosition() - rest));
    }
    EXPECT_GT(largest, 0.01f) << "the camera visibly moves";
    EXPECT_LT(largest, 0.25f) << "but stays near its place";
    EXPECT_EQ(shake->ActiveShakes(), 1);
    Step(60, kDt); // well past fade-in + fade-out
    EXPECT_EQ(shake->ActiveShakes(), 0);
    EXPECT_EQ(cam->LocalPosition(), rest);
    EXPECT_EQ(cam->LocalRotation(), Math::Identity());
}

TEST_F(CameraShakeTest, APoseSetByOtherCodeDuringAShakeBecomesTheRestPose)
{
    auto* mover = cam->Object().AddComponent<Mover>();
    mover->target = rest;
    shake->Shake();
    Step(5, kDt);
    mover->target = {0, -0.5f, -3.5f}; // the screen got taller: the camera backs off
    Step(80, kDt);
    EXPECT_EQ(cam->LocalPosition(), mover->target);
}

TEST_F(CameraShakeTest, StopAllAtOnceRestoresTheRestPoseImmediately)
{
    shake->Shake();
    Step(4, kDt);
    ASSERT_NE(cam->LocalPosition(), rest);
    shake->StopAll(true);
    EXPECT_EQ(cam->LocalPosition(), rest);
    EXPECT_EQ(cam->LocalRotation(), Math::Identity());
    EXPECT_EQ(shake->ActiveShakes(), 0);
}

TEST_F(CameraShakeTest, ShakesAddUpAndAreReproducibleForASeed)
{
    auto path = [&](uint64_t seed, int shakes)
    {
        shake->StopAll(true);
        Random::Seed(seed);
        for (int i = 0; i < shakes; ++i)
            shake->Shake();
        std::vector<Vec3> p;
        for (int i = 0; i < 10; ++i)
        {
            Step(1, kDt);
            p.push_back(shake->PositionOffset());
        }
        return p;
    };
    EXPECT_EQ(path(11, 1), path(11, 1));
    EXPECT_NE(path(11, 1), path(12, 1));
    EXPECT_NE(path(11, 1), path(11, 2));
}

TEST_F(CameraShakeTest, HoldsStillWhileTheGameIsPausedAndLetsGoWhenDisabled)
{
    shake->Shake();
    Step(3, kDt);
    engine.Time().paused = true;
    Vec3 held = shake->PositionOffset();
    Step(10, kDt);
    EXPECT_EQ(shake->PositionOffset(), held);
    engine.Time().paused = false;
    shake->SetEnabled(false);
    EXPECT_EQ(cam->LocalPosition(), rest);
}

TEST_F(CameraShakeTest, AThousandShakesOfATiltedCameraLeaveItExactlyAtRest)
{
    // The game camera looks down at the board at an angle; its rest rotation is not a round value.
    const Quat tilt = Math::Euler(31.7f, 4.3f, 0.0f);
    cam->SetLocalRotation(tilt);
    const Quat restRot = cam->LocalRotation();
    for (int i = 0; i < 1000; ++i)
    {
        shake->Shake();
        Step(1 + i % 7, kDt); // shakes overlap, some frames see two or three at once
    }
    Step(60, kDt);
    EXPECT_EQ(shake->ActiveShakes(), 0);
    EXPECT_EQ(cam->LocalPosition(), rest);
    EXPECT_EQ(cam->LocalRotation(), restRot);
}
