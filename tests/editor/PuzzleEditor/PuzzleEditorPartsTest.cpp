// The workflow controller, the arrangement view, the save dialog, the tracer's starting factor and the
// small panel tools, driven directly.
#include "editor/EditorLayer.h"
#include "editor/PuzzleEditor/PuzzleEditorSession.h"
#include "game/GameState.h"

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/render/Texture.h"
#include "game/GameLayer.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Levels/LevelCheck.h"
#include "game/Levels/UserLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace Tollendal::Joinwright::Editor;
using Controller = Tollendal::Joinwright::Editor::PuzzleEditor;
namespace fs = std::filesystem;

namespace
{
const std::vector<Vec2> kSquare = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};

class PuzzleEditorPartsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        data = fs::temp_directory_path() / ("jw-puzzle-parts-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        UserLevels::SetDataDir(data.string());
        engine.Screen().width = 1280;
        engine.Screen().height = 800;
        RegisterGameContent();
        RegisterEditorScenes();
        engine.Scenes().LoadAdditive("PuzzleEditor");
        engine.Step(1.0f / 60);
        s = PuzzleEditorSession::Current();
        editor = s->m_Editor.Get();
        vector = s->m_VectorEditor.Get();
    }
    void TearDown() override
    {
        engine.Scenes().UnloadAll();
        Tollendal::Joinwright::ResetGameState();
        UserLevels::ResetStatics();
        fs::remove_all(data);
    }
    /// Cuts the polygon being edited from point a to point b through `inner`.
    void Cut(int a, int b, std::vector<Vec2> inner)
    {
        const auto& pts = vector->m_VectorObject->m_Points;
        auto press = [&](Vec2 p)
        {
            CanvasPointer c;
            c.position = p;
            c.pressed[0] = c.held[0] = true;
            vector->HandlePointer(c);
        };
        press(pts[size_t(a)] + Vec2(1, 1));
        for (Vec2 p : inner)
            press(p);
        press(pts[size_t(b)] + Vec2(1, 1));
        editor->FinalizeCurrentCut();
    }
    Engine engine;
    fs::path data;
    PuzzleEditorSession* s = nullptr;
    Controller* editor = nullptr;
    VectorObjectEditor* vector = nullptr;
};

TEST_F(PuzzleEditorPartsTest, CuttingMasterAndPiecesKeepsThePieceListInOrder)
{
    vector->OnNewTracePoints(kSquare, 100);
    editor->StartCutting();
    editor->FinalizeCurrentCut(); // no end point yet: nothing changes
    EXPECT_TRUE(editor->m_CurrentObject->m_Pieces.empty());
    Cut(0, 2, {{0, 0}});
    ASSERT_EQ(editor->m_CurrentObject->m_Pieces.size(), 2u);
    EXPECT_EQ(vector->m_EditMode, VectorObjectEditor::EEditMode::PieceSelection);
    EXPECT_EQ(editor->PreviewObjects().size(), 2u);

    // Cutting piece 1 again, picked in the preview with the toggle armed; a click unarmed does nothing.
    editor->OnPieceSelected(editor->PreviewObjects()[0]);
    EXPECT_EQ(vector->m_EditMode, VectorObjectEditor::EEditMode::PieceSelection);
    editor->StartPieceCutting(true);
    const auto piece1 = editor->m_CurrentObject->m_Pieces[1];
    editor->OnPieceSelected(editor->PreviewObjects()[1]);
    EXPECT_EQ(editor->m_SelectedPieceIndex, 1);
    EXPECT_EQ(vector->m_EditMode, VectorObjectEditor::EEditMode::Cutting);
    EXPECT_EQ(*vector->m_VectorObject, piece1);
    // Piece 1 is (0,0), (-100,-100)... : cut it from its point 1 to point 3 through its middle.
    Cut(1, 3, {{-40, 30}});
    const auto& pieces = editor->m_CurrentObject->m_Pieces;
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].m_Points,
              (std::vector<Vec2>{{-100, -100}, {0, 0}, {100, 100}, {-100, 100}})); // kept, moved down
    EXPECT_EQ(editor->m_SelectedPieceIndex, -1);
    EXPECT_EQ(editor->m_SelectionMode, Controller::EPieceSelectionMode::ENone);

    // Cutting the master again discards every piece; the new cut gives exactly two.
    editor->StartCutting();
    EXPECT_TRUE(editor->m_CurrentObject->m_Pieces.empty());
    Cut(1, 3, {{10, 0}});
    EXPECT_EQ(editor->m_CurrentObject->m_Pieces.size(), 2u);

    // Undo walks back through the cuts to the traced square, redo forward again.
    const auto end = *editor->m_CurrentObject;
    while (editor->CanUndo())
        editor->Undo();
    EXPECT_TRUE(editor->m_CurrentObject->m_MasterObject.m_Points.empty());
    while (editor->CanRedo())
        editor->Redo();
    EXPECT_EQ(*editor->m_CurrentObject, end);
}

