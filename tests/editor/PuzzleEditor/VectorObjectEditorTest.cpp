// The polygon tool driven with canvas pointers: picking distances, inserting, deleting, moving,
// thinning and cutting, with the pieces the project's one cut function gives.
#include "editor/PuzzleEditor/VectorObjectEditor.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

using namespace Tollendal::Joinwright::Editor;
using Mode = VectorObjectEditor::EEditMode;

namespace
{
CanvasPointer Press(Vec2 p, int button = 0)
{
    CanvasPointer c;
    c.position = p;
    c.pressed[button] = c.held[button] = true;
    return c;
}
CanvasPointer Hold(Vec2 p, int button = 0)
{
    CanvasPointer c;
    c.position = p;
    c.held[button] = true;
    return c;
}
CanvasPointer Up(Vec2 p, int button = 0)
{
    CanvasPointer c;
    c.position = p;
    c.released[button] = true;
    return c;
}

class VectorObjectEditorTest : public ::testing::Test
{
protected:
    VectorObjectEditor& Edit(std::vector<Vec2> points)
    {
        polygon = std::make_shared<VectorObject>(points);
        editor = SceneObject::Create("Editor")->AddComponent<VectorObjectEditor>();
        editor->m_OnEdited.push_back([this](const std::string& what) { edits.push_back(what); });
        editor->m_OnMessage.push_back([this](const std::string& what) { messages.push_back(what); });
        editor->SetVectorObject(polygon);
        return *editor;
    }
    Engine engine;
    std::shared_ptr<VectorObject> polygon;
    VectorObjectEditor* editor = nullptr;
    std::vector<std::string> edits, messages;
};

const std::vector<Vec2> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST_F(VectorObjectEditorTest, PicksAPointOnlyBeyondZeroAndWithinTen)
{
    struct Case
    {
        Vec2 at;
        bool picked;
    };
    for (Case c : {Case{{100, 100}, false}, Case{{110, 100}, true}, Case{{110.01f, 100}, false},
                   Case{{106, 108}, true}})
    {
        Edit(kSquare).StartPointRefinement();
        editor->HandlePointer(Press(c.at));
        EXPECT_EQ(editor->m_SelectedIndex, c.picked ? 2 : -1) << c.at.x << "," << c.at.y;
        // The held point follows the pointer and turns the cut-point colour until released.
        if (c.picked)
        {
            EXPECT_EQ(polygon->m_Points[2], c.at);
            EXPECT_EQ(editor->m_TracePoints[2].m_PointColor, editor->m_PointColorCutPoint);
            editor->HandlePointer(Hold({130, 140}));
            editor->HandlePointer(Up({130, 140}));
            EXPECT_EQ(polygon->m_Points[2], Vec2(130, 140));
            EXPECT_EQ(editor->m_SelectedIndex, -1);
            EXPECT_EQ(editor->m_TracePoints[2].m_PointColor, editor->m_PointColorNormal);
            EXPECT_EQ(edits.back(), "Move point");
        }
        SceneObject::DestroyImmediate(&editor->Object());
        edits.clear();
    }
}

TEST_F(VectorObjectEditorTest, MiddleReleaseInsertsAfterTheNearestSegmentAndWrapsToTheEnd)
{
    Edit(kSquare).StartPointRefinement();
    editor->HandlePointer(Up({50, 3}, 2)); // segment P0-P1
    ASSERT_EQ(polygon->m_Points.size(), 5u);
    EXPECT_EQ(polygon->m_Points[1], Vec2(50, 3));
    editor->HandlePointer(Up({-4, 40}, 2)); // the closing segment, last point to the first
    ASSERT_EQ(polygon->m_Points.size(), 6u);
    EXPECT_EQ(polygon->m_Points.back(), Vec2(-4, 40));
    editor->HandlePointer(Up({50, 50}, 2)); // far from every segment
    EXPECT_EQ(polygon->m_Points.size(), 6u);
    // Right click deletes; markers stay one per point, named by index, each pointing at the next.
    editor->HandlePointer(Press({100, 95}, 1));
    EXPECT_EQ(polygon->m_Points.size(), 5u);
    ASSERT_EQ(editor->GetTracePointCount(), 5);
    EXPECT_EQ(editor->m_TracePoints[4].m_Name, "TracePoint 4");
    EXPECT_EQ(editor->m_TracePoints[4].m_NextPoint, polygon->m_Points[0]);
    EXPECT_EQ(edits, (std::vector<std::string>{"Insert point", "Insert point", "Delete point"}));
}

TEST_F(VectorObjectEditorTest, SquareCutFromP3ToP1SwapsTheEndsAndGivesBothPieces)
{
    Edit(kSquare).StartCutting();
    const Vec2 m{50, 50};
    editor->HandlePointer(Press({0, 92}));  // P3 as the start
    editor->HandlePointer(Press({100, 3})); // a polygon point before any inner point: ignored
    EXPECT_EQ(editor->m_Cutline->m_EndIndex, -1);
    editor->HandlePointer(Press({0, 95})); // the start point itself: ignored
    EXPECT_TRUE(editor->m_Cutline->m_NewPoints.empty());
    editor->HandlePointer(Press(m));
    // The rubber band runs from the last cut marker to the pointer.
    editor->HandlePointer(Hold({70, 70}, 1));
    EXPECT_EQ(editor->m_CutLineTracePoints.back().m_NextPoint, Vec2(70, 70));
    EXPECT_EQ(editor->GetCutPieces().first, nullptr); // not finished yet
    editor->HandlePointer(Press({100, 6}));           // P1 ends it
    EXPECT_EQ(editor->m_EditMode, Mode::CuttingPointRefinement);
    EXPECT_EQ(editor->m_Cutline->m_StartIndex, 1);
    EXPECT_EQ(editor->m_Cutline->m_EndIndex, 3);
    auto [a, b] = editor->GetCutPieces();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_Points, (std::vector<Vec2>{{0, 0}, {100, 0}, m, {0, 100}}));
    EXPECT_EQ(b->m_Points, (std::vector<Vec2>{m, {100, 0}, {100, 100}, {0, 100}}));
    ASSERT_EQ(editor->m_CutLineTracePoints.size(), 3u);
    EXPECT_EQ(editor->m_CutLineTracePoints[0].m_Name, "Cut Line Start");
    EXPECT_EQ(editor->m_CutLineTracePoints[1].m_Name, "Cut Line 0");
    EXPECT_EQ(editor->m_CutLineTracePoints[2].m_Name, "Cut Line End");

