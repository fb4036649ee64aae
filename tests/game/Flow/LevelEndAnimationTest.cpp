/*
 * Checks the animation that closes a level, against fixed points on its timeline. The fixture
 * builds a board holding an end object with two wood pieces, Begin adds the component and starts
 * it, and RunUntil steps the engine to a given time. Between the stops the tests look at the
 * poses, the hidden master object, the effect and the sound. Expected times count from the
 * engine's start, so Begin has to come before the first step.
 */
#include "game/Gameplay/LevelEndAnimation.h"
#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Templates.h"
#include "game/GameTestSupport.h"
#include "game/templates/FxTemplates.h"

#include <gtest/gtest.h>

using EngineTesting::EngineTest;

namespace
{
constexpr float kDt = 1.0f / 64.0f; // exact in binary: the waits land on frame boundaries

bool Near(Vec3 a, Vec3 b, float eps = 1e-4f)
{
    return glm::length(a - b) <= eps;
}
} // namespace

class LevelEndAnimationTest : public GameTesting::GameEngineTest
{
protected:
    // The fixture base clears the template registry for every test, so the effect templates are
    // registered here each time. Both pieces share one material, which lets a test check that the
    // master object takes over the same one.
    void SetUp() override
    {
        RegisterFxTemplates();
        board = SceneObject::Create("Board");
        board->GetTransform().SetLocalPosition(Vec3(0, 0.59f, 15.98f));
        end = SceneObject::Create("Level End Animation", board);
        material = std::make_shared<Material>("Wood");
        for (Vec3 p : {Vec3(1.5f, 0.18f, -2), Vec3(-1, 0.18f, 1)})
        {
            SceneObject* piece = SceneObject::Create("Wood Piece", end);
            piece->GetTransform().SetLocalPosition(p);
            piece->AddComponent<MeshFilter>()->mesh = std::make_shared<Mesh>();
            piece->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
            pieces.emplace_back(piece);
        }
        master = std::make_shared<Mesh>();
    }
    // The master mesh is handed over before the start, because the master object carrying it
    // already exists when StartLevelEndAnimation returns.
    LevelEndAnimation* Begin()
    {
        auto* anim = end->AddComponent<LevelEndAnimation>();
        anim->SetMasterMesh(master);
        anim->StartLevelEndAnimation();
        return anim;
    }
    // Takes an absolute engine time, not a duration. The small margin keeps a rounding error just
    // below the target from costing an extra frame. Targets between frames are overshot: 2.29
    // stops at 147/64 = 2.296875 s.
    void RunUntil(double seconds)
    {
        while (engine.Time().time + 1e-9 < seconds)
            Step(1, kDt);
    }
    RecordingAudio& Audio() { return static_cast<RecordingAudio&>(engine.Audio()); }

    SceneObject* board = nullptr;
    SceneObject* end = nullptr;
    std::vector<Handle<SceneObject>> pieces;
    std::shared_ptr<Material> material;
    std::shared_ptr<Mesh> master;
};

TEST_F(LevelEndAnimationTest, GathersThePiecesUnderTheAttachPointWithAHiddenMasterObject)
{
    LevelEndAnimation* anim = Begin();
    // No frame has run yet, so everything checked here is done by the start call itself. The
    // pieces now hang below the attach point, which is the end object's one child.
    ASSERT_EQ(end->ChildCount(), 1);
    Transform* attach = anim->AttachPoint();
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->Object().Name(), "AttachPoint");
    EXPECT_EQ(attach->ChildCount(), 3); // two pieces, then the master object
    // Changing the parent must not move a piece in the world. The end object sits at the board's
    // origin, so the piece's old local position can be put through the board's transform.
    EXPECT_TRUE(Near(pieces[0]->GetTransform().Position(),
                     board->GetTransform().TransformPoint(Vec3(1.5f, 0.18f, -2))));
    SceneObject* masterObject = anim->MasterObject();
    ASSERT_NE(masterObject, nullptr);
    EXPECT_EQ(masterObject->Name(), "Master Object");
    EXPECT_FALSE(masterObject->ActiveSelf());
    EXPECT_EQ(masterObject->GetComponent<MeshFilter>()->mesh, master);
    EXPECT_EQ(masterObject->GetComponent<MeshRenderer>()->SharedMaterial(), material);
    EXPECT_EQ(Audio().CountPlayed("finalpiece_reveal"), 1);
}

