#pragma once
// The scene "BoardEditor" in an engine of its own, with a temporary data folder, and simulated mouse
// and keyboard: a test moves the mouse to board points, presses and releases buttons and steps frames.
#include "editor/BoardEditor/BoardEditorScene.h"
#include "editor/BoardEditor/EditorHandles.h"
#include "editor/BoardEditor/LevelEditor.h"
#include "editor/EditorLayer.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/GameLayer.h"
#include "game/GameState.h"
#include "game/Levels/BoardLevel.h"
#include "game/Levels/WoodPieces.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace BoardEditorTesting
{
class BoardEditorTest : public ::testing::Test
{
protected:
    Engine engine;
    std::filesystem::path dataDir;
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override
    {
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        Random::Seed(11);
        Templates::Clear();
        Tollendal::Joinwright::ResetGameState();
        dataDir = std::filesystem::temp_directory_path() /
                  ("jw_board_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        BoardLevelIO::SetDataFolder(dataDir.string());
        engine.Screen().width = 1280;
        engine.Screen().height = 800;
        RegisterGameContent();
        RegisterEditorScenes();
        BeginGameSession(GameRunOptions{});
        engine.Scenes().LoadAdditive("BoardEditor");
        Frame();
    }
    void TearDown() override
    {
        EndGameSession();
        engine.Scenes().UnloadAll();
        Templates::Clear();
        Tollendal::Joinwright::ResetGameState();
        BoardLevelIO::SetDataFolder("");
        std::filesystem::remove_all(dataDir);
    }

    void Frame(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(kDt);
    }
    void Seconds(float s) { Frame(int(s / kDt) + 1); }
    /// Steps until the save routine has ended (its three waits and the file's write on a worker).
    void FinishSave()
    {
        Seconds(0.8f);
        for (int i = 0; i < 2000 && LevelEditor::Instance && LevelEditor::Instance->IsSaving(); ++i)
        {
            Frame();
            if (i > 10) usleep(2000); // a loaded disk may take a moment
        }
    }

    LevelEditor& Editor() { return *LevelEditor::Instance.Get(); }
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
