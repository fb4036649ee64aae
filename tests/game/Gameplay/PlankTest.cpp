/*
 * Follows single planks from their waiting pose to the moment they are ready for screwing. A plank
 * takes the pose it was built in as its resting place and waits raised, tilted and invisible until
 * the matching shape is dropped. It then falls, springs back, collects its screws and becomes the
 * level's active plank. The first tests use a hand-built board with one plank and no level around
 * it; the last loads a real level, because the hand-over goes through Level. Two static flags on
 * Screen_Main tell the UI which bar to show.
 */
#include "GameplayRig.h"

#include "game/UI/Screen_Main.h"

using namespace GameplayRig;
using Tollendal::Joinwright::UI::Screen_Main;

namespace
{
class PlankTest : public Stage
{
protected:
    /// A bare board with one plank at local (1, 0.2, 2), identity rotation, one marker.
    Plank* BarePlank(bool alreadyOffset = false, Quat rotation = Math::Identity())
    {
        SceneObject* board = SceneObject::Create("Board");
        SceneObject* o = SceneObject::Create("Plank 3", board);
        // Set before InitializePlank, which reads the current local pose as the place where the
        // plank belongs.
        o->GetTransform().SetLocalPose({1.0f, 0.2f, 2.0f}, rotation);
        SceneObject* wood = SceneObject::Create("Wood Piece 3", o);
        wood->AddComponent<MeshFilter>();
        wood->AddComponent<MeshRenderer>();
        SceneObject* marker = SceneObject::Create("Screw 1", o);
        marker->GetTransform().SetLocalPosition({0.0f, 0.2f, 0.0f});
        Plank* p = o->AddComponent<Plank>();
        // Index 2 belongs to "Plank 3", as names count from 1. The hover and drop tests rely on
        // it: 2 matches and 1 does not.
        p->m_PieceIndex = 2;
        p->m_AlreadyOffset = alreadyOffset;
        p->m_ScrewPositions.emplace_back(&marker->GetTransform());
        // Has to come last: it relies on the wood piece, the marker and the fields set above.
        p->InitializePlank();
        return p;
    }

    // Maps angles from 0 to 360 onto -180 to 180, so that a tilt of 350 degrees is measured as -10
    // and not as a huge turn.
    static float SignedDegrees(float e) { return e > 180.0f ? e - 360.0f : e; }
};

TEST_F(PlankTest, RestsWhereBuiltAndWaitsRaisedAndTilted)
{
    // The waiting pose is random, so the limits are tried with eight seeds. Height is the built
    // 0.2 plus 0.4 to 0.8, which gives 0.6 to 1.0.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        SCOPED_TRACE(seed);
        Random::Seed(seed);
        Plank* p = BarePlank();
        EXPECT_EQ(p->GetEndPosition(), Vec3(1.0f, 0.2f, 2.0f));
        EXPECT_EQ(p->GetEndRotation(), Math::Identity());
        EXPECT_GE(p->GetStartPosition().y, 0.6f - 1e-5f);
        EXPECT_LE(p->GetStartPosition().y, 1.0f + 1e-5f);
        EXPECT_FLOAT_EQ(p->GetStartPosition().x, 1.0f);
        const Vec3 tilt = Math::EulerAngles(p->GetStartRotation());
        EXPECT_LE(std::abs(SignedDegrees(tilt.x)), 11.0f + 1e-3f);
        EXPECT_LE(std::abs(SignedDegrees(tilt.y)), 7.0f + 1e-3f);
        EXPECT_LE(std::abs(SignedDegrees(tilt.z)), 11.0f + 1e-3f);
        EXPECT_EQ(p->GetTransform().LocalPosition(), p->GetStartPosition());
        EXPECT_EQ(p->GetRotationHelper()->Object().Name(), "Plank 3_RotationHelper");
        EXPECT_FALSE(p->m_Renderer->Enabled()); // invisible until its shape is dropped
        // Removes the board with everything below it, so the next seed starts without a leftover
        // plank.
        SceneObject::DestroyImmediate(p->Object().Parent());
    }
}