TEST_F(PuzzleEditorPartsTest, CutsThroughADenseOutlineLeaveTheBevelRoomAtTheirEnds)
{
    // A traced disc of 120 points cut along its diameter: the outline points closer to the cut's
    // ends than the bevel's width at the level's scale go (one beside each end of each half), and
    // both halves pass the level checker's shape test; with those points the bevel folds at the
    // corners the cut makes.
    std::vector<Vec2> disc;
    for (int i = 0; i < 120; ++i)
        disc.emplace_back(200.0f * std::cos(float(i) * 6.2831853f / 120),
                          200.0f * std::sin(float(i) * 6.2831853f / 120));
    vector->OnNewTracePoints(disc, 100);
    editor->StartCutting();
    Cut(0, 60, {{0, 0}});
    const auto& pieces = editor->m_CurrentObject->m_Pieces;
    ASSERT_EQ(pieces.size(), 2u);
    const float scale =
        Controller::GetIdealScaleForMasterObject(editor->m_CurrentObject->m_MasterObject.m_Points);
    auto has = [](const std::vector<Vec2>& points, Vec2 p)
    { return std::find(points.begin(), points.end(), p) != points.end(); };
    for (const auto& piece : pieces)
    {
        EXPECT_EQ(piece.m_Points.size(), 60u); // 61 outline points and the cut's, less two
        EXPECT_EQ(LevelCheck::CheckOutlineShape(piece.m_Points, scale, "half"), std::vector<std::string>{});
        EXPECT_TRUE(has(piece.m_Points, disc[0]) && has(piece.m_Points, disc[60]));
    }
    // Half 0 runs from the cut's end round the lower side: its neighbours of the ends went, the next
    // ones (beyond the bevel's width) stay.
    EXPECT_FALSE(has(pieces[0].m_Points, disc[61]) || has(pieces[0].m_Points, disc[119]));
    EXPECT_TRUE(has(pieces[0].m_Points, disc[62]) && has(pieces[0].m_Points, disc[118]));
}

TEST_F(PuzzleEditorPartsTest, FittingScalesMeasureFromTheCanvasCentre)
{
    EXPECT_FLOAT_EQ(Controller::GetIdealScaleForMasterObject({{-350, -300}, {350, 300}}), 0.01f);
    EXPECT_FLOAT_EQ(Controller::GetIdealScaleForMasterObject({{100, -50}, {300, 50}}), 3.5f / 150.0f);
    EXPECT_FLOAT_EQ(Controller::GetIdealScaleForMasterObject({}), 1.0f);
}

