// The play test: the game's scenes on top of the editor, the saved board played, the hand-back on
// completion (no level-end notification, no analytics) or on Escape, and the editor as it was.
#include "BoardEditorRig.h"

#include "engine/services/Analytics.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Gameplay/ShapeButton.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/Progression/GameSettings.h"
#include "game/Services/SystemRegistry.h"
#include "game/UI/Screen_Main.h"
#include "game/UI/TutorialFingers.h"

using namespace BoardEditorTesting;
using Tollendal::Joinwright::Gameplay::GameController;
using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::LevelLoader;
using Tollendal::Joinwright::UI::Screen_Main;
using Tollendal::Joinwright::UI::ShapeButton;

namespace
{
// Fixture whose SetUp builds, saves and validates a small board, so a test can start a play test
// straight away. Two recorders, for analytics and UI events, run from before the first play test,
// which lets a test prove that something was not sent.
class PlayTestTest : public BoardEditorTest
{
protected:
    std::vector<std::string> uiEvents;
    // Not owned: the recorder is handed to the engine in SetUp, and this pointer is only for
    // reading its events.
    RecordingAnalytics* analytics = nullptr;
    int uiEventListener = 0;

    void TearDown() override
    {
        // The listener list is static and outlives the fixture, while the lambda in it captures
        // this. Left in place, it would write into a destroyed uiEvents during a later test.
        GameController::s_UIEventListeners.Remove(uiEventListener);
        BoardEditorTest::TearDown();
    }

    void SetUp() override
    {
        BoardEditorTest::SetUp();
        auto a = std::make_unique<RecordingAnalytics>();
        // Taken before the move, which leaves a null.
        analytics = a.get();
        engine.SetAnalytics(std::move(a));
        uiEventListener = GameController::s_UIEventListeners.Add(
            [this](const std::string& name, const Value&, bool) { uiEvents.push_back(name); });
        // A plank with a screw half a unit either side of its centre, and a disc with one screw in
        // the middle: two pieces and three screws. ExpectEditorBack and the piece count in the
        // completion test rely on these numbers.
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
        // Play is only usable once the save has finished. A fatal failure here makes GoogleTest
        // skip the test body.
        ASSERT_TRUE(Editor().m_PlayButtonUsable);
    }

