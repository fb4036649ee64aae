#include "engine/anim/Tween.h"
#include "engine/EngineTestSupport.h"

using namespace EngineTesting;

namespace
{
class TweenTest : public EngineTest
{
protected:
    /// A position tween on x from 0 to 1 over 1 s, linear, disabled until played.
    TweenPosition* MakeTween(TweenStyle style, const std::string& name = "Intro",
                             SceneObject* parent = nullptr)
    {
        SceneObject* o = SceneObject::Create("tweened", parent);
        auto* t = o->AddComponent<TweenPosition>();
        t->SetEnabled(false);
        t->m_TweenName = name;
        t->from = {0, 0, 0};
        t->to = {1, 0, 0};
        t->duration = 1;
        t->style = style;
        return t;
    }
    float X(const Tweener* t) { return t->Object().GetTransform().LocalPosition().x; }
};
} // namespace

TEST_F(TweenTest, StylesMoveTheValueAsExpectedOverTime)
{
    struct Case
    {
        TweenStyle style;
        std::vector<float> xEveryQuarterSecond; // after 1, 2, ... frames of 0.25 s
    };
    const Case cases[] = {
        {TweenStyle::Once, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f}},
        {TweenStyle::Loop, {0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f}}, // the end of a turn shows the end value
        {TweenStyle::PingPong, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.style));
        TweenPosition* t = MakeTween(c.style);
        t->ResetToBeginning();
        t->PlayForward();
        for (size_t i = 0; i < c.xEveryQuarterSecond.size(); ++i)
        {
            Step(1, 0.25f);
            EXPECT_NEAR(X(t), c.xEveryQuarterSecond[i], 1e-5f) << "frame " << i + 1;
        }
        EXPECT_EQ(t->Enabled(), c.style != TweenStyle::Once) << "a tween played once disables itself";
        SceneObject::DestroyImmediate(&t->Object());
    }
}

TEST_F(TweenTest, PingPongSurvivesAFrameLongerThanTwoTurns)
{
    TweenPosition* t = MakeTween(TweenStyle::PingPong);
    t->PlayForward();
    Step(1, 2.25f); // 0 -> 1 -> 0 -> 0.25
    EXPECT_NEAR(X(t), 0.25f, 1e-4f);
    EXPECT_TRUE(t->IsPlayingForward());
    Step(1, 1.0f); // 0.25 -> 1 -> 0.75
    EXPECT_NEAR(X(t), 0.75f, 1e-4f);
    EXPECT_FALSE(t->IsPlayingForward());
}

TEST_F(TweenTest, FinishedListenersRunOnceAndRewindRestarts)
{
    TweenPosition* t = MakeTween(TweenStyle::Once);
    int finished = 0;
    t->AddOnFinished([&] { ++finished; });
    t->PlayForward();
    Step(6, 0.25f);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(X(t), 1.0f);

    // Rewind and play again: it starts over from its start value.
    t->ResetToBeginning();
    t->PlayForward();
    Step(1, 0.25f);
    EXPECT_NEAR(X(t), 0.25f, 1e-5f);
    Step(4, 0.25f);
    EXPECT_EQ(finished, 2);

    // Reverse from the end back to the start.
    t->PlayReverse();
    Step(2, 0.25f);
    EXPECT_NEAR(X(t), 0.5f, 1e-5f);
    Step(2, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 0.0f);
    EXPECT_EQ(finished, 3);
}

TEST_F(TweenTest, FrameOfZeroTimeDoesNotEndAOnceTween)
{
    TweenPosition* t = MakeTween(TweenStyle::Once);
    t->ignoreTimeScale = false;
    Time::SetTimeScale(0); // paused game
    t->PlayForward();
    Step(3);
    EXPECT_TRUE(t->Enabled());
    EXPECT_FLOAT_EQ(X(t), 0.0f);
    Time::SetTimeScale(1);
    Step(2, 0.25f);
    EXPECT_NEAR(X(t), 0.5f, 1e-5f);
}

TEST_F(TweenTest, DelayCurveAndInactiveObjectShapeTheProgress)
{
    TweenPosition* t = MakeTween(TweenStyle::Once);
    t->delay = 0.5f;
    t->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    t->PlayForward();
    Step(2, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 0.0f) << "still in its delay";
    Step(1, 0.25f);
    EXPECT_NEAR(X(t), 0.15625f, 1e-5f); // eased quarter
    t->Object().SetActive(false);
    Step(4, 0.25f);
    EXPECT_NEAR(X(t), 0.15625f, 1e-5f) << "tweens only advance while shown";
}

