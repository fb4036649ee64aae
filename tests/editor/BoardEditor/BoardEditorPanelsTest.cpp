// The board editor through its panels and simulated mouse and keyboard: the palette, and the whole
// session of the built-in designer (what `--scene BoardEditor --autoplay` does), with the game's
// built-in player completing the play test.
#include "BoardEditorRig.h"

#include "editor/BoardEditor/BoardEditorAutoplay.h"
#include "editor/EditorUi/EditorUi.h"
#include "editor/EditorUi/EditorUiDriver.h"
#include "game/GameLayer.h"

#include <algorithm>
#include <regex>

using namespace BoardEditorTesting;

TEST_F(BoardEditorTest, PaletteButtonAddsItsPieceAndPanelsExplainTheButtons)
{
    EditorUiDriver drive(engine, *EditorUi::Current());
    drive.Step(2);
    ASSERT_TRUE(drive.Click("Wood pieces/Plank_Wide"));
    ASSERT_TRUE(drive.Click("Wood pieces/Disc picture"));
    drive.Step(2);
    ASSERT_EQ(Validator().Pieces().size(), 2u);
    EXPECT_EQ(Validator().Pieces()[0]->GetPieceName(), "Plank_Wide");
    EXPECT_EQ(Validator().Pieces()[1]->GetPieceName(), "Disc");
    ASSERT_TRUE(drive.PointAt("Board/Save"));
    drive.Step(2);
    EXPECT_TRUE(Editor().m_ErrorPanelShown);
    EXPECT_EQ(Editor().m_ErrorText, "Each wood piece must contain at least 1 screw");
    EXPECT_TRUE(EditorUi::Current()->ItemRect("Why not"));
    drive.MoveTo(ScreenAt({0, 0}));
    drive.Step(2);
    EXPECT_FALSE(Editor().m_ErrorPanelShown);
    EXPECT_FALSE(EditorUi::Current()->ItemRect("Why not"));
    // The Save button is greyed out and does nothing.
    ASSERT_TRUE(drive.Click("Board/Save"));
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::Default);
}

TEST_F(BoardEditorTest, BuiltInDesignerPerformsTheWholeSession)
{
    // A fresh editor scene with the built-in designer and the game's built-in player.
    engine.Scenes().Unload("BoardEditor");
    EndGameSession();
    GameRunOptions game;
    game.autoplay = true;
    BeginGameSession(game);
    BoardEditorRunOptions options;
    options.autoplay = true;
    SetBoardEditorRunOptions(options);
    engine.Scenes().LoadAdditive("BoardEditor");
    for (int i = 0; i < 60 * 120 && !BoardEditorSessionFinished(); ++i)
        Frame();
    ASSERT_TRUE(BoardEditorSessionFinished());
    const auto& j = BoardEditorAutoplay::LastJournal();
    auto has = [&](const std::string& line) { return std::find(j.begin(), j.end(), line) != j.end(); };
    std::string all;
    for (const auto& line : j)
        all += line + "\n";
    SCOPED_TRACE(all);
    EXPECT_TRUE(has("hover Board/Save: Level must contain at least 1 wood piece"));
    EXPECT_TRUE(has("pieces 2"));
    EXPECT_TRUE(has("drag 0.50 0.50") || has("drag 0.49 0.50") || has("drag 0.50 0.49") ||
                has("drag 0.49 0.49"));
    // The four turns, in their order.
    std::vector<std::string> turns;
    for (const auto& line : j)
        if (line.rfind("turn ", 0) == 0) turns.push_back(line);
    EXPECT_EQ(turns, (std::vector<std::string>{"turn 5", "turn 10", "turn 10", "turn -15"}));
    EXPECT_TRUE(has("hover Board/Save: Each wood piece must contain at least 1 screw"));
    EXPECT_TRUE(has("screws 2")); // three dragged, one dropped beside the pieces
    EXPECT_TRUE(has("flip z 180 screw moved no"));
    EXPECT_TRUE(has("screws 9"));
    EXPECT_TRUE(has("hover Board/Save: Max 8 screws per level"));
    EXPECT_TRUE(has("screws 8")); // Delete on a screw
    EXPECT_TRUE(has("hover Board/Save: (nothing)"));
    EXPECT_TRUE(has("hover Board/Play: Level must be saved first"));
    EXPECT_TRUE(has("overwrite dialog shown"));
    EXPECT_TRUE(has("play test started"));
    EXPECT_TRUE(has("resumed yes"));
    EXPECT_TRUE(has("reload matches"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(all, m, std::regex("name (Level [A-Z]{10})\n")));
    EXPECT_TRUE(BoardLevelIO::Exists(m[1].str()));
    EXPECT_EQ(BoardLevelIO::ListReadable().size(), 1u);
    // The editor as before the play test.
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::Default);
    EXPECT_FALSE(engine.Scenes().Get("MainScene"));
    EXPECT_FALSE(engine.Scenes().Get("Game"));
    EXPECT_EQ(engine.Scenes().Persistent().RootCount(), 0);
    EXPECT_EQ(Validator().Pieces().size(), 2u);
}
