// The editor's buttons and dialogs: selection and the play button, the hover explanations, Delete,
// the save routine with its waits and the overwrite dialog, undo and redo, reopening a saved board.
#include "BoardEditorRig.h"

#include <filesystem>
#include <fstream>
#include <regex>

using namespace BoardEditorTesting;

namespace
{
// Exercises the editor's commands by calling its button and dialog handlers directly, with key
// taps and mouse drags where shortcuts or history are concerned. A save goes through the dialog
// first, then a routine that runs over many frames, so tests step the engine before they look for
// the stored board. Results are read from the editor's public state, from the validator's lists of
// pieces and screws, and from the boards in the test's own data folder.
class LevelEditorTest : public BoardEditorTest
{
protected:
    /// Saves under `name` through the dialog and waits for the routine to end.
    void SaveAs(const std::string& name)
    {
        // Opening the dialog fills the name field with a generated name, so `name` has to be set
        // after this call. It must not be taken yet: for an existing name the dialog asks about
        // overwriting instead of starting the routine.
        Editor().OnSaveLevel();
        Editor().m_SaveLevel_NameField = name;
        Editor().SaveLevelDialog_OnSave();
        FinishSave();
    }
};
} // namespace

TEST_F(LevelEditorTest, GeneratedNamesAreLevelAndTenCapitals)
{
    const std::regex pattern("^Level [A-Z]{10}$");
    std::string first = LevelEditor::GenerateNewLevelName();
    for (int i = 0; i < 50; ++i)
    {
        const std::string n = LevelEditor::GenerateNewLevelName();
        // "Level " has 6 characters and the capitals add 10.
        EXPECT_EQ(n.size(), 16u);
        EXPECT_TRUE(std::regex_match(n, pattern)) << n;
    }
    // With 26^10 possible endings, a repeat of the first name would point to a generator that
    // starts over rather than to chance.
    EXPECT_NE(LevelEditor::GenerateNewLevelName(), first);
}

TEST_F(LevelEditorTest, SaveAndPlayButtonsFollowTheBoard)
{
    EXPECT_FALSE(Editor().m_SaveButtonUsable);
    EXPECT_FLOAT_EQ(Editor().m_SaveLabelAlpha, 0.5f);
    Editor().OnConditionalButtonHovered(true);
    EXPECT_TRUE(Editor().m_ErrorPanelShown);
    EXPECT_EQ(Editor().m_ErrorText, "Level must contain at least 1 wood piece");
    Editor().OnConditionalButtonHovered(false);
    EXPECT_FALSE(Editor().m_ErrorPanelShown);

    Plank_Editor* p = PlacePiece("Square", {0, 0});
    SceneObject* s = PlaceScrew(p, {0.3f, 0.3f});
    // PlaceScrew instantiates the template without an editor command, so the test asks for the
    // validation itself before it reads the button state.
    Editor().ValidateLevelAndActivateSaveButton();
    EXPECT_TRUE(Editor().m_SaveButtonUsable);
    EXPECT_FLOAT_EQ(Editor().m_SaveLabelAlpha, 1.0f);
    Editor().OnConditionalButtonHovered(true);
    EXPECT_FALSE(Editor().m_ErrorPanelShown);

    // The board is valid now but not stored, so the save button has nothing to explain while the
    // play button still does.
    Editor().OnPlaylButtonHovered(true);
    EXPECT_TRUE(Editor().m_ErrorPanelShown);
    EXPECT_EQ(Editor().m_ErrorText, "Level must be saved first");
    Editor().OnPlaylButtonHovered(false);

    // Delete on the selected screw: the piece is bare now.
    LevelEditor::SetSelectedScrew(s->GetComponent<Screw_Editor>());
    // Selection shows in the material of the screw's renderer, which is looked up through the
    // children as well as on the screw object itself.
    EXPECT_EQ(s->GetComponentInChildren<MeshRenderer>()->SharedMaterial(), Editor().m_SelectedScrewMaterial);
    Tap(Key::Delete);
    EXPECT_TRUE(Validator().Screws().empty());
    EXPECT_FALSE(Editor().m_SaveButtonUsable);
    Editor().OnConditionalButtonHovered(true);
    EXPECT_EQ(Editor().m_ErrorText, "Each wood piece must contain at least 1 screw");
    Editor().OnConditionalButtonHovered(false);

    // Delete with nothing selected only updates the buttons.
    Tap(Key::Delete);
    EXPECT_EQ(Validator().Pieces().size(), 1u);

    // The piece needs a screw again, since a bare one would keep the board from being saved.
    PlaceScrew(p, {0.3f, 0.3f});
    Editor().ValidateLevelAndActivateSaveButton();
    SaveAs("Board One");
    EXPECT_TRUE(Editor().m_PlayButtonUsable);
    EXPECT_FLOAT_EQ(Editor().m_PlayLabelAlpha, 1.0f);
    Editor().OnPlaylButtonHovered(true);
    EXPECT_FALSE(Editor().m_ErrorPanelShown);
    LevelEditor::SetSelectedPlank(p); // any selection is a change to come
    EXPECT_FALSE(Editor().m_PlayButtonUsable);
}

