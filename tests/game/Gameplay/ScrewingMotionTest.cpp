#include "GameplayRig.h"

#include "game/Levels/PuzzleLevel.h"

using namespace GameplayRig;

namespace
{
class ScrewingMotionTest : public Stage
{
protected:
    /// Loads a one-piece level with these screws, drops the piece and waits until it can be screwed.
    Plank* ReadyPlank(const std::vector<Vec2>& screws)
    {
        LoadLevel(MakeRecord("Motion", {PieceSpec{Square(0, 0, 1.5f), {0.5f, -0.5f}, screws}}));
        Plank* p = DropActivePiece();
        EXPECT_NE(p, nullptr);
        for (const auto& s : p->GetScrews())
            s->m_ScrewDuration = 1.0f; // PERFECT: dt of the travel per frame
        return p;
    }

    /// One frame of holding at PERFECT, then one idle frame: the plank has then seen that movement
    /// whichever of plank and screws runs first.
    void Press(float dt)
    {
        Level::ScrewActivePlank(Screw::PERFECT);
        engine.Step(dt);
        engine.Step(dt);
    }

    /// Presses until the plank is finished (the last step may leave a rounding error to cover).
    void PressUntilFinished(Plank* p, float dt)
    {
        for (int i = 0; i < 5 && !p->IsFinished(); ++i)
            Press(dt);
    }

    static float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
};

TEST_F(ScrewingMotionTest, OneScrewClosesTheShareOfTheDistanceItsScrewCloses)
{
    Plank* p = ReadyPlank({{0, 0}});
    Transform& t = p->GetTransform();
    Press(0.25f); // progress 0 -> 0.25: a quarter of the way
    const Vec3 afterQuarter = t.LocalPosition();
    EXPECT_NEAR(Distance(afterQuarter, p->GetEndPosition()),
                0.75f * Distance(p->GetStartPosition(), p->GetEndPosition()), 1e-4f);
    Press(0.25f); // 0.25 -> 0.5: a third of what is left
    EXPECT_LT(Distance(t.LocalPosition(), Math::Lerp(afterQuarter, p->GetEndPosition(), 1.0f / 3.0f)), 1e-4f);
    Press(0.25f);
    EXPECT_EQ(CountEvents("OnPieceCompleted"), 0);
    PressUntilFinished(p, 0.25f); // the screw arrives: the plank is finished at its resting place
    EXPECT_TRUE(p->IsFinished());
    EXPECT_LT(Distance(t.LocalPosition(), p->GetEndPosition() + Vec3(0, -0.02f, 0)), 1e-4f);
    EXPECT_LT(Math::Angle(t.LocalRotation(), p->GetEndRotation()), 1e-2f);
    Frames(30);
    EXPECT_EQ(CountEvents("OnPieceCompleted"), 1);
    EXPECT_LT(Distance(t.LocalPosition(), p->GetEndPosition() + Vec3(0, -0.02f, 0)),
              1e-4f); // no loader: no sink
}

TEST_F(ScrewingMotionTest, TwoScrewsBlendFromTheLastPivotPoseOverTheLastQuarter)
{
    Plank* p = ReadyPlank({{0.8f, 0}, {-0.8f, 0}});
    Transform& t = p->GetTransform();
    for (int i = 0; i < 6; ++i)
        Press(0.125f); // P = 0.75: the pivot steps are over
    const Vec3 pivotPos = PlankTestAccess::HelperPos(*p);
    const Quat pivotRot = PlankTestAccess::HelperRot(*p);
    EXPECT_GT(Distance(pivotPos, p->GetStartPosition()), 1e-3f); // the hinge has moved the plank
    EXPECT_LT(Distance(t.LocalPosition(), pivotPos), 1e-4f);     // k = 0 at P = 0.75
    Press(0.125f);                                               // P = 0.875: k = 0.5
    // Half way, except that the wood is lifted clear of the board where the blend would sink it.
    const Vec3 blended = Math::Lerp(pivotPos, p->GetEndPosition(), 0.5f);
    EXPECT_LT(Distance(t.LocalPosition() * Vec3(1, 0, 1), blended * Vec3(1, 0, 1)), 1e-4f);
    EXPECT_GE(t.LocalPosition().y, blended.y - 1e-5f);
    EXPECT_LT(t.LocalPosition().y, blended.y + 0.05f);
    EXPECT_LT(Math::Angle(t.LocalRotation(), Math::Lerp(pivotRot, p->GetEndRotation(), 0.5f)), 1e-2f);
    PressUntilFinished(p, 0.125f);
    EXPECT_TRUE(p->IsFinished());
    EXPECT_EQ(CountEvents("OnPieceCompleted"), 1);
}

TEST_F(ScrewingMotionTest, ThreeScrewsHingeOnTheMiddleOfTheOtherTwo)
{
    Plank* p = ReadyPlank({{0.8f, 0.6f}, {-0.8f, 0.6f}, {0, -0.8f}});
    const auto& screws = p->GetScrews();
    const Vec3 middle = (screws[0]->GetTransform().Position() + screws[1]->GetTransform().Position()) * 0.5f;
    Press(0.1f);
    EXPECT_LT(Distance(p->GetRotationHelper()->Position(), middle), 1e-4f);
    // The plank turned about that hinge: the hinge point is where it was, the plank has moved.
    EXPECT_GT(Distance(p->GetTransform().LocalPosition(), p->GetStartPosition()), 1e-4f);
    PressUntilFinished(p, 0.3f);
    PressUntilFinished(p, 0.3f);
    EXPECT_TRUE(p->IsFinished());
}

TEST_F(ScrewingMotionTest, PivotIsALowScrewPreferringOneFartherThanTheFirst)
{
    struct Case
    {
        Vec3 others[3]; // height in y, distance to the active screw at the origin along x/z
        int expected;
    };
    const Case cases[] = {
        // heights 0.30, 0.35, 0.50 at distances 2, 1, 3: the first stays (the second is near enough in
        // height but closer; the third is too high)
        {{{2, 0.30f, 0}, {0, 0.35f, 1}, {-3, 0.50f, 0}}, 0},
        // the second is as low (within 0.1) and farther: it takes over
        {{{2, 0.30f, 0}, {0, 0.35f, 2.5f}, {-3, 0.50f, 0}}, 1},
        // a clearly lower screw later in the list does not count unless it is farther than the first
        {{{0, 0.50f, 2}, {1, 0.10f, 0}, {0, 0.12f, -3}}, 2},
    };
    SceneObject* board = SceneObject::Create("Board");
    SceneObject* plankObject = SceneObject::Create("Plank", board);
    Plank* p = plankObject->AddComponent<Plank>();
    auto& screws = PlankTestAccess::Screws(*p);
    for (int i = 0; i < 4; ++i)
        screws.emplace_back(SceneObject::Create(Cat("S", i), plankObject)->AddComponent<Screw>());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        for (int i = 0; i < 3; ++i)
            screws[size_t(i)]->GetTransform().SetPosition(c.others[i]);
        screws[3]->GetTransform().SetPosition({0, c.others[0].y, 0});
        EXPECT_EQ(PlankTestAccess::ChoosePivot(*p, 3), c.expected);
    }
}

