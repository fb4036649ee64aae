// Particle effects: bursts, rates, lifetimes, Play/Stop and the sprites handed to the renderer.
#include "engine/render/ParticleSystem.h"
#include "engine/core/Random.h"

#include "engine/EngineTestSupport.h"

using EngineTesting::EngineTest;

namespace
{
class ParticleSystemTest : public EngineTest
{
protected:
    ParticleSystem* ps = nullptr;
    void SetUp() override
    {
        // Seeded before the emitter exists, so whatever it draws at random repeats from run to
        // run.
        Random::Seed(7);
        SceneObject* o = SceneObject::Create("fx");
        ps = o->AddComponent<ParticleSystem>();
        // Equal ends take the chance out of the lifetime: a particle lives exactly one second
        // unless a test sets another span.
        ps->lifetimeMin = ps->lifetimeMax = 1.0f;
    }
};
} // namespace

TEST_F(ParticleSystemTest, BurstModeFiresEachBurstOnceAtItsTime)
{
    ps->bursts = {{0.5f, 3}, {0.0f, 10}}; // given out of order on purpose
    ps->duration = 2;
    // Longer than the 2.5 s simulated below, so no particle dies and the count shows emission
    // alone.
    ps->lifetimeMin = ps->lifetimeMax = 5;
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    EXPECT_EQ(ps->ParticleCount(), 10) << "a burst at 0 appears in the frame of Play";
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 10);
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 13);
    ps->Simulate(1.0f);
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->ParticleCount(), 13) << "bursts do not repeat without looping";
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive()) << "particles outlive the emission";

    ps->Play(); // a second Play fires the bursts again
    // The 13 still alive plus the 10 of the burst at 0; the burst at 0.5 is not due yet.
    EXPECT_EQ(ps->ParticleCount(), 23);
}

TEST_F(ParticleSystemTest, EmissionRateCarriesFractionsAcrossFramesAndLoopingRestartsBursts)
{
    ps->emissionRate = 10;
    ps->duration = 1;
    ps->looping = true;
    ps->bursts = {{0.0f, 2}};
    ps->lifetimeMin = ps->lifetimeMax = 100;
    ps->Play();
    // A frame is owed a third of a particle, so dropping the fractions would give none at all. 31
    // frames make 1.033 s: about 10 from the rate, 2 from the first burst and 2 more once the
    // cycle wraps at 1 s. The tolerance of one covers rounding in the summed time.
    for (int i = 0; i < 31; ++i)
        ps->Simulate(1.0f / 30.0f); // just past one cycle: 10 from the rate
    EXPECT_NEAR(ps->ParticleCount(), 2 + 10 + 2, 1);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifeAndTheCapHolds)
{
    ps->maxParticles = 50;
    ps->Emit(80);
    EXPECT_EQ(ps->ParticleCount(), 50);
    ps->Simulate(0.99f);
    EXPECT_EQ(ps->ParticleCount(), 50);
    // The age goes from 0.99 to 1.01 and so passes the lifetime of 1.
    ps->Simulate(0.02f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndClearRemovesLiveParticles)
{
    ps->emissionRate = 100;
    ps->duration = 10;
    ps->Play();
    ps->Simulate(0.1f);
    const int n = ps->ParticleCount();
    ASSERT_GT(n, 0);
    ps->Stop();
    // 0.2 s in all is well within the one second of life, so a changed count could come only from
    // emission.
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->ParticleCount(), n) << "no new particles, the live ones stay";
    ps->Stop(true);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesMoveUnderGravityAndFollowTheGameClock)
{
    ps->speedMin = ps->speedMax = 0;
    ps->shape = ParticleShape::Point;
    ps->drag = 0;
    ps->gravity = {0, -10, 0};
    ps->GetTransform().SetPosition({1, 2, 3});
    ps->Emit(1);
    EXPECT_EQ(ps->Particles()[0].position, Vec3(1, 2, 3)) << "born at the emitter, in world space";
    // Goes through the engine's frame instead of Simulate, which is what ties the effect to the
    // game clock.
    Step(1, 0.5f);
    // Speed is updated before position: -10 * 0.5 = -5, then 2 - 5 * 0.5 = -0.5. Moving first
    // would leave y at 2.
    EXPECT_NEAR(ps->Particles()[0].position.y, 2 - 10 * 0.5f * 0.5f, 1e-4f);

    engine.Time().paused = true; // a minimised window holds effects still
    Step(1, 0.25f);
    EXPECT_NEAR(ps->Particles()[0].age, 0.5f, 1e-6f);
}

TEST_F(ParticleSystemTest, SameSeedSameEffect)
{
    auto run = [&](uint64_t seed)
    {
        Random::Seed(seed);
        // Clears the particles of the run before, which would otherwise be collected with the new
        // ones.
        ps->Stop(true);
        ps->bursts = {{0.0f, 20}};
        ps->Play();
        ps->Simulate(0.3f);
        std::vector<float> xs;
        for (const Particle& p : ps->Particles())
            xs.push_back(p.position.x);
        return xs;
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
}

TEST_F(ParticleSystemTest, QuadsFaceTheCameraAndFadeOverLife)
{
    ps->speedMin = ps->speedMax = 0;
    ps->shape = ParticleShape::Point;
    ps->sizeMin = ps->sizeMax = 2;
    ps->sizeAtEnd = 1;
    ps->rotationSpeedMax = 0;
    ps->fadeIn = 0;
    ps->fadeOut = 0.5f;
    ps->Emit(1);
    // Particles() gives read-only access, hence the cast. With no rotation and no spin the corners
    // lie along the given right and up vectors.
    const_cast<Particle&>(ps->Particles()[0]).rotation = 0;
    std::vector<ParticleVertex> v;
    ps->AppendQuads({1, 0, 0}, {0, 1, 0}, v);
    ASSERT_EQ(v.size(), 4u);
    // Clockwise as seen by a camera looking along +z: the cross of the two edges points back at it.
    Vec3 n = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
    EXPECT_LT(n.z, 0);
    // Corners 0 and 2 are opposite, so a quad of size 2 measures 2 * sqrt(2) between them.
    EXPECT_NEAR(glm::length(v[2].position - v[0].position), 2 * std::sqrt(2.0f), 1e-4f);
    EXPECT_FLOAT_EQ(v[0].color.a, 1);

    ps->Simulate(0.75f); // half way through the fade-out
    v.clear();
    ps->AppendQuads({1, 0, 0}, {0, 1, 0}, v);
    // The fade takes the last 0.5 of life: at age 0.75 the alpha is (1 - 0.75) / 0.5 = 0.5.
    EXPECT_NEAR(v[0].color.a, 0.5f, 1e-4f);
}
