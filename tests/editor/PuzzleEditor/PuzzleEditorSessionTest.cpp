// The whole puzzle editor headless, driven through its real panels with the simulated pointer and
// keyboard: from a sample picture to a saved record that the level checker passes and the game plays,
// with undo back to the start and redo to the end giving the same record.
#include "PuzzleEditorStage.h"
#include "editor/EditorUi/EditorUiDriver.h"
#include "editor/PuzzleEditor/PuzzleEditorAutoplay.h"

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "game/GameLayer.h"
#include "game/Levels/LevelCheck.h"
#include "game/Levels/UserLevels.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Tollendal::Joinwright::Editor;
namespace fs = std::filesystem;

namespace
{
class PuzzleEditorSessionTest : public PuzzleEditorTesting::PuzzleEditorStage
{
protected:
    PuzzleEditorSession& Load(bool autoplay)
    {
        SetPuzzleEditorAutoplay(autoplay, true);
        return LoadEditor();
    }
    void StepUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i)
            engine.Step(1.0f / 60);
    }
};

TEST_F(PuzzleEditorSessionTest, BuiltInDesignerMakesAPlayableLevelThatUndoesAndRedoesExactly)
{
    PuzzleEditorSession& s = Load(true);
    // Each step's status line says what that step wants, not what the tracing step wanted.
    StepUntil([&] { return s.m_Editor->IsArranging(); }, 4000);
    ASSERT_TRUE(s.m_Editor->IsArranging());
    EXPECT_EQ(s.m_Message.rfind("Arranging 3 pieces: ", 0), 0u) << s.m_Message;
    StepUntil([&] { return s.m_Finished; }, 4000);
    ASSERT_TRUE(s.m_Finished);
    auto* autoplay = s.Object().GetComponent<PuzzleEditorAutoplay>();
    ASSERT_EQ(autoplay->m_Failure, "") << s.m_Message;
    const fs::path file = data / "PuzzleLevels" / "Autoplay Egg.json";
    ASSERT_TRUE(fs::exists(file));
    std::string error;
    auto record = PuzzleLevelIO::LoadFile(file.string(), error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(LevelCheck::Check(*record), std::vector<std::string>{});
    EXPECT_EQ(record->m_PuzzleObject->m_Pieces.size(), 3u);

    // Undo to the start through the keyboard, then redo to the end: the same record.
    Tollendal::Joinwright::Editor::PuzzleEditor& editor = *s.m_Editor;
    const std::string end = PuzzleLevelIO::Serialize(*editor.OnSavePuzzleAs("x"));
    EditorUiDriver drive(engine, *s.m_Ui);
    int undos = 0;
    while (editor.CanUndo() && undos < 200)
    {
        drive.Shortcut(Key::Z, {Key::LeftCtrl});
        ++undos;
    }
    EXPECT_GT(undos, 10);
    EXPECT_EQ(*editor.m_CurrentObject, PuzzleObject{});
    while (editor.CanRedo())
        drive.Shortcut(Key::Y, {Key::LeftCtrl});
    EXPECT_EQ(PuzzleLevelIO::Serialize(*editor.OnSavePuzzleAs("x")), end);
}
} // namespace