TEST_F(LevelEditorTest, SaveRoutineWaitsThreeTimesAndWritesTheBoard)
{
    Plank_Editor* p = PlacePiece("Triangle", {1, 1});
    PlaceScrew(p, {1, 1});
    Editor().ValidateLevelAndActivateSaveButton();
    Editor().OnSaveLevel();
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::SavingLevel);
    EXPECT_TRUE(Editor().m_SavePanelShown);
    // The generated name is kept here because the later checks look up both the stored board and
    // the built object by it.
    const std::string name = Editor().m_SaveLevel_NameField;
    EXPECT_TRUE(std::regex_match(name, std::regex("^Level [A-Z]{10}$"))) << name;

    Editor().SaveLevelDialog_OnSave();
    EXPECT_TRUE(Editor().m_SaveInProgressPanelShown);
    // Seconds() steps whole frames of 1/60 s, here about 24, so the checks depend on simulated
    // time and not on the speed of the machine.
    Seconds(0.4f); // second wait running: built, not yet stored
    EXPECT_TRUE(Editor().IsSaving());
    EXPECT_FALSE(BoardLevelIO::Exists(name));
    Seconds(0.2f); // third wait running, the file being written meanwhile
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::SavingLevel);
    EXPECT_TRUE(Editor().m_SaveInProgressPanelShown);
    // The write runs on a worker in real time, so a fixed number of frames cannot promise its end;
    // this polls IsSaving() instead.
    FinishSave();
    EXPECT_TRUE(BoardLevelIO::Exists(name));
    EXPECT_FALSE(Editor().IsSaving());
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::Default);
    EXPECT_FALSE(Editor().m_SavePanelShown);
    EXPECT_FALSE(Editor().m_SaveInProgressPanelShown);
    EXPECT_TRUE(Editor().m_PlayButtonUsable);
    // The built level object is gone; the stored board reads back as the board.
    EXPECT_EQ(engine.Scenes().Get("BoardEditor")->FindRoot(name), nullptr);
    std::string error;
    auto stored = BoardLevelIO::Load(name, error);
    ASSERT_TRUE(stored) << error;
    // Saving leaves the board in the editor as it was, so a description made afresh from it can be
    // compared with the one read back.
    EXPECT_EQ(*stored, *Validator().CreateLevelSetup(name));
}