TEST_F(PlankTest, StoredWaitingPoseTurnsToTheNearestQuarter)
{
    struct Case
    {
        float yaw, expectedTurn;
    };
    // 265 and 95 lie 5 degrees from 270 and 90 and end at -90 and 90. 180 ends at 0, and so does
    // 300, which is 30 degrees from 270; not every yaw goes to the quarter turn closest to it.
    for (const Case c : {Case{265, -90}, Case{95, 90}, Case{180, 0}, Case{300, 0}})
    {
        SCOPED_TRACE(c.yaw);
        Plank* p = BarePlank(true, Math::Euler(0, c.yaw, 0));
        EXPECT_LT(Math::Angle(p->GetEndRotation(), Math::AngleAxis(c.expectedTurn, {0, 1, 0})), 1e-3f);
        EXPECT_EQ(p->GetEndPosition(), Vec3(1.0f, 0.2f, 2.0f));
        // A plank marked as already offset is not raised again, so it waits at the very position
        // where it rests.
        EXPECT_EQ(p->GetStartPosition(), Vec3(1.0f, 0.2f, 2.0f));
        SceneObject::DestroyImmediate(p->Object().Parent());
    }
}

TEST_F(PlankTest, HoverTintsOnlyForTheMatchingUnplacedPiece)
{
    Plank* p = BarePlank();
    p->ActivateOutline();
    engine.Step(kDt); // the outline finds its renderer
    ChalkOutline* outline = p->GetOutline();
    ASSERT_NE(outline, nullptr);
    // With the outline's own tint, hovering the matching shape shows: the outline changes colour.
    const Rgba unhovered = outline->GetOutlineColor();
    p->OnShapeHover(true, 2);
    const Rgba hovered = outline->GetOutlineColor();
    // Adds up the change over red, green and blue, so the test asks for a visible difference
    // without fixing the exact tint.
    EXPECT_GT(std::abs(hovered.r - unhovered.r) + std::abs(hovered.g - unhovered.g) +
                  std::abs(hovered.b - unhovered.b),
              0.3f);
    p->OnShapeHover(false, 2);
    EXPECT_EQ(outline->GetOutlineColor(), unhovered);

    const Rgba standard(0.5f, 0.5f, 0.5f, 0.8f);
    // Replaces the colour that the plank returns to after a hover, giving the checks below a known
    // value that differs from the tint.
    PlankTestAccess::SetStandardColor(*p, standard);
    EXPECT_TRUE(outline->Object().ActiveSelf());
    EXPECT_EQ(outline->GetTransform().LocalPosition(), Vec3(1.0f, 0.02f, 2.0f));
    EXPECT_EQ(outline->Object().Parent(), p->Object().Parent()); // on the board, not the plank

    p->OnShapeHover(true, 2);
    EXPECT_EQ(outline->GetOutlineColor(), Plank::kOutlineHoverTint);
    // Hovering another piece's shape counts as no hover at all: it also takes away the tint set
    // just before.
    p->OnShapeHover(true, 1);
    EXPECT_EQ(outline->GetOutlineColor(), standard);
    p->OnShapeHover(true, 2);
    p->OnShapeHover(false, 2);
    EXPECT_EQ(outline->GetOutlineColor(), standard);
}

TEST_F(PlankTest, DropsAreRejectedForOtherPiecesAndOncePlaced)
{
    Plank* p = BarePlank();
    p->ActivateOutline();
    engine.Step(kDt);
    EXPECT_TRUE(p->CanBeDropped());
    // A drop meant for another piece must leave the plank free, so that the right shape can still
    // be dropped afterwards.
    EXPECT_FALSE(p->OnShapeDropped(1));
    EXPECT_FALSE(p->IsPlaced());
    EXPECT_TRUE(p->OnShapeDropped(2));
    EXPECT_FALSE(p->CanBeDropped());

    ChalkOutline* outline = p->GetOutline();
    // An arbitrary colour serves as a marker. No frame is stepped before the check, so a change
    // could only come from the rejected drop.
    outline->SetOutlineColor(Rgba(0.2f, 0.3f, 0.4f, 0.9f));
    EXPECT_FALSE(p->OnShapeDropped(2));
    EXPECT_EQ(outline->GetOutlineColor(), Rgba(0.2f, 0.3f, 0.4f, 0.9f));
}

