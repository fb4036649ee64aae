#pragma once
// The puzzle editor's scene headless in an engine of its own at 1280x800, with the game's and the
// editors' scenes registered and the user's levels in a temporary folder of this process.
#include "editor/EditorLayer.h"
#include "editor/PuzzleEditor/PuzzleEditorSession.h"

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "game/GameLayer.h"
#include "game/GameState.h"
#include "game/Levels/UserLevels.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace PuzzleEditorTesting
{
class PuzzleEditorStage : public ::testing::Test
{
protected:
    Engine engine;
    std::filesystem::path data;

    void SetUp() override
    {
        namespace fs = std::filesystem;
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        data = fs::temp_directory_path() / ("jw-puzzle-editor-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        UserLevels::SetDataDir(data.string());
        engine.Screen().width = 1280;
        engine.Screen().height = 800;
        RegisterGameContent();
        RegisterEditorScenes();
    }
    void TearDown() override
    {
        engine.Scenes().UnloadAll();
        Tollendal::Joinwright::ResetGameState();
        UserLevels::ResetStatics();
        std::filesystem::remove_all(data);
    }
    /// Loads the editor's scene and steps its first frame.
    Tollendal::Joinwright::Editor::PuzzleEditorSession& LoadEditor()
    {
        engine.Scenes().LoadAdditive("PuzzleEditor");
        engine.Step(1.0f / 60);
        return *Tollendal::Joinwright::Editor::PuzzleEditorSession::Current();
    }
};
} // namespace PuzzleEditorTesting