TEST_F(LevelEditorTest, ExistingNameAsksBeforeOverwriting)
{
    Plank_Editor* p = PlacePiece("Square", {0, 0});
    PlaceScrew(p, {0, 0});
    Editor().ValidateLevelAndActivateSaveButton();
    SaveAs("Taken");
    // Moving the piece makes the two versions differ: x is 0 in the stored board and 2 in the one
    // to come, which shows at the end which of them is on disk.
    p->GetTransform().SetLocalPosition(Vec3(2, 0.2f, 2));
    Editor().ValidateLevelAndActivateSaveButton();

    Editor().OnSaveLevel();
    Editor().m_SaveLevel_NameField = "Taken";
    Editor().SaveLevelDialog_OnSave();
    EXPECT_TRUE(Editor().m_SaveOverwritePanelShown);
    EXPECT_FALSE(Editor().IsSaving());
    // Cancelling goes back one step only, to the name dialog, and the editor stays in saving mode.
    Editor().OverwriteDialog_OnCancel();
    EXPECT_FALSE(Editor().m_SaveOverwritePanelShown);
    EXPECT_TRUE(Editor().m_SavePanelShown);
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::SavingLevel);

    // The field still holds the taken name, so the same question comes up again and is answered
    // with yes this time.
    Editor().SaveLevelDialog_OnSave();
    Editor().OverwriteDialog_OnOverwrite();
    FinishSave();
    std::string error;
    auto stored = BoardLevelIO::Load("Taken", error);
    ASSERT_TRUE(stored) << error;
    EXPECT_NEAR(stored->m_Planks[0].m_LocalPositionOffset.x, 2.0f, 1e-4);
}

TEST_F(LevelEditorTest, BadNamesAreRefusedInTheDialog)
{
    Plank_Editor* p = PlacePiece("Square", {0, 0});
    PlaceScrew(p, {0, 0});
    Editor().ValidateLevelAndActivateSaveButton();
    Editor().OnSaveLevel();
    // The dialog is opened once for the whole loop, because a refusal leaves it open for another
    // name.
    for (const char* bad : {"../up", "a/b", ".hidden", ""})
    {
        Editor().m_SaveLevel_NameField = bad;
        Editor().SaveLevelDialog_OnSave();
        EXPECT_FALSE(Editor().IsSaving()) << bad;
        EXPECT_NE(Editor().m_SaveProblem.find("Cannot save"), std::string::npos) << bad;
    }
    EXPECT_TRUE(Editor().m_SavePanelShown);
    // Boards are kept in the folder BoardLevels below the data folder, so "../up" would land here,
    // one level higher.
    EXPECT_FALSE(std::filesystem::exists(dataDir / "up.json"));
    Editor().SaveLevelDialog_OnCancel();
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::Default);
}

TEST_F(LevelEditorTest, BoardThatTurnsInvalidDuringTheSaveIsNotWritten)
{
    Plank_Editor* p = PlacePiece("Square", {0, 0});
    SceneObject* s = PlaceScrew(p, {0, 0});
    Editor().ValidateLevelAndActivateSaveButton();
    Editor().OnSaveLevel();
    const std::string name = Editor().m_SaveLevel_NameField;
    Editor().SaveLevelDialog_OnSave();
    // The screw goes after the save was requested but before any frame is stepped. The routine
    // therefore has to validate the board when it builds it and cannot rely on the check made
    // before the dialog.
    SceneObject::DestroyImmediate(s);
    Seconds(1.0f);
    EXPECT_FALSE(BoardLevelIO::Exists(name));
    EXPECT_NE(Editor().m_SaveProblem.find("Each wood piece must contain at least 1 screw"),
              std::string::npos);
    // A failed save keeps the editor in saving mode with the reason in m_SaveProblem, unlike a
    // successful one, which returns to the default mode.
    EXPECT_EQ(Editor().Mode(), LevelEditor::EEditMode::SavingLevel);
    EXPECT_FALSE(Editor().m_PlayButtonUsable);
}