TEST_F(PlankTest, OutlineFadesInAboutHalfASecondAndIsRemoved)
{
    Plank* p = BarePlank();
    p->ActivateOutline();
    engine.Step(kDt);
    // A handle instead of a raw pointer, since the outline is destroyed during the test and the
    // handle then tests false.
    Handle<ChalkOutline> outline(p->GetOutline());
    ASSERT_TRUE(p->OnShapeDropped(2));
    float elapsed = 0.0f;
    // The handle is checked before each use, and the two second limit ends the loop if the fade
    // never runs.
    while (outline && outline->GetOutlineColor().a > 0.1f && elapsed < 2.0f)
    {
        engine.Step(kDt);
        elapsed += kDt;
    }
    // Time until alpha reaches 0.1, not 0: about 27 frames of 1/60 s, give or take two at most.
    EXPECT_NEAR(elapsed, 0.45f, 0.03f);
    Frames(2);
    EXPECT_FALSE(outline);
    EXPECT_EQ(p->GetOutline(), nullptr);
}

TEST_F(PlankTest, FallsOntoItsPlaceSpringsBackAndBringsItsScrewsOneByOne)
{
    // These flags are static and keep their values between tests, so both are set to the opposite
    // of what the drop should produce.
    Screen_Main::m_HideShapesBar = false;
    Screen_Main::m_ShowScrewButtonBar = false;
    PieceSpec piece{Square(0, 0, 1), {1, 2}, {{0.5f, 0}, {-0.5f, 0}, {0, 0.5f}}};
    LoadLevel(MakeRecord("Three", {piece}));
    Plank* p = PlankOfPiece(0);
    ASSERT_TRUE(p->OnShapeDropped(0));
    EXPECT_TRUE(Screen_Main::m_HideShapesBar);
    EXPECT_TRUE(p->m_Renderer->Enabled());

    // Lands exactly on its resting place at the end of the fall, then springs back.
    bool landed = false;
    // The plank touches its resting place only briefly before springing back, so the distance is
    // sampled after every frame, for up to one second.
    for (int i = 0; i < 60 && !landed; ++i)
    {
        engine.Step(kDt);
        landed = glm::length(p->GetTransform().LocalPosition() - p->GetEndPosition()) < 1e-4f;
    }
    EXPECT_TRUE(landed);

    Quat restRotationAtHandOver;
    Vec3 restPositionAtHandOver;
    // The condition also records the pose each time it is asked, so what remains afterwards is the
    // pose in the very frame the plank became active.
    ASSERT_TRUE(StepUntil(
        [&]
        {
            restPositionAtHandOver = p->GetTransform().LocalPosition();
            restRotationAtHandOver = p->GetTransform().LocalRotation();
            return Level::GetActivePlank() == p;
        }));
    EXPECT_EQ(p->GetScrews().size(), 3u);
    EXPECT_EQ(p->GetScrewFinalPositionsLocalToBoard().size(), 3u);
    // The spring ends in the raised, tilted waiting pose; the plank is not at rest until its
    // screws pull it down.
    EXPECT_EQ(restPositionAtHandOver, p->GetStartPosition());
    EXPECT_EQ(restRotationAtHandOver, p->GetStartRotation());
    EXPECT_EQ(Audio().CountPlayed("screw_dropping_2"), 3);

    // Each final position is its marker seen from the board with the plank at rest.
    const Transform* board = p->GetTransform().Parent();
    // Built from the end pose, because the plank itself is in its waiting pose by now and its own
    // matrix would give the wrong place.
    const Mat4 rest = board->LocalToWorld() * Math::TRS(p->GetEndPosition(), p->GetEndRotation(), Vec3(1));
    for (size_t i = 0; i < 3; ++i)
    {
        const Vec3 marker = p->m_ScrewPositions[i]->LocalPosition();
        // The marker goes from plank space to world space through the rest matrix, then back into
        // the board's space, in which the final positions are kept.
        const Vec3 expected = board->InverseTransformPoint(Math::MultiplyPoint3x4(rest, marker));
        EXPECT_LT(glm::length(p->GetScrewFinalPositionsLocalToBoard()[i] - expected), 1e-4f);
    }
    // The button bar appears one frame after the hand-over, not in the same frame.
    EXPECT_FALSE(Screen_Main::m_ShowScrewButtonBar);
    Frames(1);
    EXPECT_TRUE(Screen_Main::m_ShowScrewButtonBar);
}
} // namespace
