/*
 * Edits a polygon outline and a cut line through it on a 2D canvas, keeping markers and preview
 * meshes in step with the points. Update turns the mouse state into canvas units, and
 * HandlePointer passes it to the handler of the current mode. Markers are derived from the points,
 * yet picking and thinning read the markers, so these must be rendered again after a change before
 * they are used. A cut runs from a start point over inner points to an end point; its inner points
 * can then be refined, and GetCutPieces returns the two halves. Finished edits are reported
 * through Edited, mode changes through their own events.
 */
#include "editor/PuzzleEditor/VectorObjectEditor.h"

#include "editor/PuzzleEditor/PuzzleEditorController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Levels/PolygonCut.h"

#include <algorithm>
#include <cmath>

namespace Tollendal::Joinwright::Editor
{
namespace
{
float Length(Vec2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float Dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}
} // namespace

// ---------------------------------------------------------------- markers

void TracePointRenderer::OrientLineTowardsNextPoint()
{
    // A next point within 1e-5 of the origin is the "no line" mark, so the line is hidden and the
    // old rotation stays.
    if (m_NextPoint.x * m_NextPoint.x + m_NextPoint.y * m_NextPoint.y < 1e-10f)
    {
        m_LineScale = {1, 0, 1};
        return;
    }
    m_RotationZ = 0;
    const Vec2 delta = m_NextPoint - m_LocalPosition;
    const float dist = Length(delta);
    // Coinciding points get a zero direction instead of a division by zero.
    const Vec2 d = dist > 1e-5f ? delta / dist : Vec2(0, 0);
    // Unsigned angle between d and up (0, 1), in degrees.
    const float cosA = std::clamp(d.y, -1.0f, 1.0f);
    const float a = dist > 1e-5f ? std::acos(cosA) * 57.29578f : 0.0f;
    m_RotationZ = d.x > 0 ? -a : a;
    m_LineScale = {1, (dist - 3.0f) / kLineRectHeight, 1};
}

void VectorObjectEditor::RenderPolygonMarkers()
{
    const size_t n = m_VectorObject ? m_VectorObject->m_Points.size() : 0;
    // Marker i stands for outline point i. The pointer handlers use a picked marker's index
    // directly on m_Points, so the two must keep the same size and order.
    m_TracePoints.resize(n);
    if (n == 0) return;
    const std::vector<Vec2>& pts = m_VectorObject->m_Points;
    for (size_t i = 0; i < n; ++i)
    {
        TracePointRenderer& m = m_TracePoints[i];
        m.m_Name = "TracePoint " + std::to_string(i);
        m.m_LocalPosition = pts[i];
        // The modulo joins the last point to the first, which closes the outline.
        m.m_NextPoint = pts[(i + 1) % n];
        m.SetPointColor(m_PointColorNormal, true);
        m.OrientLineTowardsNextPoint();
    }
    if (m_EditMode == EEditMode::PointRefinement && m_SelectedIndex >= 0 && size_t(m_SelectedIndex) < n)
        m_TracePoints[size_t(m_SelectedIndex)].SetPointColor(m_PointColorCutPoint, false);
}

void VectorObjectEditor::RenderCutMarkers()
{
    // Rebuilt in the order start, inner points, end. With the start present, marker k + 1
    // therefore shows m_NewPoints[k], which the cut refinement relies on.
    m_CutLineTracePoints.clear();
    if (!m_Cutline || !m_VectorObject || m_VectorObject->m_Points.empty()) return;
    const std::vector<Vec2>& pts = m_VectorObject->m_Points;
    const int n = int(pts.size());
    const Rgba c = m_EditMode == EEditMode::Cutting ? m_PointColorConnectionPoint
                                                    : m_PointColorConnnectionRefinementPoint;
    const Cutline& cut = *m_Cutline;
    // A negative index means the end is not chosen yet. The upper bound also skips an index the
    // current outline does not have.
    if (cut.m_StartIndex >= 0 && cut.m_StartIndex < n)
    {
        TracePointRenderer m;
        m.m_Name = "Cut Line Start";
        m.m_LocalPosition = pts[size_t(cut.m_StartIndex)];
        m.SetPointColor(c, true);
        // The first call coloured both line and dot; this one changes the dot alone.
        m.SetPointColor(m_PointColorCutPoint, false);
        m_CutLineTracePoints.push_back(std::move(m));
    }
    for (size_t i = 0; i < cut.m_NewPoints.size(); ++i)
    {
        TracePointRenderer m;
        m.m_Name = "Cut Line " + std::to_string(i);
        m.m_LocalPosition = cut.m_NewPoints[i];
        m.SetPointColor(c, true);
        if (m_EditMode == EEditMode::CuttingPointRefinement && m_SelectedIndex == int(i))
            m.SetPointColor(m_PointColorConnectionPoint, false);
        m_CutLineTracePoints.push_back(std::move(m));
    }
    if (cut.m_EndIndex >= 0 && cut.m_EndIndex < n)
    {
        TracePointRenderer m;
        m.m_Name = "Cut Line End";
        m.m_LocalPosition = pts[size_t(cut.m_EndIndex)];
        m.SetPointColor(m_PointColorCutPoint, false);
        m_CutLineTracePoints.push_back(std::move(m));
    }
    // The last marker gets no next point and so draws no line, until HandleCutting stretches it to
    // the pointer.
    for (size_t i = 0; i + 1 < m_CutLineTracePoints.size(); ++i)
        m_CutLineTracePoints[i].SetNextPoint(m_CutLineTracePoints[i + 1]);
    // A separate pass, because a line can be turned only after its next point is known.
    for (TracePointRenderer& m : m_CutLineTracePoints)
        m.OrientLineTowardsNextPoint();
}

void VectorObjectEditor::RenderAll()
{
    RenderPolygonMarkers();
    RenderCutMarkers();
}

// ---------------------------------------------------------------- modes

void VectorObjectEditor::SetVectorObject(std::shared_ptr<VectorObject> vectorObject)
{
    // The object is shared with the caller, so later point edits show there too. Mode, cut and
    // selection stay as they are.
    m_VectorObject = std::move(vectorObject);
    RenderAll();
}

void VectorObjectEditor::ClearPreviews()
{
    if (m_MeshGenerator1) m_MeshGenerator1->ClearMesh();
    if (m_MeshGenerator2) m_MeshGenerator2->ClearMesh();
}

void VectorObjectEditor::StartLevelArrangement()
{
    m_EditMode = EEditMode::LevelArrangement;
    ClearPreviews();
    // Without an outline HandlePointer returns at once, so the canvas takes no point edits in this
    // mode.
    m_VectorObject.reset();
    m_Cutline.reset();
    RenderAll();
    // Raised last, so listeners find the mode, markers and previews already switched.
    Raise(m_OnEnterLevelArrangement);
}

void VectorObjectEditor::StartPieceSelection()
{
    m_EditMode = EEditMode::PieceSelection;
    ClearPreviews();
    m_VectorObject.reset();
    m_Cutline.reset();
    RenderAll();
    Raise(m_OnEnterPieceSelection);
}

void VectorObjectEditor::StartPointRefinement()
{
    m_Cutline.reset();
    m_EditMode = EEditMode::PointRefinement;
    m_SelectedIndex = -1;
    RenderAll();
    Raise(m_OnEnterRefinement);
}

void VectorObjectEditor::StartPieceRefinement()
{
    m_Cutline.reset();
    // Uses the same mode as StartPointRefinement, so pointer handling is the same. The two differ
    // in the event raised, and this one rebuilds the preview.
    m_EditMode = EEditMode::PointRefinement;
    m_SelectedIndex = -1;
    GeneratePreviewMesh();
    Raise(m_OnEnterPieceRefinement);
}

void VectorObjectEditor::StartCutting()
{
    Log::Info("Starting Cutting");
    m_EditMode = EEditMode::Cutting;
    // A fresh cut line with no points; calling this in the middle of a cut discards what was
    // drawn.
    m_Cutline = Cutline{};
    m_SelectedIndex = -1;
    GeneratePreviewMesh();
    RenderAll();
    Raise(m_OnEnterCutting);
}

void VectorObjectEditor::StartCuttingPointRefinement()
{
    m_EditMode = EEditMode::CuttingPointRefinement;
    m_SelectedIndex = -1;
    // Needs a cut line with both ends chosen, as HandleCutting leaves it when the end point is
    // picked.
    Cutline& cut = *m_Cutline;
    // Puts the lower index first. The inner points run from start to end, so they turn round too:
    // start 7, end 2 with points A, B becomes start 2, end 7 with B, A. The cut markers are then
    // out of step until they are rendered again.
    if (cut.m_EndIndex < cut.m_StartIndex)
    {
        std::reverse(cut.m_NewPoints.begin(), cut.m_NewPoints.end());
        std::swap(cut.m_StartIndex, cut.m_EndIndex);
    }
    GeneratePreviewMesh();
    Raise(m_OnEnterCuttingRefinement);
}

void VectorObjectEditor::RestoreState(EEditMode mode, std::optional<Cutline> cutline)
{
    // Sets the mode directly, without the enter events or Edited, so putting back a state is not
    // announced as a new edit.
    m_EditMode = mode;
    m_Cutline = std::move(cutline);
    m_SelectedIndex = -1;
    m_Dragged = false;
    RenderAll();
    // Needed on its own, because GeneratePreviewMesh returns before clearing when there is no
    // outline.
    ClearPreviews();
    GeneratePreviewMesh();
}

// ---------------------------------------------------------------- preview

float VectorObjectEditor::GetIdealScaleForMasterObject() const
{
    const float factor = m_ScaleFactor != 0 ? m_ScaleFactor : 1.0f; // no trace yet: points are as drawn
    // Both corners start at the origin, so the box always contains it. Points from (100, 100) to
    // (300, 200) with a factor of 2 give (0, 0) to (150, 100).
    Vec2 lo(0, 0), hi(0, 0);
    if (m_VectorObject)
        for (Vec2 p : m_VectorObject->m_Points)
        {
            lo = glm::min(lo, p / factor);
            hi = glm::max(hi, p / factor);
        }
    return PuzzleEditor::FitScale(lo, hi);
}

std::optional<std::pair<std::vector<Vec2>, std::vector<Vec2>>> VectorObjectEditor::CutPiecePoints() const
{
    if (!m_VectorObject || !m_Cutline) return std::nullopt;
    auto pieces = PolygonCut::Cut(m_VectorObject->m_Points, m_Cutline->m_StartIndex, m_Cutline->m_EndIndex,
                                  m_Cutline->m_NewPoints);
    // Empty as well when PolygonCut finds no valid pair of pieces, so callers must test the
    // result.
    if (!pieces) return std::nullopt;
    return std::make_pair(std::move(pieces->piece1), std::move(pieces->piece2));
}

void VectorObjectEditor::GeneratePreviewMesh()
{
    if (!m_VectorObject || m_VectorObject->m_Points.empty()) return;
    ClearPreviews();
    const float factor = m_ScaleFactor != 0 ? m_ScaleFactor : 1.0f;
    // The ideal scale is meant for points already divided by the factor, but the generators get
    // them undivided, so the division goes into the scale. An ideal scale of 0.5 with a factor of
    // 4 gives 0.125.
    const float s = GetIdealScaleForMasterObject() / factor;
    switch (m_EditMode)
    {
    case EEditMode::Tracing:
    case EEditMode::PointRefinement:
    case EEditMode::Cutting:
        // Fewer than three points enclose no area, and the preview stays cleared.
        if (m_MeshGenerator1 && m_VectorObject->m_Points.size() >= 3)
            m_MeshGenerator1->GenerateMesh(m_VectorObject->m_Points, s);
        break;
    case EEditMode::CuttingPointRefinement:
        // When the cut fails, both previews stay empty.
        if (auto pieces = CutPiecePoints())
        {
            if (m_MeshGenerator1) m_MeshGenerator1->GenerateMesh(pieces->first, s);
            if (m_MeshGenerator2) m_MeshGenerator2->GenerateMesh(pieces->second, s);
        }
        break;
    default:
        break;
    }
}

std::pair<std::shared_ptr<VectorObject>, std::shared_ptr<VectorObject>>
VectorObjectEditor::GetCutPieces() const
{
    // Both ends of the cut are set in this mode. Otherwise, or if the cut fails, the caller gets
    // two null pointers.
    if (m_EditMode != EEditMode::CuttingPointRefinement) return {};
    auto pieces = CutPiecePoints();
    if (!pieces) return {};
    return {std::make_shared<VectorObject>(pieces->first), std::make_shared<VectorObject>(pieces->second)};
}

// ---------------------------------------------------------------- thinning

float VectorObjectEditor::GetSmallestDistanceBetweenPoints() const
{
    // Measures the markers, not m_Points, and includes the closing edge from last to first.
    // Without markers the result is the start value 1e30.
    const size_t n = m_TracePoints.size();
    float best = 1e30f;
    for (size_t i = 0; i < n; ++i)
        best = std::min(
            best, Length(m_TracePoints[(i + 1) % n].m_LocalPosition - m_TracePoints[i].m_LocalPosition));
    return best;
}

// Each index names the first point of a short edge. They come in ascending order, which
// ReduceTracePoints relies on when erasing.
std::vector<int> VectorObjectEditor::GetPointsBelowDistanceThreshold(float thresholdDistance) const
{
    std::vector<int> found;
    const size_t n = m_TracePoints.size();
    for (size_t i = 0; i < n; ++i)
        if (Length(m_TracePoints[(i + 1) % n].m_LocalPosition - m_TracePoints[i].m_LocalPosition) <
            thresholdDistance)
            found.push_back(int(i));
    return found;
}

void VectorObjectEditor::ReduceTracePoints()
{
    if (!m_VectorObject) return;
    // A tenth of the points, rounded down: 57 points give 5, and fewer than 10 give 0, which is
    // refused.
    const size_t target = size_t(std::floor(0.1 * double(m_TracePoints.size())));
    if (target == 0)
    {
        Message("Not enough points in trace to auto-reduce");
        return;
    }
    const float d0 = GetSmallestDistanceBetweenPoints();
    float threshold = d0;
    std::vector<int> found;
    // Each step adds a tenth of the smallest distance, up to 2.5 times that distance after 15
    // steps. With a smallest distance of 2 the thresholds are 2.2, 2.4 and so on up to 5. The last
    // step may find more than the target, and all of them are removed.
    for (int step = 0; step < 15 && found.size() < target; ++step)
    {
        threshold += 0.1f * d0;
        found = GetPointsBelowDistanceThreshold(threshold);
    }
    if (found.empty())
    {
        Message("Couldn't find enough points to cull");
        return;
    }
    std::vector<Vec2>& pts = m_VectorObject->m_Points;
    // Erasing from the back keeps the lower indices still to come valid.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        pts.erase(pts.begin() + *it);
    m_SelectedIndex = -1;
    GeneratePreviewMesh();
    RenderAll();
    Edited("Thin points");
}

// ---------------------------------------------------------------- tracing

void VectorObjectEditor::OnNewTracePoints(const std::vector<Vec2>& newPoints, float scaleFactor)
{
    // A trace needs an object to go into; without one it is dropped and no edit is reported.
    if (!m_VectorObject) return;
    m_VectorObject->m_Points = newPoints;
    // Stored before the preview is built, since the mesh scale depends on it.
    m_ScaleFactor = scaleFactor;
    m_SelectedIndex = -1;
    RenderAll();
    GeneratePreviewMesh();
    Edited("Trace picture");
}

// ---------------------------------------------------------------- picking

std::pair<int, float>
VectorObjectEditor::GetPointClosestToMouse(const std::vector<TracePointRenderer>& tracePoints, Vec2 p)
{
    // No markers give (-1, -1). On equal distances the earlier marker wins.
    int best = -1;
    float bestD = -1;
    for (size_t i = 0; i < tracePoints.size(); ++i)
    {
        const float d = Length(tracePoints[i].m_LocalPosition - p);
        if (best < 0 || d < bestD)
        {
            best = int(i);
            bestD = d;
        }
    }
    return {best, bestD};
}

int VectorObjectEditor::PickMarker(const std::vector<TracePointRenderer>& markers, Vec2 p) const
{
    auto [i, d] = GetPointClosestToMouse(markers, p);
    // The threshold is in canvas units, because marker positions and the pointer both are.
    return (i >= 0 && d > 0 && d <= PointSelectThreshold) ? i : -1;
}

// Treats the markers as a closed ring, so the last segment runs back to the first marker. A caller
// with an open line must reject that index itself.
int VectorObjectEditor::FindNearestSegment(const std::vector<TracePointRenderer>& markers, Vec2 p)
{
    float best = 10000000.0f;
    int bestIndex = -1;
    const size_t n = markers.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2 a = markers[i].m_LocalPosition, b = markers[(i + 1) % n].m_LocalPosition;
        const float len = Length(b - a);
        const Vec2 d = len > 1e-5f ? (b - a) / len : Vec2(0, 0);
        const Vec2 proj = d * Dot(p - a, d);
        // Distance from the pointer to its foot on the segment's line. For a segment from (0, 0)
        // to (10, 0) and a pointer at (4, 3), the projection is (4, 0) and the distance 3.
        const float h = Length(p - (a + proj));
        if (h < best && Length(proj) < len)
        {
            best = h;
            bestIndex = int(i);
        }
    }
    return (bestIndex >= 0 && best <= PointSelectThreshold) ? bestIndex : -1;
}