    /// Starts the play test and waits until the board is on stage.
    void StartPlayTest()
    {
        Editor().OnPlayTestLevel();
        EXPECT_TRUE(LevelEditor::IsPlayTesting());
        // The level can exist before its pieces do, so both are awaited, for at most 600 frames.
        // The instance is tested first, so the pieces are only counted once there is a level.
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
        // Nothing the game made persistent may outlive the play test, since unloading its scenes
        // would not remove it.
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
    // Null would also differ from the editor's camera, so it is ruled out first.
    EXPECT_NE(Camera::Main(), nullptr);
    EXPECT_NE(Camera::Main(), Editor().m_SceneStuff->Find("Editor Camera")->GetComponent<Camera>());

    Tap(Key::F3); // finishes the level
    EXPECT_TRUE(Level::HasLevelBeenCompleted());
    Seconds(1.5f);
    EXPECT_TRUE(LevelEditor::IsPlayTesting()); // resumes after 2 s
    // 1.5 s and 1.0 s make 2.5 s since completion, past the 2 s delay.
    Seconds(1.0f);
    ExpectEditorBack();
    for (const auto& e : analytics->events)
        EXPECT_NE(e.name, "LevelCompleted");
    for (const auto& e : uiEvents)
        EXPECT_NE(e, "OnLevelCompleted");
}

TEST_F(PlayTestTest, EscapeReturnsAtOnceAndTwentyPlayTestsLeaveNothingBehind)
{
    // The game's flags and switches as a fresh program has them, and what a game may leave set.
    const auto playState = []
    {
        // Everything becomes an int so that one comparison covers all of it; the hovered outline
        // counts only as set or not set.
        return std::vector<int>{Screen_Main::m_ShowScrewButtonBar,
                                Screen_Main::m_HideShapesBar,
                                Screen_Main::m_TweenCoinsNow,
                                int(Screen_Main::m_ScrewPrecision),
                                TutorialTapFinger::sPlayerCompletedMove,
                                TutorialHoldFinger::sPlayerCompletedMove,
                                GameController::s_UseSnapping,
                                GameSettings::m_ShowMoveShapeTutorial,
                                bool(ShapeButton::s_HoveredOutline)};
    };
    // Changes every value playState reads except the hovered outline.
    const auto leaveGameStateBehind = []
    {
        Screen_Main::m_ShowScrewButtonBar = Screen_Main::m_HideShapesBar = Screen_Main::m_TweenCoinsNow =
            true;
        Screen_Main::m_ScrewPrecision = Tollendal::Joinwright::Gameplay::Screw::PERFECT;
        TutorialTapFinger::sPlayerCompletedMove = TutorialHoldFinger::sPlayerCompletedMove = true;
        GameController::s_UseSnapping = GameSettings::m_ShowMoveShapeTutorial = true;
    };
    const std::vector<int> fresh = playState();

    StartPlayTest();
    EXPECT_TRUE(EditorOwnsEscape());
    Tap(Key::Escape);
    EXPECT_TRUE(EditorOwnsEscape()); // the program does not quit on this Escape
    // The editor keeps Escape through the frame of the key press and gives it up one frame later,
    // so both sides of that step are checked.
    Frame();
    EXPECT_FALSE(EditorOwnsEscape());
    ExpectEditorBack();
    // Measured after the first play test, so what is created once and kept does not count as
    // growth; anything added by each later run does.
    const size_t objects = engine.ObjectCount(), components = engine.ComponentCount();
    const int systems = SystemRegistry::Count();
    // Nineteen rounds and the run above make the twenty expected at the end. Rounds 3, 6, 9, 12,
    // 15 and 18 finish the level.
    for (int round = 1; round < 20; ++round)
    {
        ASSERT_TRUE(Editor().m_PlayButtonUsable);
        StartPlayTest();
        // Done while the game is running, so the values can only match fresh again if they are
        // reset after this point, on the way back to the editor.
        leaveGameStateBehind();
        // Every third play test is played to its end, the others left with Escape.
        if (round % 3 == 0)
        {
            Tap(Key::F3);
            Seconds(2.5f);
        }
        else
        {
            Tap(Key::Escape);
            Frame();
        }
        ExpectEditorBack();
        Frame();
        EXPECT_EQ(engine.ObjectCount(), objects) << "round " << round;
        EXPECT_EQ(engine.ComponentCount(), components) << "round " << round;
        EXPECT_EQ(SystemRegistry::Count(), systems) << "round " << round;
        EXPECT_EQ(playState(), fresh) << "round " << round;
        EXPECT_TRUE(LevelEditor::Instance) << "the editor's own statics stay";
    }
    EXPECT_EQ(Editor().PlayTestsDone(), 20);
}

TEST_F(PlayTestTest, TheMainScenesResetKeepsWhatThePlayTestSetAndTheSessionResetClearsIt)
{
    // A play test sets the board and the editor's mode before the main scene is built, and building
    // it resets the game's play state: both must survive that, and go with the whole session.
    SetBoardEditorRunOptions({true, false});
    EditorPointer::s_PointerOverPanels = [] { return true; };
    LevelEditor::s_OnPlayTestEnded = [] {};
    Editor().OnPlayTestLevel();
    ASSERT_TRUE(LevelEditor::IsPlayTesting());

    // Called directly, with no frames run in between, so the checks below see the effect of this
    // reset alone.
    Tollendal::Joinwright::ResetPlayState();
    EXPECT_TRUE(LevelLoader::BoardLevel());
    EXPECT_TRUE(LevelEditor::IsPlayTesting());
    EXPECT_TRUE(LevelEditor::Instance);
    EXPECT_TRUE(GetBoardEditorRunOptions().autoplay);
    EXPECT_TRUE(EditorPointer::s_PointerOverPanels);
    EXPECT_TRUE(LevelEditor::s_OnPlayTestEnded);

    Tollendal::Joinwright::ResetGameState();
    EXPECT_FALSE(LevelLoader::BoardLevel());
    EXPECT_FALSE(LevelEditor::IsPlayTesting());
    EXPECT_FALSE(LevelEditor::Instance);
    EXPECT_FALSE(GetBoardEditorRunOptions().autoplay);
    EXPECT_TRUE(GetBoardEditorRunOptions().headless);
    EXPECT_FALSE(EditorPointer::s_PointerOverPanels);
    EXPECT_FALSE(LevelEditor::s_OnPlayTestEnded);
}