TEST_F(ScrewingMotionTest, FourScrewsTurnThroughNorthNotBackwards)
{
    Plank* p = ReadyPlank({{0.8f, 0.8f}, {-0.8f, 0.8f}, {-0.8f, -0.8f}, {0.8f, -0.8f}});
    // A waiting yaw of 350 deg and a resting yaw of 10 deg.
    const Vec3 e = Math::EulerAngles(p->GetStartRotation());
    const Quat start = Math::Euler(e.x, 350.0f, e.z);
    PlankTestAccess::SetStartRotation(*p, start);
    PlankTestAccess::SetEndRotation(*p, Math::Euler(0, 10, 0));
    p->GetTransform().SetLocalRotation(start);

    Press(0.375f); // P = 0.375: u = (0.375 - 0.125) / 0.5 = 0.5, half-way: yaw 360
    float yaw = Math::EulerAngles(p->GetTransform().LocalRotation()).y;
    EXPECT_LT(std::min(yaw, 360.0f - yaw), 0.05f);
    Press(0.125f); // P = 0.5: u = 0.75, the end blend (from P = 0.5) has not begun
    yaw = Math::EulerAngles(p->GetTransform().LocalRotation()).y;
    EXPECT_NEAR(yaw, 5.0f, 0.05f);
    PressUntilFinished(p, 0.5f);
    EXPECT_TRUE(p->IsFinished());
    EXPECT_LT(Math::Angle(p->GetTransform().LocalRotation(), Math::Euler(0, 10, 0)), 1e-2f);
}
} // namespace
