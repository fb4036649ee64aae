#pragma once
// The scene "BoardEditor" headless in an engine of its own at 1280x800, in a game session, with the
// game's and the editors' scenes registered and saved boards in a temporary folder of this process.
// Plain C++ (no test framework), so the board editor's tests and its benchmark share it.
#include "editor/BoardEditor/BoardEditorScene.h"
#include "editor/BoardEditor/LevelEditor.h"
#include "editor/EditorLayer.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/scene/Templates.h"
#include "game/GameLayer.h"
#include "game/GameState.h"
#include "game/Levels/BoardLevel.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace BoardEditorTesting
{
class BoardEditorStage
{
public:
    static constexpr float kDt = 1.0f / 60.0f;
    Engine engine;
    std::filesystem::path dataDir;

    /// `seed` seeds the game's random numbers; `tag` names the data folder among this process's.
    BoardEditorStage(uint64_t seed, const std::string& tag)
    {
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        Random::Seed(seed);
        Templates::Clear();
        Tollendal::Joinwright::ResetGameState();
        dataDir =
            std::filesystem::temp_directory_path() / ("jw_board_" + std::to_string(::getpid()) + "_" + tag);
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        BoardLevelIO::SetDataFolder(dataDir.string());
        engine.Screen().width = 1280;
        engine.Screen().height = 800;
        RegisterGameContent();
        RegisterEditorScenes();
        BeginGameSession(GameRunOptions{});
        engine.Scenes().LoadAdditive("BoardEditor");
    }
    ~BoardEditorStage()
    {
        EndGameSession();
        engine.Scenes().UnloadAll();
        Templates::Clear();
        Tollendal::Joinwright::ResetGameState();
        BoardLevelIO::SetDataFolder("");
        std::filesystem::remove_all(dataDir);
    }
    BoardEditorStage(const BoardEditorStage&) = delete;
    BoardEditorStage& operator=(const BoardEditorStage&) = delete;

    void Frame(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(kDt);
    }
    /// Steps until the save routine has ended: its waits, then the file's write on a worker.
    void WaitForSave()
    {
        for (int i = 0; i < 2000 && LevelEditor::Instance && LevelEditor::Instance->IsSaving(); ++i)
        {
            Frame();
            if (i > 10) usleep(2000); // a loaded disk may take a moment
        }
    }
    LevelEditor& Editor() { return *LevelEditor::Instance.Get(); }
};
} // namespace BoardEditorTesting
