/*
 * Drags puzzle shapes from the bar to the board by calling the ShapeButton drag handlers directly.
 * SetUp builds a game with a single three-piece level and waits until the board shows an outline;
 * the index of that piece is the one shape the board will accept. A drag runs through
 * OnDragDropStart, OnDragDropMove and OnDragDropEnd, and the tests follow the dragged copy's tint
 * and pose, the hovered outline, the UI events and the plank's placed state.
 */
#include "game/Gameplay/ShapeButton.h"
#include "FlowTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/GameTestSupport.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Gameplay/Plank.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/TutorialFingers.h"
#include "game/templates/GameTemplates.h"

#include <gtest/gtest.h>

using namespace Tollendal::Joinwright::Gameplay;
using EngineTesting::EngineTest;
using Tollendal::Joinwright::UI::ShapeButton;

namespace
{
constexpr float kDt = 1.0f / 64.0f;
}

class ShapeButtonTest : public GameTesting::GameEngineTest
{
protected:
    void SetUp() override
    {
        Random::Seed(9);
        RegisterGameplayTemplates();
        SceneObject::Create("Systems")->AddComponent<SaveGame>();
        SceneObject::Create("GameController")->AddComponent<GameController>();
        auto* loader = SceneObject::Create("LevelLoader")->AddComponent<LevelLoader>();
        loader->m_BasePuzzleLevelTemplate = std::string(GameplayTemplates::kBaseLevelTemplate);
        // Waits at most 300 frames, about 4.7 s. The index stays negative until an outline is
        // active, and if none appears the ASSERT below fails and the test body is skipped.
        for (int i = 0; i < 300 && Level::GetActiveOutlinePieceIndex() < 0; ++i)
            Step(1, kDt);
        ASSERT_GE(Level::GetActiveOutlinePieceIndex(), 0) << "the board never showed an outline";
        Step(120, kDt); // the board has slid in
        active = Level::GetActiveOutlinePieceIndex();
        // Added after the board has settled, so events holds nothing from the setup. The listener
        // captures this fixture, which is why TearDown clears the list.
        GameController::s_UIEventListeners.Add([this](const std::string& name, const Value&, bool)
                                               { events.push_back(name); });
        TutorialSwipeFinger::sPlayerCompletedMove = false;
    }
    void TearDown() override { GameController::s_UIEventListeners.Clear(); }

    ShapeButton* MakeButton(int piece)
    {
        auto* b = SceneObject::Create(Cat("Shape Button ", piece))->AddComponent<ShapeButton>();
        b->Init(piece);
        return b;
    }
    Plank* PlankOf(int piece)
    {
        for (Plank* p : Level::GetAllPlanks())
            if (p->m_PieceIndex == piece) return p;
        return nullptr;
    }
    // Meant for use during a drag, between start and end. A material without this colour would
    // read as clear, which the tests would see as a mismatch.
    Rgba Tint(const ShapeButton* b) { return b->CopyMaterial()->GetColor("_bLayerColorA", Rgba::Clear()); }
    int Count(const std::string& name) { return int(std::count(events.begin(), events.end(), name)); }

    FlowTesting::TempLevelAssets assets{{{"Trio", 3, 2}}};
    int active = -1;
    std::vector<std::string> events;
    const Vec2 kBar{270, 60};
    // Screen positions count upwards from the bottom: 30 % of 960 is 288, so 600 lies above the
    // limit and 280 just below it.
    const Vec2 kBoard{270, 600}; // above the lowest 30 % of a 960-pixel screen
    const Vec2 kLow{270, 280};   // just inside it
};

TEST_F(ShapeButtonTest, TheCopyIsGreenOverItsOwnOutlineAndRedLowOnTheScreen)
{
    ShapeButton* b = MakeButton(active);
    EXPECT_EQ(b->m_Texture.texture, Level::GetPiecePreviewTexture(active));
    EXPECT_EQ(b->m_TextureShadow.texture, b->m_Texture.texture);

    b->OnDragDropStart(kBar);
    EXPECT_TRUE(TutorialSwipeFinger::sPlayerCompletedMove);
    ASSERT_NE(b->DraggedCopy(), nullptr);
    EXPECT_EQ(b->DraggedCopy()->Name(), "Active Shape Button Piece");
    EXPECT_EQ(b->DraggedCopy()->Parent(), nullptr);
    // The icon in the bar is made invisible while its copy is being dragged, and shown again when
    // the drag ends.
    EXPECT_FLOAT_EQ(b->m_Texture.alpha, 0.0f);

    b->OnDragDropMove(kBoard, kBoard - kBar);
    EXPECT_EQ(Tint(b), ShapeButton::kPlaceableColor);
    EXPECT_EQ(ShapeButton::s_HoveredOutline.Get(), PlankOf(active)->GetOutline());

    b->OnDragDropMove(kLow, kLow - kBoard);
    EXPECT_EQ(Tint(b), ShapeButton::kNotPlaceableColor);
    // Leaving the board area must also clear the static hovered outline, not just change the tint.
    EXPECT_FALSE(ShapeButton::s_HoveredOutline);

    // Ending the drag low on the screen removes the copy at once, without a frame in between, and
    // raises no drop event.
    b->OnDragDropEnd(kLow, nullptr);
    EXPECT_EQ(b->DraggedCopy(), nullptr);
    EXPECT_FLOAT_EQ(b->m_Texture.alpha, 1.0f);
    EXPECT_EQ(Count("PieceDroppedCorrectly"), 0);
    EXPECT_FALSE(PlankOf(active)->IsPlaced());
}