TEST_F(LevelEditorTest, UndoAndRedoWalkEveryChange)
{
    // Three changes make three history entries: the new piece, its drag from (-1, -1) to (1, 1),
    // and the screw.
    AddPieceFromPalette("Square", {-1, -1});
    Frame();
    Plank_Editor* p = Validator().Pieces().at(0);
    PressAt(ScreenAt({-1, -1}));
    DragTo(ScreenAt({1, 1}));
    Frame();
    DragScrewTo({1, 1});
    Frame();
    ASSERT_EQ(Validator().Screws().size(), 1u);
    EXPECT_TRUE(Editor().CanUndo());

    // Holds the modifiers down while the key is tapped for one frame, then lets go and steps once
    // more so that the next shortcut starts with no modifier held.
    auto press = [&](Key k, bool shift = false)
    {
        engine.Input().PressKey(Key::LeftCtrl);
        if (shift) engine.Input().PressKey(Key::LeftShift);
        Tap(k);
        engine.Input().ReleaseKey(Key::LeftCtrl);
        engine.Input().ReleaseKey(Key::LeftShift);
        Frame();
    };
    press(Key::Z); // the screw
    EXPECT_TRUE(Validator().Screws().empty());
    press(Key::Z); // the drag
    // The piece is fetched again because a pointer from before an undo need not refer to the piece
    // on the board now.
    p = Validator().Pieces().at(0);
    EXPECT_NEAR(p->GetTransform().LocalPosition().x, -1.0f, 0.03f);
    press(Key::Z); // the new piece
    EXPECT_TRUE(Validator().Pieces().empty());
    EXPECT_FALSE(Editor().CanUndo());
    // Ctrl+Y and Ctrl+Shift+Z both redo, so these three bring back the piece, the drag and the
    // screw in that order.
    press(Key::Y);
    press(Key::Z, true);
    press(Key::Y);
    ASSERT_EQ(Validator().Pieces().size(), 1u);
    EXPECT_NEAR(Validator().Pieces()[0]->GetTransform().LocalPosition().x, 1.0f, 0.03f);
    EXPECT_EQ(Validator().Screws().size(), 1u);
    EXPECT_FALSE(Editor().CanRedo());

    // Clearing the board is a history entry too, so a single undo brings the piece back.
    Editor().OnNewLevel();
    Frame();
    EXPECT_TRUE(Validator().Pieces().empty());
    press(Key::Z);
    EXPECT_EQ(Validator().Pieces().size(), 1u);
}

TEST_F(LevelEditorTest, SavedBoardOpensAgainAndBadOnesLeaveTheBoard)
{
    Plank_Editor* p = PlacePiece("Arch", {1, 2}, 45);
    PlaceScrew(p, {1, 2.5f});
    Editor().ValidateLevelAndActivateSaveButton();
    SaveAs("Reopened");
    // A copy of the description, taken before the board is cleared, serves as the reference for
    // the reopened one.
    const auto saved = *Validator().CreateLevelSetup("Reopened");
    Editor().OnNewLevel();
    Frame();

    std::string error;
    ASSERT_TRUE(Editor().OpenSavedLevel("Reopened", error)) << error;
    Frame();
    auto now = Validator().CreateLevelSetup("Reopened");
    ASSERT_TRUE(now);
    ASSERT_EQ(now->m_Planks.size(), 1u);
    EXPECT_EQ(now->m_Planks[0].m_WoodPieceName, "Arch");
    EXPECT_NEAR(now->m_Planks[0].m_LocalRotation.y, saved.m_Planks[0].m_LocalRotation.y, 1e-3);
    EXPECT_NEAR(now->m_Planks[0].m_ScrewPositions[0].x, saved.m_Planks[0].m_ScrewPositions[0].x, 1e-4);

    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the editor tries to read it.
    std::ofstream(dataDir / "BoardLevels" / "Corrupt.json") << "{ nope";
    // Well-formed JSON that names a wood piece without a template: it can be read, but not opened.
    std::ofstream(dataDir / "BoardLevels" / "Retired.json")
        << R"({"m_Planks":[{"m_WoodPieceName":"Retired_Piece","m_LocalPositionOffset":[0,0],)"
        << R"("m_LocalRotation":[0,0,0],"m_ScrewPositions":[[0,0]]}]})";
    EXPECT_FALSE(Editor().OpenSavedLevel("Corrupt", error));
    EXPECT_NE(error.find("BoardLevels/Corrupt.json"), std::string::npos) << error;
    EXPECT_FALSE(Editor().OpenSavedLevel("Retired", error));
    EXPECT_NE(error.find("Retired_Piece"), std::string::npos) << error;
    // Neither failure touched the board opened before them.
    EXPECT_EQ(Validator().Pieces().size(), 1u);
    // Listing checks only that a board can be read, so Retired appears although opening it fails,
    // while Corrupt is left out.
    EXPECT_EQ(BoardLevelIO::ListReadable(), (std::vector<std::string>{"Reopened", "Retired"}));
}
