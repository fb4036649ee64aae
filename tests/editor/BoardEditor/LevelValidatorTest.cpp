// Validation messages in their order, the description of a board and the level built from it.
#include "BoardEditorRig.h"

#include "editor/BoardEditor/LevelValidator.h"
#include "game/Gameplay/Plank.h"

using namespace BoardEditorTesting;

namespace
{
// Checks the path from a board in the editor to a playable level: validation, then a description
// of the pieces and screws, then a tree of scene objects built from it. An invalid board stops at
// the first stage and yields no description. Boards are laid out with the rig's placing helpers,
// and the built objects are measured relative to the level's own origin. A built level belongs to
// the test, which destroys it when done.
class LevelValidatorTest : public BoardEditorTest
{
};

struct BoardSpec
{
    const char* what;
    std::vector<int> screwsPerPiece; // one entry per piece
    // Screws without a parent piece. They count towards the limit of 8 but do not give any piece
    // its screw.
    int looseScrews;
    const char* message; // "" for a valid board
};
} // namespace

TEST_F(LevelValidatorTest, RulesApplyInTheirOrder)
{
    // A missing piece is reported first, then too many screws, then a bare piece. {9, 0} breaks
    // the last two rules and must give the message about the limit.
    const BoardSpec specs[] = {
        {"empty board with screws", {}, 2, "Level must contain at least 1 wood piece"},
        {"4 and 5 screws", {4, 5}, 0, "Max 8 screws per level"},
        {"4 and 4 screws", {4, 4}, 0, ""},
        {"first piece bare", {0, 1}, 0, "Each wood piece must contain at least 1 screw"},
        {"bare piece after a valid one", {1, 0}, 0, "Each wood piece must contain at least 1 screw"},
        {"nine on one, second bare", {9, 0}, 0, "Max 8 screws per level"},
        {"a loose ninth screw counts", {4, 4}, 1, "Max 8 screws per level"},
    };
    for (const BoardSpec& spec : specs)
    {
        Editor().OnNewLevel();
        float x = -2.5f;
        for (int screws : spec.screwsPerPiece)
        {
            Plank_Editor* p = PlacePiece("Plank_Wide", {x, 0.0f}, 90);
            // The piece is turned by 90 degrees, so the row of screws runs along z; nine of them
            // reach from -1.5 to 1.3.
            for (int j = 0; j < screws; ++j)
                PlaceScrew(p, {x, -1.5f + 0.35f * float(j)});
            x += 2.5f;
        }
        for (int j = 0; j < spec.looseScrews; ++j)
            PlaceScrew(nullptr, {3.5f, float(j)});
        // Starting with some text shows that ValidateLevel also replaces the message when the
        // board is valid.
        std::string error = "stale";
        EXPECT_EQ(Validator().ValidateLevel(error), spec.message[0] == 0) << spec.what;
        EXPECT_EQ(error, spec.message) << spec.what;
        EXPECT_EQ(Validator().CreateLevelSetup("x") != nullptr, spec.message[0] == 0) << spec.what;
    }
}