TEST_F(ShapeButtonTest, AWrongShapeIsReportedButRefusedAndTheRightOneIsPlaced)
{
    // The level has pieces 0 to 2, so the remainder always gives a different valid piece: for
    // active 2 it is 0.
    ShapeButton* wrong = MakeButton((active + 1) % 3);
    Handle<SceneObject> wrongObject(&wrong->Object());
    wrong->OnDragDropStart(kBar);
    wrong->OnDragDropMove(kBoard, kBoard - kBar);
    EXPECT_EQ(Tint(wrong), ShapeButton::kNotPlaceableColor);
    wrong->OnDragDropEnd(kBoard, nullptr);
    // An accepted button goes by the next frame, so this step is what gives the check for a
    // surviving button its meaning.
    Step(1, kDt);
    // The event is raised for a refused shape as well. Whether a shape was taken has to be read
    // from WasAccepted or IsPlaced.
    EXPECT_EQ(Count("PieceDroppedCorrectly"), 1);
    EXPECT_TRUE(wrongObject) << "a refused shape stays in the bar";
    EXPECT_FALSE(PlankOf(active)->IsPlaced());

    ShapeButton* right = MakeButton(active);
    Handle<SceneObject> rightObject(&right->Object());
    right->OnDragDropStart(kBar);
    right->OnDragDropMove(kBoard, kBoard - kBar);
    right->OnDragDropEnd(Vec2(40, 900), nullptr); // released anywhere above the lowest 30 %
    // Read before the step, because the button itself is gone after it.
    EXPECT_TRUE(right->WasAccepted());
    EXPECT_EQ(Count("PieceDroppedCorrectly"), 2);
    EXPECT_TRUE(PlankOf(active)->IsPlaced());
    Step(1, kDt);
    EXPECT_FALSE(rightObject) << "an accepted shape leaves the bar";
}

TEST_F(ShapeButtonTest, TheCopyPopsUpTiltsWithTheDragAndRelaxes)
{
    ShapeButton* b = MakeButton(active);
    b->OnDragDropStart(kBar);
    SceneObject* piece = b->DraggedCopy()->Find("Attach Point/Dragged Piece");
    ASSERT_NE(piece, nullptr);
    Step(1, kDt);
    EXPECT_LT(piece->GetTransform().LocalScale().x, 0.35f);
    // Together with the first step this makes 13 frames, or 0.203 s, just enough for the pop to
    // reach its full scale of 0.5.
    Step(12, kDt); // 0.2 s
    EXPECT_NEAR(piece->GetTransform().LocalScale().x, 0.5f, 1e-4f);

    const Vec3 up = Camera::Main()->GetTransform().Up();
    Vec2 p = kBoard;
    float yaw = 0;
    // Moves 50 pixels to the right in each of 30 frames, so that the tilt has time to build up to
    // its limit.
    for (int i = 0; i < 30; ++i)
    {
        p.x += 50;
        b->OnDragDropMove(p, Vec2(50, 0));
        Step(1, kDt);
        const Quat r = b->DraggedCopy()->GetTransform().Rotation();
        // Math::Angle has no sign. The vector part of the quaternion points along the turning
        // axis, so its dot product with the camera's up gives the direction.
        yaw = glm::dot(Vec3(r.x, r.y, r.z), up) >= 0 ? Math::Angle(r, Math::Identity())
                                                     : -Math::Angle(r, Math::Identity());
    }
    EXPECT_LT(yaw, -20.0f) << "moving right turns the copy the other way";
    // The tilt stops at 30 degrees; the extra 0.01 leaves room for rounding.
    EXPECT_GE(yaw, -30.01f);
    // Four seconds without a move call let the tilt die away, though a remainder of under 2
    // degrees is accepted.
    Step(64 * 4, kDt); // the finger rests
    EXPECT_LT(Math::Angle(b->DraggedCopy()->GetTransform().Rotation(), Math::Identity()), 2.0f);
    b->OnDragDropEnd(p, nullptr);
}