TEST_F(PuzzleEditorPartsTest, TracerStartsAtTwoHundredForAPictureTwiceOrHalfItsRectangle)
{
    OutlineTracer& t = *s->m_Tracer;
    int events = 0;
    t.m_OnNewTracePoints.push_back([&](const std::vector<Vec2>&, float) { ++events; });
    auto picture = std::make_shared<Texture2D>(64, 1024, false);
    for (int y = 100; y < 900; ++y)
        for (int x = 10; x < 50; ++x)
            picture->SetPixel(x, y, Rgba(1, 1, 1, 1));
    t.SetPicture(picture, "Tall.png");
    t.OnSliderMoved(); // nothing traced yet
    EXPECT_EQ(events, 0);
    for (float rect : {512.0f, 2048.0f})
    {
        t.m_ImageToTrace.rectHeight = rect;
        t.TraceImageAndAutoScale();
        EXPECT_FLOAT_EQ(t.m_ScaleSlider.value, 200.0f);
        EXPECT_FLOAT_EQ(t.m_ScaleSlider.maxValue, 400.0f);
    }
    EXPECT_EQ(events, 2);
    // Re-tracing replaces the edited outline; the points are picture units times the factor.
    t.m_ScaleSlider.value = 50;
    t.OnSliderMoved();
    ASSERT_FALSE(vector->m_VectorObject->m_Points.empty());
    float top = -1e9f;
    for (Vec2 p : vector->m_VectorObject->m_Points)
        top = std::max(top, p.y);
    EXPECT_NEAR(top, (900 - 512) * 0.5f, 0.6f);
    EXPECT_FLOAT_EQ(vector->m_ScaleFactor, 50);
    // Without a polygon being edited (piece selection) a trace changes nothing.
    vector->StartPieceSelection();
    t.TraceImageAndAutoScale();
    EXPECT_TRUE(editor->m_CurrentObject->m_Pieces.empty());
}