    // Refining the cut: insert between the start and the inner point, then drag the new one.
    editor->HandlePointer(Up({75, 25}, 2));
    ASSERT_EQ(editor->m_Cutline->m_NewPoints.size(), 2u);
    EXPECT_EQ(editor->m_Cutline->m_NewPoints[0], Vec2(75, 25));
    editor->HandlePointer(Press({77, 25}));
    editor->HandlePointer(Hold({80, 20}));
    editor->HandlePointer(Up({80, 20}));
    EXPECT_EQ(editor->m_Cutline->m_NewPoints[0], Vec2(80, 20));
    EXPECT_EQ(edits, (std::vector<std::string>{"Start cut", "Add cut point", "End cut", "Insert cut point",
                                               "Move cut point"}));
}

TEST_F(VectorObjectEditorTest, ThinningDeletesTheClosePointsOrSaysWhyNot)
{
    std::vector<Vec2> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back({float(std::cos(i * 0.7)) * 100, float(std::sin(i * 0.7)) * 100});
    Edit(nine).ReduceTracePoints();
    EXPECT_EQ(messages, std::vector<std::string>{"Not enough points in trace to auto-reduce"});
    EXPECT_EQ(polygon->m_Points.size(), 9u);
    SceneObject::DestroyImmediate(&editor->Object());

    // Ten points on a circle with one pair closer than the rest: at least the pair's first goes.
    std::vector<Vec2> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({std::cos(float(i) * 0.6f) * 100, std::sin(float(i) * 0.6f) * 100});
    ten[4] = ten[3] + Vec2(5, 0);
    messages.clear();
    Edit(ten).ReduceTracePoints();
    EXPECT_TRUE(messages.empty());
    EXPECT_LT(polygon->m_Points.size(), 10u);
    EXPECT_EQ(std::find(polygon->m_Points.begin(), polygon->m_Points.end(), ten[3]), polygon->m_Points.end());
    EXPECT_EQ(edits.back(), "Thin points");
    SceneObject::DestroyImmediate(&editor->Object());

    // Two coincident consecutive points: the threshold stays 0 and nothing is found.
    ten[4] = ten[3];
    messages.clear();
    Edit(ten).ReduceTracePoints();
    EXPECT_EQ(messages, std::vector<std::string>{"Couldn't find enough points to cull"});
    EXPECT_EQ(polygon->m_Points.size(), 10u);
}

TEST_F(VectorObjectEditorTest, LineStopsThreeUnitsShortOfTheNextMarkerAndPointsAtIt)
{
    TracePointRenderer m;
    m.m_LocalPosition = {10, 10};
    m.SetNextPoint(Vec2(20, 10));
    m.OrientLineTowardsNextPoint();
    EXPECT_NEAR(m.m_RotationZ, -90.0f, 1e-3f); // turned clockwise: right of up
    EXPECT_NEAR(m.LineLength(), 7.0f, 1e-4f);
    m.SetNextPoint(Vec2(0, 0));
    m.OrientLineTowardsNextPoint();
    EXPECT_EQ(m.m_LineScale, Vec3(1, 0, 1));
}
} // namespace