TEST_F(TweenTest, ALoopRestsAtItsStartBetweenRoundsAndSaysHowLongItStaysStill)
{
    struct Case
    {
        const char* what;
        float dt;
        std::vector<float> x;     // after each frame
        std::vector<float> quiet; // the engine's foresight after each frame (limit 1 s)
    };
    const Case cases[] = {
        {"quarter-second frames",
         0.25f,
         {0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.0f, 0.25f},
         {0, 0, 0, 0, 0.25f, 0, 0}},
        // A frame that spans the end, the whole rest and part of the next round lands in that round.
        {"frames longer than the rest", 0.875f, {0.875f, 0.25f, 0.0f, 0.5f}, {0, 0, 0.375f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TweenPosition* t = MakeTween(TweenStyle::Loop);
        t->loopRest = 0.5f;
        t->PlayForward();
        for (size_t i = 0; i < c.x.size(); ++i)
        {
            Step(1, c.dt);
            EXPECT_NEAR(X(t), c.x[i], 1e-5f) << "frame " << i + 1;
            EXPECT_NEAR(engine.QuietSeconds(1), c.quiet[i], 1e-5f) << "frame " << i + 1;
        }
        SceneObject::DestroyImmediate(&t->Object());
    }
    TweenPosition* t = MakeTween(TweenStyle::Loop);
    t->delay = 0.5f;
    t->ignoreTimeScale = false;
    t->PlayForward();
    Step(); // its first frame: 0.375 s of the delay left
    Time::SetTimeScale(0.5f);
    EXPECT_NEAR(engine.QuietSeconds(2), 0.75, 1e-5) << "game-time delay at half speed";
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, AFrameStepShowsEveryOtherValueButKeepsTimeEndsAndRests)
{
    struct Case
    {
        const char* what;
        TweenStyle style;
        float dt;
        std::vector<float> x;     // after each frame
        std::vector<float> quiet; // the engine's foresight after each frame (limit 1 s)
        std::vector<int> paced;   // whether the tween's pace set it
    };
    const Case cases[] = {
        // The rest starts at once and shows the start; the round after it keeps the cadence. While
        // it plays, nothing moves before its next value or its end.
        {"a resting loop",
         TweenStyle::Loop,
         0.25f,
         {0, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f},
         {0.25f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.25f, 0.5f},
         {1, 1, 1, 0, 0, 1, 1, 1}},
        // Its end comes between two shown values and is shown at once.
        {"once", TweenStyle::Once, 0.3f, {0, 0.6f, 0.6f, 1.0f}, {0.2f, 0.4f, 0.1f, 1}, {1, 1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TweenPosition* t = MakeTween(c.style);
        t->loopRest = 0.5f;
        t->frameStep = 0.5f;
        t->PlayForward();
        for (size_t i = 0; i < c.x.size(); ++i)
        {
            Step(1, c.dt);
            EXPECT_NEAR(X(t), c.x[i], 1e-5f) << "frame " << i + 1;
            bool paced = true;
            EXPECT_NEAR(engine.QuietSeconds(1, &paced), c.quiet[i], 1e-5f) << "frame " << i + 1;
            EXPECT_EQ(paced, c.paced[i] != 0) << "frame " << i + 1;
        }
        EXPECT_EQ(t->Enabled(), c.style != TweenStyle::Once);
        SceneObject::DestroyImmediate(&t->Object());
    }
}

TEST_F(TweenTest, TweensAreFoundByTheirReferenceName)
{
    SceneObject* root = SceneObject::Create("root");
    auto* intro = root->AddComponent<TweenScale>();
    intro->m_TweenName = "Intro";
    auto* remove = root->AddComponent<TweenAlpha>();
    remove->m_TweenName = "Remove";
    TweenPosition* childIntro = MakeTween(TweenStyle::Once, "Intro", root);
    childIntro->Object().SetActive(false);

    EXPECT_EQ(Tweener::Find(*root, "Remove"), remove);
    EXPECT_EQ(Tweener::Find(*root, "Intro"), intro);
    EXPECT_EQ(Tweener::Find(*root, "Exit"), nullptr);
    EXPECT_EQ(Tweener::FindAll(*root, "Intro"), (std::vector<Tweener*>{intro, childIntro}));
}

TEST_F(TweenTest, RotationScaleAndAlphaTweensApplyTheirValue)
{
    struct Faded : Component, IAlphaTarget
    {
        float alpha = 1;
        float GetAlpha() const override { return alpha; }
        void SetAlpha(float a) override { alpha = a; }
    };
    SceneObject* o = SceneObject::Create("o");
    auto* faded = o->AddComponent<Faded>();
    auto* rot = o->AddComponent<TweenRotation>();
    rot->to = {0, 0, -360};
    auto* scale = o->AddComponent<TweenScale>();
    scale->from = Vec3(0.25f);
    auto* alpha = o->AddComponent<TweenAlpha>();
    alpha->to = 0;
    Step(1, 0.25f);
    EXPECT_NEAR(o->GetTransform().LocalEulerAngles().z, 270.0f, 1e-2f); // a quarter turn clockwise
    EXPECT_NEAR(o->GetTransform().LocalScale().x, 0.4375f, 1e-5f);
    EXPECT_NEAR(faded->alpha, 0.75f, 1e-5f);
}
