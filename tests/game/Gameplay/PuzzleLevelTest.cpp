/*
 * Loads small puzzle records and checks what then stands in the scene. A record goes into
 * LoadLevel, and the result is read back two ways: from the object tree under the returned root
 * and through the static Level queries. The scale test loads twice and destroys the first root
 * before the second load.
 */
#include "GameplayRig.h"

using namespace GameplayRig;

namespace
{
class PuzzleLevelTest : public Stage
{
};

// Keeps child order, so comparing with its result also fixes the order of creation: wood first,
// then the screw markers.
std::vector<std::string> ChildNames(const SceneObject* o)
{
    std::vector<std::string> names;
    for (int i = 0; i < o->ChildCount(); ++i)
        names.push_back(o->Child(i)->Name());
    return names;
}

TEST_F(PuzzleLevelTest, BuildsOnePlankPerPieceWithItsWoodAndScrewMarkers)
{
    // The capture has to exist before LoadLevel, because the expected line is logged during the
    // load.
    Log::Capture log;
    SceneObject* root = LoadLevel(RecordWithScrews({2, 1, 4}));
    EXPECT_TRUE(log.Contains("Level Name TestLevel"));

    std::vector<std::string> planks;
    for (int i = 0; i < root->ChildCount(); ++i)
        if (root->Child(i)->GetComponent<Plank>()) planks.push_back(root->Child(i)->Name());
    EXPECT_EQ(planks, (std::vector<std::string>{"Plank 1", "Plank 2", "Plank 3"}));

    EXPECT_EQ(ChildNames(root->Find("Plank 1")),
              (std::vector<std::string>{"Wood Piece 1", "Screw 1", "Screw 2"}));
    EXPECT_EQ(ChildNames(root->Find("Plank 2")), (std::vector<std::string>{"Wood Piece 2", "Screw 1"}));
    EXPECT_EQ(ChildNames(root->Find("Plank 3")),
              (std::vector<std::string>{"Wood Piece 3", "Screw 1", "Screw 2", "Screw 3", "Screw 4"}));

    Plank* third = root->Find("Plank 3")->GetComponent<Plank>();
    // Object names count from 1 and indices from 0, so "Plank 3" holds piece index 2.
    EXPECT_EQ(third->m_PieceIndex, 2);
    EXPECT_EQ(third->m_ScrewPositions.size(), 4u);
    EXPECT_EQ(third->m_Renderer.Get(), root->Find("Plank 3/Wood Piece 3")->GetComponent<MeshRenderer>());
    EXPECT_EQ(Level::GetPieceCount(), 3);
    EXPECT_EQ(CountEvents("OnNewLevelLoaded"), 1);
}

TEST_F(PuzzleLevelTest, PlanksAndMarkersSitWhereTheRecordPutsThem)
{
    PieceSpec piece{Square(0, 0, 1), {1.5f, -2.0f}, {{0.25f, 0.5f}}};
    SceneObject* root = LoadLevel(MakeRecord("Offsets", {piece}));
    Plank* plank = root->Find("Plank 1")->GetComponent<Plank>();
    // The record's flat offset lies in the board plane: its y becomes z, and 0.2 is the height. So
    // {1.5, -2} gives (1.5, 0.2, -2).
    EXPECT_EQ(plank->GetEndPosition(), Vec3(1.5f, 0.2f, -2.0f));
    EXPECT_EQ(root->Find("Plank 1/Screw 1")->GetTransform().LocalPosition(), Vec3(0.25f, 0.2f, 0.5f));
}

TEST_F(PuzzleLevelTest, PieceOffsetIsHalfTheBoxCentreAndPreviewsIgnoreScale)
{
    // The box runs from x 1 to 3 and y -1 to 1, so its centre is (2, 0). The mesh offset is half
    // of that, (1, 0, 0).
    PieceSpec piece{{{1, -1}, {3, -1}, {3, 1}, {1, 1}}, {0, 0}, {{2, 0}}};
    SceneObject* root = LoadLevel(MakeRecord("Centre", {piece}));
    PuzzleLevel* level = root->GetComponent<PuzzleLevel>();
    EXPECT_EQ(level->m_PieceCenterOffsets[0], Vec2(2.0f, 0.0f));
    EXPECT_EQ(Level::GetPieceMeshOffset(0), Vec3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(Level::GetPiecePreviewTexture(0), nullptr);
    ASSERT_NE(Level::GetWoodPieceMesh(0), nullptr);
    // Copied by value, so the comparison still has the first level's bytes after its root is
    // destroyed.
    const std::vector<uint8_t> unscaled = Level::GetPiecePreviewTexture(0)->Data();

    SceneObject::DestroyImmediate(root);
    SceneObject* scaled = LoadLevel(MakeRecord("Centre", {piece}, 2.5f));
    // The centre scales with the record, 2 * 2.5 = 5, while the preview must stay byte for byte
    // the same.
    EXPECT_EQ(scaled->GetComponent<PuzzleLevel>()->m_PieceCenterOffsets[0], Vec2(5.0f, 0.0f));
    EXPECT_EQ(Level::GetPiecePreviewTexture(0)->Data(), unscaled);
}

TEST_F(PuzzleLevelTest, ALevelWithoutPiecesStartsWithNoPlanks)
{
    LoadLevel(MakeRecord("Empty", {}));
    EXPECT_EQ(Level::GetPieceCount(), 0);
    EXPECT_EQ(Level::GetActiveOutlinePieceIndex(), -1);
    EXPECT_EQ(CountEvents("OnNewLevelLoaded"), 1);
}
} // namespace