// ---------------------------------------------------------------- the frame

void VectorObjectEditor::Update()
{
    const InputState& in = Engine::Get().Input();
    CanvasPointer p;
    // Points are stored in canvas units, so the pointer is converted once here and the handlers
    // need not know about zoom and pan.
    p.position = m_Canvas.ToCanvas(in.PointerPosition());
    for (int b = 0; b < 3; ++b)
    {
        p.pressed[b] = m_Canvas.hovered && in.GetMouseButtonDown(b);
        // Not tied to hovering, unlike presses and releases: a drag goes on when the pointer
        // leaves the canvas and ends when the button is let go outside it.
        p.held[b] = in.GetMouseButton(b);
        p.released[b] = m_Canvas.hovered && in.GetMouseButtonUp(b);
    }
    HandlePointer(p);
}

void VectorObjectEditor::HandlePointer(const CanvasPointer& in)
{
    if (!m_VectorObject || m_VectorObject->m_Points.empty()) return;
    if (m_EditMode == EEditMode::PointRefinement) HandlePointRefinement(in);
    // These tests are separate on purpose of flow: when HandleCutting picks the end point it
    // changes the mode, and the refinement handler below then sees the same input in the same
    // call.
    if (m_EditMode == EEditMode::Cutting) HandleCutting(in);
    if (m_EditMode == EEditMode::CuttingPointRefinement) HandleCuttingPointRefinement(in);
}