TEST_F(LevelEndAnimationTest, FollowsItsTimelineToTheFinalPose)
{
    LevelEndAnimation* anim = Begin();
    RunUntil(1.0);
    EXPECT_GT(end->GetTransform().LocalPosition().y, 4.8f) << "lifted in about a second";
    EXPECT_TRUE(Near(pieces[0]->GetTransform().LocalPosition(), Vec3(1.5f, 0.18f, -2)))
        << "gathering starts at 1 s";

    RunUntil(1.25);
    EXPECT_TRUE(Near(pieces[0]->GetTransform().LocalPosition(), Vec3(0)));
    EXPECT_TRUE(Near(pieces[1]->GetTransform().LocalPosition(), Vec3(0)));
    EXPECT_TRUE(Near(end->GetTransform().LocalScale(), Vec3(0.75f, 1, 0.75f)));

    // The burst plays with the spin, from 1.1625 s.
    SceneObject* fx = end->Find("FX_FinalPieceUnlock");
    ASSERT_NE(fx, nullptr);
    EXPECT_GT(fx->Child(0)->GetComponent<ParticleSystem>()->ParticleCount(), 0);

    // The two stops are 147 and 149 frames, or 2.296875 s and 2.328125 s, and the swap from pieces
    // to master object must fall between them.
    RunUntil(2.29);
    EXPECT_FALSE(anim->MasterObject()->ActiveSelf());
    RunUntil(2.32);
    EXPECT_TRUE(anim->MasterObject()->ActiveSelf());
    for (const auto& p : pieces)
        EXPECT_FALSE(p->GetComponent<MeshRenderer>()->Enabled());
    // Finished means that the master object is shown, not that all motion is over: the spin goes
    // on until 3.4125 s.
    EXPECT_TRUE(anim->IsFinished());

    RunUntil(3.5); // the last turn has ended (spin 1.1625 + 2.25 s)
    EXPECT_TRUE(Near(end->GetTransform().LocalPosition(), Vec3(0, 5, -2.5f)));
    EXPECT_LT(Math::Angle(end->GetTransform().LocalRotation(), Math::Euler(-25, 0, 0)), 0.01f);
    EXPECT_TRUE(Near(end->GetTransform().LocalScale(), Vec3(0.75f, 1, 0.75f)));
    // Three turns are 1080 degrees, which brings the rotation back to identity, so what is left
    // over must be close to zero.
    EXPECT_LT(Math::Angle(anim->AttachPoint()->LocalRotation(), Math::Identity()), 0.05f)
        << "three full turns";
    EXPECT_TRUE(Near(anim->MasterObject()->GetTransform().LocalPosition(), Vec3(0)));
}

TEST_F(LevelEndAnimationTest, AMissingEffectTemplateDoesNotHideTheFinishedObject)
{
    Templates::Unregister("FX/FX_FinalPieceUnlock");
    Log::Capture capture;
    LevelEndAnimation* anim = Begin();
    // Past the moment of the swap at about 2.3 s, so the master object must be visible even though
    // the effect could not be made.
    RunUntil(2.5);
    EXPECT_GE(capture.Count(LogLevel::Warning, "FX/FX_FinalPieceUnlock"), 1);
    EXPECT_TRUE(anim->MasterObject()->ActiveSelf());
    RegisterFxTemplates();
}

TEST_F(LevelEndAnimationTest, StopsCleanlyWhenTheLevelGoesMidway)
{
    Begin();
    // In the middle of the spin, which runs from 1.1625 s to 3.4125 s, and before the master
    // object is shown.
    RunUntil(1.5);
    SceneObject::DestroyImmediate(board);
    // 200 frames are 3.125 s and lead to 4.625 s, beyond the end of the whole timeline, so
    // anything still scheduled would have come due.
    Step(200, kDt); // routines and tweens of the destroyed objects never run again
    EXPECT_EQ(engine.Routines().WaitingCount(), 0u);
}
