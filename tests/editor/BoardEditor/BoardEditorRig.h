#pragma once
// The board editor's stage as a test fixture, with simulated mouse and keyboard: a test moves the
// mouse to board points, presses and releases buttons and steps frames.
#include "BoardEditorStage.h"
#include "editor/BoardEditor/EditorHandles.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/Levels/WoodPieces.h"

#include <gtest/gtest.h>

#include <string>

namespace BoardEditorTesting
{
class BoardEditorTest : public ::testing::Test, protected BoardEditorStage
{
protected:
    BoardEditorTest() : BoardEditorStage(11, ::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
    }
    void SetUp() override { Frame(); }

    void Seconds(float s) { Frame(int(s / kDt) + 1); }
    /// Steps until the save routine has ended (its three waits and the file's write on a worker).
    void FinishSave()
    {
        Seconds(0.8f);
        WaitForSave();
    }

    LevelValidator& Validator() { return *Editor().Validator(); }
    Transform& LevelRoot() { return *Editor().m_LevelRoot.Get(); }

    /// Screen pixels of a point on the board's surface (board frame: x right, z up the screen).
    Vec2 ScreenAt(Vec2 boardXZ)
    {
        const Vec3 world = Validator().GetTransform().TransformPoint(Vec3(boardXZ.x, 0.0f, boardXZ.y));
        const Vec3 s = Camera::Main()->WorldToScreenPoint(world);
        return Vec2(s.x, s.y);
    }
    Vec2 SpawnerOnScreen()
    {
        SceneObject* spawner = Editor().m_SceneStuff->Find("Screw Spawner");
        const Vec3 s = Camera::Main()->WorldToScreenPoint(spawner->GetTransform().Position());
        return Vec2(s.x, s.y);
    }
    void MoveTo(Vec2 screen) { engine.Input().MovePointer(screen); }
    void MoveToBoard(Vec2 boardXZ) { MoveTo(ScreenAt(boardXZ)); }
    /// Moves there, lets the pointer notice it, presses `button` for one frame and keeps it held.
    void PressAt(Vec2 screen, int button = 0)
    {
        MoveTo(screen);
        Frame();
        engine.Input().PressMouse(button);
        Frame();
    }
    void Release(int button = 0)
    {
        engine.Input().ReleaseMouse(button);
        Frame();
    }
    void DragTo(Vec2 screen, int button = 0)
    {
        MoveTo(screen);
        Frame();
        Release(button);
    }
    void Tap(Key k)
    {
        engine.Input().TapKey(k);
        Frame();
    }

    /// A palette entry pressed with the mouse over `boardXZ` and released there.
    Plank_Editor* AddPieceFromPalette(const std::string& name, Vec2 boardXZ)
    {
        MoveToBoard(boardXZ);
        Frame();
        engine.Input().PressMouse(0);
        WoodPiece_Button button;
        button.m_WoodPiece = WoodPieces::TemplatePath(name);
        button.OnButtonPressed();
        Frame();
        Release();
        auto pieces = Validator().Pieces();
        return pieces.empty() ? nullptr : pieces.back();
    }
    /// A piece put straight onto the board.
    Plank_Editor* PlacePiece(const std::string& name, Vec2 boardXZ, float turn = 0)
    {
        Plank_Editor* p = LevelEditor::AddWoodPiece(WoodPieces::TemplatePath(name), false);
        p->GetTransform().SetLocalPosition(Vec3(boardXZ.x, 0.2f, boardXZ.y));
        p->GetTransform().SetLocalEulerAngles(Vec3(0, turn, 0));
        LevelEditor::m_PlankAddedThisFrame = false;
        return p;
    }
    /// A screw dragged from the screw source and released over `boardXZ`.
    void DragScrewTo(Vec2 boardXZ)
    {
        PressAt(SpawnerOnScreen());
        MoveToBoard(boardXZ);
        Frame(2);
        Release();
    }
    /// A screw put straight onto a piece at the board point.
    SceneObject* PlaceScrew(Plank_Editor* piece, Vec2 boardXZ)
    {
        SceneObject* s = Templates::Instantiate("BoardEditor/Screw", &LevelRoot().Object());
        s->GetTransform().SetLocalPosition(Vec3(boardXZ.x, 0.2f, boardXZ.y));
        if (piece) s->SetParent(&piece->Object(), true);
        return s;
    }
};
} // namespace BoardEditorTesting
