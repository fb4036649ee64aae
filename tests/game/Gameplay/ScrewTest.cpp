/*
 * Drives single Screw components frame by frame and checks their travel, sound and vibration.
 * UpdateScrewing leaves a request, and the next engine.Step carries it out and uses it up, so
 * holding means one request before each step, and a step without one counts as letting go. The
 * recorded audio and haptics calls show what the screw asked for. Two tests instantiate the screw
 * template instead of building a bare screw, because they need its drop-in or its head and body
 * renderers.
 */
#include "GameplayRig.h"

#include "game/Progression/SaveGame.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/TutorialFingers.h"

using namespace GameplayRig;
using Tollendal::Joinwright::UI::ScreenSystem;

namespace
{
class ScrewTest : public Stage
{
protected:
    // Both stay null until MakeScrew or the test itself fills them, and Hold uses screw unchecked,
    // so a screw must be made first.
    Screw* screw = nullptr;
    SceneObject* moving = nullptr;

    /// A screw with depth 0.1 and duration 1 whose moving part starts at local y 0.5.
    void MakeScrew()
    {
        SceneObject* root = SceneObject::Create("Screw");
        moving = SceneObject::Create("Moving", root);
        moving->GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
        screw = root->AddComponent<Screw>();
        screw->m_Screw = moving;
        screw->m_ScrewDepth = 0.1f;
        screw->m_ScrewDuration = 1.0f;
        screw->m_RotationSpeed = 360.0f;
        engine.Step(0.02f); // setup and the start of the drop-in
    }

