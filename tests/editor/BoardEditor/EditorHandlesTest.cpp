// The handles through simulated mouse input: dragging, turning in 5 degree steps, flipping, screws
// that move only across their own piece, adding screws from the screw source.
#include "BoardEditorRig.h"

using namespace BoardEditorTesting;

namespace
{
// Drives pieces and screws with simulated mouse input and compares transforms, selection and
// editor mode after stepped frames. Each gesture is a press, a move and a release with frames
// between them, because input takes effect only when the engine steps. Board points are turned
// into screen pixels through the camera, so positions read back after a drag are compared within a
// small tolerance. Pieces are put straight onto the board first, which leaves the handles as the
// thing under test.
class EditorHandlesTest : public BoardEditorTest
{
protected:
    // Presses the right button on the piece's own origin, moves by `screenDelta` pixels and reads
    // the y angle while the button is still held. The result is the absolute angle, not the
    // change, so successive calls on one piece add up.
    float TurnAfter(Plank_Editor* piece, Vec2 screenDelta)
    {
        const Vec2 start =
            ScreenAt(Vec2(piece->GetTransform().LocalPosition().x, piece->GetTransform().LocalPosition().z));
        PressAt(start, 1);
        MoveTo(start + screenDelta);
        Frame();
        const float y = piece->GetTransform().LocalEulerAngles().y;
        Release(1);
        return y;
    }
};
} // namespace