void VectorObjectEditor::HandlePointRefinement(const CanvasPointer& in)
{
    std::vector<Vec2>& pts = m_VectorObject->m_Points;
    // Button 0 selects and drags a point, button 1 deletes one, and button 2 inserts one when it
    // is released.
    if (in.pressed[0])
    {
        const int i = PickMarker(m_TracePoints, in.position);
        if (i >= 0)
        {
            m_SelectedIndex = i;
            m_Dragged = false;
        }
        RenderAll();
    }
    if (in.pressed[1])
    {
        const int i = PickMarker(m_TracePoints, in.position);
        if (i >= 0)
        {
            pts.erase(pts.begin() + i);
            if (m_SelectedIndex == i) m_SelectedIndex = -1;
            // Points after the deleted one move down by one, so the selection follows: with 5
            // selected, deleting 2 makes it 4.
            if (m_SelectedIndex > i) --m_SelectedIndex;
            GeneratePreviewMesh();
            RenderAll();
            Edited("Delete point");
        }
    }
    if (in.released[2])
    {
        const int i = FindNearestSegment(m_TracePoints, in.position);
        if (i >= 0)
        {
            // Segment i joins points i and i + 1, so the new point goes between them. On the
            // closing segment this appends at the end.
            pts.insert(pts.begin() + (i + 1), in.position);
            if (m_SelectedIndex > i) ++m_SelectedIndex;
            GeneratePreviewMesh();
            RenderAll();
            Edited("Insert point");
        }
    }
    if (m_SelectedIndex >= 0 && size_t(m_SelectedIndex) < pts.size())
    {
        // Tests the held state and not the release event, so a drag also ends when the button
        // comes up off the canvas.
        if (!in.held[0])
        {
            m_TracePoints[size_t(m_SelectedIndex)].SetPointColor(m_PointColorNormal, false);
            m_SelectedIndex = -1;
            // The mesh is rebuilt when the drag ends; during it just the markers are redrawn.
            GeneratePreviewMesh();
            if (m_Dragged) Edited("Move point");
            m_Dragged = false;
        }
        else
        {
            // Compared before the point is overwritten. The flag turns a whole drag into a single
            // "Move point" edit on release.
            if (pts[size_t(m_SelectedIndex)] != in.position) m_Dragged = true;
            pts[size_t(m_SelectedIndex)] = in.position;
            RenderAll();
        }
    }
}