    void Hold(Screw::ESCREWPRECISION rating, float seconds, float dt = 0.02f)
    {
        // Rounded rather than truncated, so a quotient just under a whole number does not lose a
        // frame: 0.5 / 0.02 gives 25 frames.
        for (int i = 0; i < int(std::lround(seconds / dt)); ++i)
        {
            screw->UpdateScrewing(rating);
            engine.Step(dt);
        }
    }
};

TEST_F(ScrewTest, EachRatingDrivesAtItsSpeedWithItsSound)
{
    struct Case
    {
        int rating;
        float progressAfterHalfSecond;
        const char* sound;
    };
    // With a duration of 1, half a second yields half the speed factor: 0.15 means 0.3 of the
    // travel per second, and 0.5 means the full rate. Rating 7 lies outside the five that have a
    // sound; it still drives at the full rate but plays no screwing sound.
    const Case cases[] = {
        {0, 0.15f, "screwing_nice"},     {1, 0.2f, "screwing_good"},    {2, 0.3f, "screwing_great"},
        {3, 0.4f, "screwing_excellent"}, {4, 0.5f, "screwing_perfect"}, {7, 0.5f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rating);
        // Cleared for every case, so the counts below cover one rating alone.
        Audio().calls.clear();
        MakeScrew();
        Hold(Screw::ESCREWPRECISION(c.rating), 0.5f);
        EXPECT_NEAR(screw->GetScrewProgress(), c.progressAfterHalfSecond, 1e-4f);
        if (c.sound)
            EXPECT_EQ(Audio().CountPlayed(c.sound), 1); // one looping playback for the whole hold
        else
            for (const auto& call : Audio().calls)
                EXPECT_EQ(call.name.rfind("screwing_", 0), std::string::npos);
        // Destroys the root object, and its moving child goes with it, before the next case builds
        // another pair.
        SceneObject::DestroyImmediate(&screw->Object());
    }
}

TEST_F(ScrewTest, PerfectForOneSecondSeatsTheScrewExactly)
{
    // The flag is static and could still be set from earlier play, so it is lowered here to show
    // that this screw raises it.
    TutorialHoldFinger::sPlayerCompletedMove = false;
    MakeScrew();
    MeshRenderer* body = SceneObject::Create("Body", moving)->AddComponent<MeshRenderer>();
    screw->m_ScrewBodyRenderer = body;
    // 49 frames bring progress to about 0.98, one frame short. The next two frames cover the rest,
    // with the second there for any rounding error. The moving part then sits at 0.5 - 0.1 = 0.4.
    Hold(Screw::PERFECT, 0.98f);
    EXPECT_FALSE(screw->IsCompleted());
    EXPECT_TRUE(body->Enabled());
    Hold(Screw::PERFECT, 0.04f);
    EXPECT_TRUE(screw->IsCompleted());
    EXPECT_FALSE(body->Enabled()) << "the driven shank is inside the wood and no longer drawn";
    EXPECT_FLOAT_EQ(moving->GetTransform().LocalPosition().y, 0.4f);
    EXPECT_FLOAT_EQ(screw->GetScrewProgress(), 1.0f);
    EXPECT_TRUE(TutorialHoldFinger::sPlayerCompletedMove);

    // Further requests are ignored: nothing moves, and the sound is stopped once.
    Hold(Screw::PERFECT, 0.1f);
    EXPECT_FLOAT_EQ(moving->GetTransform().LocalPosition().y, 0.4f);
    EXPECT_FALSE(screw->ScrewingThisFrame());
    EXPECT_EQ(Audio().CountOp("stop"), 1);
}

TEST_F(ScrewTest, LettingGoStopsTheSoundAtOnceAndTheVibrationAfterAFifteenthOfASecond)
{
    MakeScrew();
    Hold(Screw::GOOD, 0.2f);
    ASSERT_EQ(Audio().CountOp("stop"), 0);
    engine.Step(0.02f); // the first frame without a request
    EXPECT_EQ(Audio().CountOp("stop"), 1);
    EXPECT_EQ(Haptics().CountOp("stop"), 0);
    // Counted from the last request, the vibration still runs after seven idle frames (0.14 s) and
    // has been stopped by the ninth (0.18 s).
    Frames(6, 0.02f); // 0.12 s later: still buzzing
    EXPECT_EQ(Haptics().CountOp("stop"), 0);
    Frames(2, 0.02f);
    EXPECT_EQ(Haptics().CountOp("stop"), 1);
    Frames(20, 0.02f);
    EXPECT_EQ(Haptics().CountOp("stop"), 1); // stopped once, not every idle frame
}

TEST_F(ScrewTest, OwnVibrationFollowsProgressWhenScrewsControlIt)
{
    GameController::s_ScrewsControlVibration = true;
    MakeScrew();
    Hold(Screw::PERFECT, 0.5f);
    const RecordingHaptics::Call* last = Haptics().Last("continuous");
    ASSERT_NE(last, nullptr);
    // The last request was made at progress 0.48 (before that frame's movement).
    EXPECT_NEAR(last->intensity, 1.0f - 0.8f * 0.48f, 1e-4f);
    // At 0.48 the pair is intensity 0.616 and sharpness 0.792. As the screw goes in, intensity
    // falls from 1 towards 0.2 while sharpness rises from 0.6 towards 1.
    EXPECT_NEAR(last->sharpness, 0.6f + 0.4f * 0.48f, 1e-4f);
    EXPECT_FLOAT_EQ(last->seconds, 1.25f);
    EXPECT_EQ(last->owner, screw);
}

TEST_F(ScrewTest, AnOpenWindowHoldsTheRequestUntilItCloses)
{
    SceneObject* ui = SceneObject::Create("UI");
    ScreenSystem* screens = ui->AddComponent<ScreenSystem>();
    SceneObject* window = SceneObject::Create("Window_Settings", ui);
    screens->m_Window_Settings = window->AddComponent<MeshFilter>(); // any live component fills the slot
    MakeScrew();

    // A single request, not a hold: the ten frames behind the window must neither use it up nor
    // drop it.
    screw->UpdateScrewing(Screw::PERFECT);
    Frames(10, 0.02f);
    EXPECT_FLOAT_EQ(screw->GetScrewProgress(), 0.0f);
    EXPECT_EQ(Audio().CountPlayed("screwing_perfect"), 0);

    SceneObject::DestroyImmediate(window);
    engine.Step(0.02f); // the pending request is carried out now, once
    // One frame at the full rate is 0.02 / 1 = 0.02 of the travel. The second step adds nothing,
    // which shows the request was not repeated.
    EXPECT_NEAR(screw->GetScrewProgress(), 0.02f, 1e-5f);
    engine.Step(0.02f);
    EXPECT_NEAR(screw->GetScrewProgress(), 0.02f, 1e-5f);
}

TEST_F(ScrewTest, WithoutItsMovingPartTheScrewNeverGoesIn)
{
    SceneObject* root = SceneObject::Create("Screw");
    // m_Screw is left unset. Two seconds of requests must then neither move progress nor complete
    // the screw.
    screw = root->AddComponent<Screw>();
    engine.Step(0.02f);
    for (int i = 0; i < 100; ++i)
    {
        screw->UpdateScrewing(Screw::PERFECT);
        engine.Step(0.02f);
    }
    EXPECT_FLOAT_EQ(screw->GetScrewProgress(), 0.0f);
    EXPECT_FALSE(screw->IsCompleted());
    EXPECT_FALSE(screw->CanBeDriven());
}

TEST_F(ScrewTest, AScrewOfZeroDepthIsInAtTheFirstRequestAndReadsFullProgress)
{
    // A template may leave the depth at 0.
    SceneObject* root = SceneObject::Create("Screw");
    moving = SceneObject::Create("Moving", root);
    screw = root->AddComponent<Screw>();
    screw->m_Screw = moving;
    screw->m_ScrewDepth = 0.0f;
    screw->m_ScrewDuration = 1.0f;
    engine.Step(0.02f);
    // With no travel to measure, progress cannot come from distance alone: it reads 0 before the
    // first request and 1 once that request has been carried out.
    EXPECT_FLOAT_EQ(screw->GetScrewProgress(), 0.0f);
    Hold(Screw::PERFECT, 0.02f);
    EXPECT_TRUE(screw->IsCompleted());
    EXPECT_FLOAT_EQ(screw->GetScrewProgress(), 1.0f) << "its plank must be able to finish";
    EXPECT_FLOAT_EQ(screw->ProgressLastFrame(), 1.0f);
}

TEST_F(ScrewTest, DropsEightUnitsIntoItsHoleInAQuarterSecond)
{
    SceneObject* marker = SceneObject::Create("Marker");
    marker->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    // The marker stands away from the origin, and the checks read local positions, so the drop is
    // measured from the hole and not from the world origin.
    SceneObject* instance = Templates::Instantiate(GameplayTemplates::kScrewTemplate, marker);
    // The first step starts the drop and leaves the screw at its full height of 8. The next 0.125
    // s is half of the quarter second, hence 4. Three more frames of 0.05 s run past the end, and
    // the screw must stop at exactly zero.
    engine.Step(0.05f);
    EXPECT_EQ(Audio().CountPlayed("screw_dropping_2"), 1);
    EXPECT_NEAR(instance->GetTransform().LocalPosition().y, 8.0f, 1e-4f);
    engine.Step(0.125f);
    EXPECT_NEAR(instance->GetTransform().LocalPosition().y, 4.0f, 1e-4f);
    Frames(3, 0.05f);
    EXPECT_EQ(instance->GetTransform().LocalPosition(), Vec3(0.0f));
}

TEST_F(ScrewTest, PickingAnotherScrewKindChangesHeadAndEveryMaterialSlot)
{
    SceneObject* systems = SceneObject::Create("Systems");
    systems->AddComponent<SaveGame>();
    SaveGame::SetCurrentScrew(0);
    SceneObject* instance = Templates::Instantiate(GameplayTemplates::kScrewTemplate);
    Screw* s = instance->GetComponent<Screw>();
    // With several slots, an update that replaced just the first material would fail the loop
    // below.
    s->m_ScrewHeadRenderer->sharedMaterials.resize(3); // a head with three material slots
    engine.Step(kDt);

    // The saved index counts from 0, so 3 selects Screw_04.
    SaveGame::SetCurrentScrew(3);
    s->UpdateScrewHeadAndMaterial();
    const auto kind = SaveGame::EScrewUnlockType::Screw_04;
    EXPECT_EQ(s->m_ScrewHead->mesh, GameController::GetScrewHeadMesh(kind));
    ASSERT_EQ(s->m_ScrewHeadRenderer->sharedMaterials.size(), 3u);
    for (const auto& m : s->m_ScrewHeadRenderer->sharedMaterials)
        EXPECT_EQ(m, GameController::GetScrewMaterial(kind));
    EXPECT_EQ(s->m_ScrewBodyRenderer->SharedMaterial(), GameController::GetScrewMaterial(kind));
}
} // namespace