TEST_F(EditorHandlesTest, TurnStepsRoundHalvesToEven)
{
    struct Case
    {
        float dx, dy;
        int steps;
    };
    // One step is 10 pixels, and halves go to the even number: 15 is 1.5 and gives 2, 25 is 2.5
    // and also gives 2, 35 is 3.5 and gives 4. Vertical movement counts with its sign reversed. On
    // a tie between the axes the vertical one decides, so {20, 20} gives -2 and not 2.
    const Case cases[] = {{14, 0, 1},  {15, 0, 2},  {25, 0, 2},   {35, 0, 4},    {-15, 0, -2},
                          {0, 30, -3}, {0, -30, 3}, {20, 20, -2}, {-20, 20, -2}, {4, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Plank_Editor::TurnSteps(c.dx, c.dy), c.steps) << c.dx << ", " << c.dy;
}

TEST_F(EditorHandlesTest, RightDragTurnsThePieceFromWhereItWas)
{
    Plank_Editor* p = PlacePiece("Plank_Wide", {0, 0});
    Frame();
    // Each drag starts from the angle the last one left: 0 + 5 = 5, then 15 pixels make two steps
    // for 5 + 10 = 15, then 25 pixels make two more for 25.
    EXPECT_NEAR(TurnAfter(p, {14, 0}), 5.0f, 1e-3);
    EXPECT_NEAR(TurnAfter(p, {15, 0}), 15.0f, 1e-3);
    EXPECT_NEAR(TurnAfter(p, {25, 0}), 25.0f, 1e-3);
    EXPECT_NEAR(TurnAfter(p, {0, 30}), 10.0f, 1e-3); // up: -15
    EXPECT_EQ(LevelEditor::m_SelectedWoodPiece.Get(), p);
    // Shift snaps to 15 degree steps, one per 30 pixels.
    engine.Input().PressKey(Key::LeftShift);
    EXPECT_NEAR(TurnAfter(p, {44, 0}), 25.0f, 1e-3); // from 10: 44 / 30 rounds to 1
    EXPECT_NEAR(TurnAfter(p, {46, 0}), 55.0f, 1e-3); // 46 / 30 rounds to 2
    engine.Input().ReleaseKey(Key::LeftShift);
}

TEST_F(EditorHandlesTest, LeftDragMovesThePieceByTheBoardDistance)
{
    Plank_Editor* p = PlacePiece("Square", {-1, -1});
    Frame();
    // The piece is grabbed off its centre and the mouse moves by (3, 3), so it must end at (2, 2).
    // A piece that jumped to the pointer would end at (1.8, 2.2).
    PressAt(ScreenAt({-1.2f, -0.8f}));
    EXPECT_TRUE(p->m_IsBeingDragged);
    DragTo(ScreenAt({1.8f, 2.2f}));
    const Vec3 at = p->GetTransform().LocalPosition();
    EXPECT_NEAR(at.x, 2.0f, 0.02f);
    EXPECT_NEAR(at.z, 2.0f, 0.02f);
    EXPECT_NEAR(at.y, 0.2f, 1e-5);
    EXPECT_FALSE(p->m_IsBeingDragged);
}

TEST_F(EditorHandlesTest, MiddleClickFlipsAndScrewsKeepTheirWorldPositions)
{
    Plank_Editor* p = PlacePiece("L_Shape", {0, 0}, 30);
    SceneObject* s = PlaceScrew(p, {0.5f, -0.9f});
    Frame();
    const Vec3 before = s->GetTransform().Position();
    PressAt(ScreenAt({-0.5f, 0.5f}), 2);
    Release(2);
    EXPECT_NEAR(p->GetTransform().LocalEulerAngles().z, 180.0f, 1e-3);
    EXPECT_NEAR(p->GetTransform().LocalEulerAngles().y, 30.0f, 1e-3);
    EXPECT_EQ(s->Parent(), &p->Object());
    // The screw is a child of the piece, so without a correction the half turn would carry it
    // along to the mirrored place.
    EXPECT_NEAR(glm::length(s->GetTransform().Position() - before), 0.0f, 1e-4);
    p->Flip();
    EXPECT_NEAR(p->GetTransform().LocalEulerAngles().z, 0.0f, 1e-3);
    EXPECT_NEAR(glm::length(s->GetTransform().Position() - before), 0.0f, 1e-4);
}

TEST_F(EditorHandlesTest, ScrewMovesOnlyWhileTheMouseIsOverItsPiece)
{
    // At the origin and unturned, the piece's local frame matches the board's in x and z, so the
    // screw's local position can be compared with board points directly.
    Plank_Editor* p = PlacePiece("Plank_Long", {0, 0}); // 5.2 x 1 along x
    SceneObject* s = PlaceScrew(p, {-1.0f, 0.0f});
    Frame();
    PressAt(ScreenAt({-1.0f, 0.0f}));
    EXPECT_EQ(LevelEditor::m_SelectedScrew.Get(), s->GetComponent<Screw_Editor>());
    MoveToBoard({1.0f, 0.1f});
    Frame();
    Vec3 at = s->GetTransform().LocalPosition();
    EXPECT_NEAR(at.x, 1.0f, 0.02f);
    // Off the piece it stays where it was last over the piece ...
    MoveToBoard({1.5f, 3.0f});
    Frame();
    EXPECT_NEAR(s->GetTransform().LocalPosition().x, at.x, 1e-4);
    EXPECT_NEAR(s->GetTransform().LocalPosition().z, at.z, 1e-4);
    // ... and follows again when the mouse comes back.
    MoveToBoard({2.0f, 0.0f});
    Frame();
    EXPECT_NEAR(s->GetTransform().LocalPosition().x, 2.0f, 0.02f);
    Release();
    EXPECT_EQ(s->Parent(), &p->Object());
}

TEST_F(EditorHandlesTest, ScrewFromTheSourceAttachesToThePieceBelowOrIsRemoved)
{
    Plank_Editor* p = PlacePiece("Square", {0, 0});
    Frame();
    PressAt(SpawnerOnScreen());
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::ScrewAdding);
    ASSERT_TRUE(Editor().m_ScrewToAdd);
    MoveToBoard({0.3f, 0.3f});
    Frame();
    EXPECT_EQ(Editor().m_ScrewDropHoveredPlank.Get(), p);
    // Materials are compared by identity: the hovered piece must use the editor's selected
    // material itself, and get the plain one back when the mouse leaves or the screw is dropped.
    EXPECT_EQ(p->Object().GetComponent<MeshRenderer>()->SharedMaterial(), Editor().m_SelectedWoodMaterial);
    MoveToBoard({3.0f, 3.0f});
    Frame();
    EXPECT_FALSE(Editor().m_ScrewDropHoveredPlank);
    EXPECT_EQ(p->Object().GetComponent<MeshRenderer>()->SharedMaterial(), Editor().m_WoodMaterial);
    MoveToBoard({0.3f, 0.3f});
    Frame();
    Release();
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::Default);
    ASSERT_EQ(Validator().Screws().size(), 1u);
    EXPECT_EQ(Validator().Screws()[0]->Object().Parent(), &p->Object());
    EXPECT_EQ(p->Object().GetComponent<MeshRenderer>()->SharedMaterial(), Editor().m_WoodMaterial);

    DragScrewTo({3.5f, 5.0f}); // beside every piece
    EXPECT_EQ(Validator().Screws().size(), 1u);
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::Default);
}

TEST_F(EditorHandlesTest, HandlesIgnoreTheMouseOutsideDefaultMode)
{
    Plank_Editor* p = PlacePiece("Square", {0, 0});
    PlaceScrew(p, {0, 0.5f});
    Editor().ValidateLevelAndActivateSaveButton();
    Frame();
    Editor().OnSaveLevel();
    ASSERT_EQ(Editor().Mode(), LevelEditor::EEditMode::SavingLevel);
    // This drag would take the piece to x = 2.5 if the handles still listened.
    PressAt(ScreenAt({-0.5f, -0.5f}));
    DragTo(ScreenAt({2.0f, 2.0f}));
    EXPECT_NEAR(p->GetTransform().LocalPosition().x, 0.0f, 1e-5);
    EXPECT_FALSE(LevelEditor::m_SelectedWoodPiece);
    PressAt(SpawnerOnScreen()); // the dialog is modal: no new screw
    Release();
    EXPECT_EQ(Validator().Screws().size(), 1u);
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::SavingLevel);
}