void VectorObjectEditor::HandleCutting(const CanvasPointer& in)
{
    if (!m_Cutline) m_Cutline = Cutline{};
    Cutline& cut = *m_Cutline;
    if (cut.m_StartIndex < 0)
    {
        if (in.pressed[0])
        {
            const int i = PickMarker(m_TracePoints, in.position);
            if (i >= 0)
            {
                cut.m_StartIndex = i;
                RenderCutMarkers();
                Raise(m_OnCuttingStarted);
                Edited("Start cut");
            }
        }
        // The press that picks the start must not go on to add a cut point.
        return;
    }
    // The rubber band: the last cut marker points at the pointer.
    if (!m_CutLineTracePoints.empty())
    {
        m_CutLineTracePoints.back().SetNextPoint(in.position);
        for (TracePointRenderer& m : m_CutLineTracePoints)
            m.OrientLineTowardsNextPoint();
    }
    if (!in.pressed[0]) return;
    const int i = PickMarker(m_TracePoints, in.position);
    if (i >= 0)
    {
        // A cut cannot end where it began and needs at least one inner point, so such a press is
        // ignored.
        if (i == cut.m_StartIndex || cut.m_NewPoints.empty()) return;
        cut.m_EndIndex = i;
        StartCuttingPointRefinement();
        // The start of refinement may have reversed the cut and changes the line colour, so the
        // cut markers are rebuilt.
        RenderCutMarkers();
        Edited("End cut");
        return;
    }
    cut.m_NewPoints.push_back(in.position);
    RenderCutMarkers();
    // Raised at the first inner point alone, since from then on an end point is accepted.
    if (cut.m_NewPoints.size() == 1) Raise(m_OnCuttingFinalizePossible);
    Edited("Add cut point");
}