TEST_F(LevelValidatorTest, DescriptionAndBuiltLevelMatchTheBoard)
{
    Plank_Editor* a = PlacePiece("Plank_Long", {1.5f, -2.0f}, 90);
    PlaceScrew(a, {1.5f, -1.0f});
    PlaceScrew(a, {1.5f, -3.0f});
    Plank_Editor* b = PlacePiece("Square", {-2.0f, 3.0f});
    PlaceScrew(b, {-2.0f, 3.5f});

    auto setup = Validator().CreateLevelSetup("Level Test");
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->m_Planks.size(), 2u);
    const auto& p = setup->m_Planks[0];
    EXPECT_EQ(p.m_WoodPieceName, "Plank_Long");
    EXPECT_NEAR(p.m_LocalPositionOffset.x, 1.5f, 1e-4);
    // The offset is two-dimensional: its y holds the board's z.
    EXPECT_NEAR(p.m_LocalPositionOffset.y, -2.0f, 1e-4);
    EXPECT_NEAR(p.m_LocalRotation.y, 90.0f, 1e-3);
    EXPECT_NEAR(p.m_LocalRotation.x, 0.0f, 1e-3);
    ASSERT_EQ(p.m_ScrewPositions.size(), 2u);

    SceneObject* built = Validator().BuildLevelObjectbFromLevelSetup(*setup);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->Name(), "Level Test");
    // Planks, and the screws within each plank, are numbered from 1 in the order of the
    // description.
    SceneObject* plank1 = built->Find("Plank 1");
    SceneObject* plank2 = built->Find("Plank 2");
    ASSERT_TRUE(plank1 && plank2);
    EXPECT_TRUE(plank1->GetComponent<Tollendal::Joinwright::Gameplay::Plank>());
    EXPECT_TRUE(plank1->Find("Plank_Long"));
    EXPECT_TRUE(plank1->Find("Screw 1") && plank1->Find("Screw 2"));
    EXPECT_TRUE(plank2->Find("Screw 1"));
    EXPECT_FALSE(plank2->Find("Screw 2"));
    EXPECT_FALSE(built->Find("Screw Position Helper"));
    const Vec3 at = plank1->GetTransform().LocalPosition();
    EXPECT_NEAR(at.x, 1.5f, 1e-4);
    // The description carries no height, so the builder supplies the 0.2 at which pieces lie on
    // the board.
    EXPECT_NEAR(at.y, 0.2f, 1e-4);
    EXPECT_NEAR(at.z, -2.0f, 1e-4);
    EXPECT_NEAR(plank1->GetTransform().LocalEulerAngles().y, 90.0f, 1e-3);
    auto* plank = plank1->GetComponent<Tollendal::Joinwright::Gameplay::Plank>();
    ASSERT_EQ(plank->m_ScrewPositions.size(), 2u);
    // The markers lie where the screws lay on the board (relative to the level's origin).
    const Vec3 s1 = built->GetTransform().InverseTransformPoint(plank->m_ScrewPositions[0]->Position());
    EXPECT_NEAR(s1.x, 1.5f, 1e-3);
    EXPECT_NEAR(s1.z, -1.0f, 1e-3);
    SceneObject::DestroyImmediate(built);
}

TEST_F(LevelValidatorTest, FlippedPieceBuildsUprightScrewsWhereTheyLay)
{
    Plank_Editor* a = PlacePiece("L_Shape", {0.0f, 0.0f});
    PlaceScrew(a, {0.6f, -0.9f});
    // Flipping after the screw was placed leaves the screw at its board point, so the built one is
    // expected at (0.6, -0.9) and not at a mirrored x.
    a->Flip();
    auto setup = Validator().CreateLevelSetup("Flip");
    ASSERT_TRUE(setup);
    EXPECT_NEAR(setup->m_Planks[0].m_LocalRotation.z, 180.0f, 1e-3);
    SceneObject* built = Validator().BuildLevelObjectbFromLevelSetup(*setup);
    ASSERT_TRUE(built);
    SceneObject* screw = built->Find("Plank 1/Screw 1");
    ASSERT_TRUE(screw);
    const Vec3 local = built->GetTransform().InverseTransformPoint(screw->GetTransform().Position());
    EXPECT_NEAR(local.x, 0.6f, 1e-3);
    EXPECT_NEAR(local.z, -0.9f, 1e-3);
    // Upright: the screw's up is the board's up, not the flipped plank's.
    const Vec3 up = Math::Inverse(built->GetTransform().Rotation()) * screw->GetTransform().Up();
    EXPECT_NEAR(up.y, 1.0f, 1e-4);
    SceneObject::DestroyImmediate(built);
}

TEST_F(LevelValidatorTest, MissingWoodPieceTemplateBuildsNothing)
{
    LevelValidator::LevelSetup setup;
    setup.m_Name = "Gone";
    setup.m_Planks.push_back({"Retired_Piece", {0, 0}, {0, 0, 0}, {{0, 0}}});
    // A frame is stepped before each count, so both are taken in the same state of the engine.
    // Equal counts mean that the failed build left no half-made level behind.
    Frame();
    const size_t before = engine.ObjectCount();
    EXPECT_FALSE(Validator().BuildLevelObjectbFromLevelSetup(setup));
    Frame();
    EXPECT_EQ(engine.ObjectCount(), before);
}