TEST_F(PuzzleEditorPartsTest, SaveDialogRefusesBadNamesAndAsksBeforeOverwriting)
{
    SaveNameDialog& d = *s->m_SaveDialog;
    EXPECT_EQ(d.GenerateNewLevelName().size(), 10u); // no prefix, no space
    d.m_NamePrefix = "Level";
    EXPECT_EQ(d.GenerateNewLevelName().rfind("Level ", 0), 0u);
    std::vector<std::string> saved;
    d.m_OnSaveAs.push_back([&](const std::string& n) { saved.push_back(n); });
    for (const char* bad : {"", "a/b", "a\\b", "..", "x..y", ".hidden", " lead", "tab\there",
                            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
    {
        d.m_InputField = bad;
        d.OnSave();
        EXPECT_FALSE(d.m_Message.empty()) << bad;
    }
    EXPECT_TRUE(saved.empty());
    d.m_InputField = "Vogelhäuschen 鳥"; // 16 characters of UTF-8
    d.OnSave();
    EXPECT_EQ(saved, std::vector<std::string>{"Vogelhäuschen 鳥"});
    // A shipped name opens the overwrite panel; confirming saves, cancelling only hides it.
    d.m_InputField = "Heart";
    d.OnSave();
    EXPECT_TRUE(d.m_OverwriteDialog);
    d.OnCancelOverwrite();
    EXPECT_FALSE(d.m_OverwriteDialog);
    EXPECT_EQ(saved.size(), 1u);
    d.OnSave();
    d.OnConfirmOverwrite();
    EXPECT_EQ(saved.back(), "Heart");
}

TEST_F(PuzzleEditorPartsTest, UnplayableOrUnwritableLevelsAreNotSavedAndSay)
{
    vector->OnNewTracePoints(kSquare, 100);
    editor->StartCutting();
    Cut(0, 2, {{0, 0}});
    editor->StartLevelArrangement();
    // No screws yet: the checker's reason, nothing written.
    EXPECT_FALSE(s->SaveAs("NoScrews"));
    EXPECT_NE(s->m_SaveDialog->m_Message.find("has no screw"), std::string::npos)
        << s->m_SaveDialog->m_Message;
    EXPECT_FALSE(fs::exists(data / "PuzzleLevels" / "NoScrews.json"));
    for (auto& p : editor->m_CurrentObject->m_Pieces)
        p.m_ScrewPositions = {{0, 0}};
    editor->m_CurrentObject->m_Pieces[0].m_ScrewPositions = {{-1.0f, -0.4f}};
    editor->m_CurrentObject->m_Pieces[1].m_ScrewPositions = {{1.0f, 0.4f}};
    // A folder that cannot be written: the reason, and the editor goes on.
    fs::create_directories(data / "PuzzleLevels");
    fs::permissions(data / "PuzzleLevels", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0; // root writes anywhere
    if (!root)
    {
        EXPECT_FALSE(s->SaveAs("Square"));
        EXPECT_NE(s->m_SaveDialog->m_Message.find("cannot write"), std::string::npos)
            << s->m_SaveDialog->m_Message;
    }
    fs::permissions(data / "PuzzleLevels", fs::perms::owner_all);
    ASSERT_TRUE(s->SaveAs("Square")) << s->m_SaveDialog->m_Message;
    EXPECT_TRUE(fs::exists(data / "PuzzleLevels" / "Square.json"));
    // The game finds it beside the shipped records, and it opens again as saved.
    EXPECT_TRUE(UserLevels::Find("Square"));
    const auto saved = *editor->m_CurrentObject;
    editor->NewPuzzle();
    EXPECT_TRUE(editor->m_CurrentObject->m_Pieces.empty());
    ASSERT_TRUE(s->OpenSaved("Square"));
    EXPECT_EQ(*editor->m_CurrentObject, saved);
    EXPECT_TRUE(editor->IsArranging());
    EXPECT_EQ(s->m_Arrangement->m_AllScrews.size(), 2u);

    // Play: the game scene in the same program with the saved level; Escape comes back.
    s->Play();
    for (int i = 0; i < 5; ++i)
        engine.Step(1.0f / 60);
    ASSERT_TRUE(engine.Scenes().Get("Game"));
    ASSERT_TRUE(Tollendal::Joinwright::Gameplay::LevelLoader::Get());
    EXPECT_EQ(Tollendal::Joinwright::Gameplay::LevelLoader::Get()->LastPlayedLevel()->name, "Square");
    EXPECT_FALSE(s->m_BoardCamera->Enabled());
    EXPECT_EQ(s->m_Ui->DrawnPanels(), std::vector<std::string>{"Playing"});
    engine.Input().TapKey(Key::Escape);
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(s->m_Playing);
    EXPECT_FALSE(engine.Scenes().Get("Game"));
    EXPECT_TRUE(s->m_BoardCamera->Enabled());
    EXPECT_EQ(*editor->m_CurrentObject, saved);
}

TEST_F(PuzzleEditorPartsTest, PanelToolsKeepTheirLimitsAndOrder)
{
    struct Case
    {
        float scale, delta, expected;
    };
    for (Case c :
         {Case{0.35f, -1, 0.35f}, Case{2.05f, 1, 2.05f}, Case{1.95f, 1, 2.05f}, Case{1.0f, -1, 0.9f}})
    {
        ScalablePanel p;
        p.m_Scale = c.scale;
        p.OnScroll(c.delta);
        EXPECT_FLOAT_EQ(p.m_Scale, c.expected) << c.scale << " " << c.delta;
    }
    EXPECT_EQ(FormatN0(5000), "5,000");
    EXPECT_EQ(FormatN0(1234567), "1,234,567");
    EXPECT_EQ(FormatN0(12), "12");

    // The picker raises "unhovered" for the old object before "hovered" for the new one.
    vector->OnNewTracePoints(kSquare, 100);
    editor->StartCutting();
    Cut(0, 2, {{0, 0}});
    PickObjectInRenderTexture& picker = *s->m_PieceSelector;
    std::vector<std::string> events;
    picker.m_OnObjectHovered.push_back([&](SceneObject* o) { events.push_back("hover " + o->Name()); });
    picker.m_OnObjectUnhovered.push_back([&](SceneObject* o) { events.push_back("unhover " + o->Name()); });
    engine.Step(1.0f / 60);
    const Camera& cam = *s->m_PreviewCamera;
    auto screenOf = [&](SceneObject* o, Vec2 local)
    {
        const Vec3 p = cam.WorldToScreenPoint(o->GetTransform().TransformPoint({local.x, 0.6f, local.y}));
        return Vec2(p.x, p.y);
    };
    const auto previews = editor->PreviewObjects();
    const float sc = Controller::GetIdealScaleForMasterObject(kSquare);
    picker.Pick(screenOf(previews[0], Vec2(-60, 60) * sc), false); // piece 0: the upper-left half
    picker.Pick(screenOf(previews[1], Vec2(60, -60) * sc), false);
    picker.Pick(Vec2(5, 5), false); // outside the panel
    EXPECT_EQ(events, (std::vector<std::string>{"hover Piece Preview 0", "unhover Piece Preview 0",
                                                "hover Piece Preview 1", "unhover Piece Preview 1"}));
}
} // namespace
