// The play test: the game's scenes on top of the editor, the saved board played, the hand-back on
// completion (no level-end notification, no analytics) or on Escape, and the editor as it was.
#include "BoardEditorRig.h"

#include "engine/services/Analytics.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Levels/PuzzleLevel.h"

using namespace BoardEditorTesting;
using Tollendal::Joinwright::Gameplay::GameController;
using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::LevelLoader;

namespace
{
class PlayTestTest : public BoardEditorTest
{
protected:
    std::vector<std::string> uiEvents;
    RecordingAnalytics* analytics = nullptr;
    int uiEventListener = 0;

    void TearDown() override
    {
        GameController::s_UIEventListeners.Remove(uiEventListener);
        BoardEditorTest::TearDown();
    }

    void SetUp() override
    {
        BoardEditorTest::SetUp();
        auto a = std::make_unique<RecordingAnalytics>();
        analytics = a.get();
        engine.SetAnalytics(std::move(a));
        uiEventListener = GameController::s_UIEventListeners.Add(
            [this](const std::string& name, const Value&, bool) { uiEvents.push_back(name); });
        Plank_Editor* p = PlacePiece("Plank_Wide", {-1, 1});
        PlaceScrew(p, {-1.5f, 1});
        PlaceScrew(p, {-0.5f, 1});
        Plank_Editor* q = PlacePiece("Disc", {1.5f, -2});
        PlaceScrew(q, {1.5f, -2});
        Editor().ValidateLevelAndActivateSaveButton();
        Editor().OnSaveLevel();
        Editor().m_SaveLevel_NameField = "Play Me";
        Editor().SaveLevelDialog_OnSave();
        FinishSave();
        ASSERT_TRUE(Editor().m_PlayButtonUsable);
    }

    /// Starts the play test and waits until the board is on stage.
    void StartPlayTest()
    {
        Editor().OnPlayTestLevel();
        EXPECT_TRUE(LevelEditor::IsPlayTesting());
        for (int i = 0; i < 600 && !(Level::Instance() && Level::GetPieceCount() > 0); ++i)
            Frame();
        ASSERT_TRUE(Level::Instance());
        Frame(30);
    }
    void ExpectEditorBack()
    {
        EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::Default);
        EXPECT_FALSE(engine.Scenes().Get("MainScene"));
        EXPECT_FALSE(engine.Scenes().Get("Game"));
        EXPECT_EQ(engine.Scenes().Persistent().RootCount(), 0);
        EXPECT_TRUE(Editor().m_SceneStuff->ActiveSelf());
        EXPECT_TRUE(Validator().Object().ActiveSelf());
        EXPECT_FALSE(LevelLoader::BoardLevel());
        EXPECT_FALSE(Level::Instance());
        EXPECT_EQ(Camera::Main(), Editor().m_SceneStuff->Find("Editor Camera")->GetComponent<Camera>());
        EXPECT_EQ(Validator().Pieces().size(), 2u);
        EXPECT_EQ(Validator().Screws().size(), 3u);
    }
};
} // namespace

TEST_F(PlayTestTest, CompletedBoardHandsBackToTheEditor)
{
    StartPlayTest();
    EXPECT_FALSE(Editor().m_SceneStuff->ActiveSelf());
    EXPECT_FALSE(Validator().Object().ActiveSelf());
    EXPECT_TRUE(engine.Scenes().Get("MainScene"));
    EXPECT_TRUE(engine.Scenes().Get("Game"));
    // The game plays the board just saved, piece for piece.
    auto* puzzle = Level::Instance()->m_PuzzleLevel.Get();
    ASSERT_TRUE(puzzle);
    EXPECT_EQ(puzzle->GetLevelName(), "Play Me");
    EXPECT_EQ(Level::GetPieceCount(), 2);
    EXPECT_NE(Camera::Main(), nullptr);
    EXPECT_NE(Camera::Main(), Editor().m_SceneStuff->Find("Editor Camera")->GetComponent<Camera>());

    Tap(Key::F3); // finishes the level
    EXPECT_TRUE(Level::HasLevelBeenCompleted());
    Seconds(1.5f);
    EXPECT_TRUE(LevelEditor::IsPlayTesting()); // resumes after 2 s
    Seconds(1.0f);
    ExpectEditorBack();
    for (const auto& e : analytics->events)
        EXPECT_NE(e.name, "LevelCompleted");
    for (const auto& e : uiEvents)
        EXPECT_NE(e, "OnLevelCompleted");
}

TEST_F(PlayTestTest, EscapeReturnsAtOnceAndRepeatedTestsLeaveNothingBehind)
{
    StartPlayTest();
    EXPECT_TRUE(EditorOwnsEscape());
    Tap(Key::Escape);
    EXPECT_TRUE(EditorOwnsEscape()); // the program does not quit on this Escape
    Frame();
    EXPECT_FALSE(EditorOwnsEscape());
    ExpectEditorBack();
    const size_t objects = engine.ObjectCount(), components = engine.ComponentCount();
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(Editor().m_PlayButtonUsable);
        StartPlayTest();
        Tap(Key::F3);
        Seconds(2.5f);
        ExpectEditorBack();
        Frame();
        EXPECT_EQ(engine.ObjectCount(), objects) << "round " << round;
        EXPECT_EQ(engine.ComponentCount(), components) << "round " << round;
    }
    EXPECT_EQ(Editor().PlayTestsDone(), 4);
}