void VectorObjectEditor::HandleCuttingPointRefinement(const CanvasPointer& in)
{
    if (!m_Cutline) return;
    Cutline& cut = *m_Cutline;
    // Inner cut markers only: the first and last sit on the polygon.
    auto pickInner = [&]() -> int
    {
        // Fewer than three markers leave nothing between the two ends.
        if (m_CutLineTracePoints.size() < 3) return -1;
        // Dropping the start marker makes the index picked here match m_NewPoints.
        std::vector<TracePointRenderer> inner(m_CutLineTracePoints.begin() + 1,
                                              m_CutLineTracePoints.end() - 1);
        const int k = PickMarker(inner, in.position);
        return k; // index into m_NewPoints
    };
    if (in.pressed[0])
    {
        const int k = pickInner();
        if (k >= 0)
        {
            m_SelectedIndex = k;
            m_Dragged = false;
        }
        RenderAll();
    }
    if (m_SelectedIndex >= 0 && size_t(m_SelectedIndex) < cut.m_NewPoints.size())
    {
        if (!in.held[0])
        {
            // Plus one for the start marker, which comes before the inner points.
            const size_t marker = size_t(m_SelectedIndex) + 1;
            if (marker < m_CutLineTracePoints.size())
                m_CutLineTracePoints[marker].SetPointColor(m_PointColorConnnectionRefinementPoint, false);
            m_SelectedIndex = -1;
            GeneratePreviewMesh();
            if (m_Dragged) Edited("Move cut point");
            m_Dragged = false;
        }
        else
        {
            if (cut.m_NewPoints[size_t(m_SelectedIndex)] != in.position) m_Dragged = true;
            cut.m_NewPoints[size_t(m_SelectedIndex)] = in.position;
            RenderAll();
        }
    }
    if (in.released[2])
    {
        const int i = FindNearestSegment(m_CutLineTracePoints, in.position);
        // Rejects the segment from the end marker back to the start, which is not part of the cut.
        // With 4 markers, index 3 is refused.
        if (i >= 0 && size_t(i) + 1 < m_CutLineTracePoints.size())
        {
            // Segment i leads from marker i to inner point i, so inserting at i puts the new point
            // between them; segment 0 inserts at the front.
            cut.m_NewPoints.insert(cut.m_NewPoints.begin() + i, in.position);
            GeneratePreviewMesh();
            RenderAll();
            Edited("Insert cut point");
        }
    }
    if (in.pressed[1])
    {
        const int k = pickInner();
        if (k >= 0)
        {
            // Keeps the rule that HandleCutting applies when a cut is ended.
            if (cut.m_NewPoints.size() <= 1)
                Message(
                    "A cut keeps at least one point inside the outline; start the cut again to redraw it");
            else
            {
                cut.m_NewPoints.erase(cut.m_NewPoints.begin() + k);
                m_SelectedIndex = -1;
                GeneratePreviewMesh();
                RenderAll();
                Edited("Delete cut point");
            }
        }
    }
}

void VectorObjectEditor::Edited(const std::string& what)
{
    // Runs over a copy of the list, so a listener may add or remove listeners during the call.
    for (const auto& f : std::vector(m_OnEdited))
        f(what);
}

void VectorObjectEditor::Message(const std::string& text)
{
    Log::Warning(text);
    for (const auto& f : std::vector(m_OnMessage))
        f(text);
}
} // namespace Tollendal::Joinwright::Editor
