#pragma once
// The puzzle editor's polygon tool: the points of one VectorObject as markers on the point canvas;
// moving (left drag), deleting (right click) and inserting (middle release near a segment) points;
// thinning a traced outline; cutting the polygon in two along a path drawn through its inside (a
// rubber band follows the pointer from the last cut point); refining the cut's inner points; and a
// 3D preview of the polygon or of the two pieces a cut gives.
//
// Coordinates are canvas (trace) units. Every frame the editor runs the handler of its mode with the
// pointer of that frame (HandlePointer; Update feeds it from the canvas panel), re-reading the mode
// after each handler. Edits that change the polygon or the cut raise m_OnEdited with a short name
// ("Move point", "Insert point", ...) once they are complete (a drag when the button is released), so
// the workflow controller can record them for undo.
#include "editor/PuzzleEditor/TracePointRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/Levels/MeshGenerator.h"
#include "game/Levels/PuzzleLevelData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tollendal::Joinwright::Editor
{
using VectorObject = ::PuzzleEditor::VectorObject;
using Event = std::vector<std::function<void()>>;
inline void Raise(const Event& e)
{
    for (const auto& f : Event(e))
        f();
}

/// The pointer over the point canvas in one frame: its canvas position and its buttons
/// (0 left, 1 right, 2 middle).
struct CanvasPointer
{
    Vec2 position{0, 0};
    bool pressed[3] = {false, false, false};
    bool held[3] = {false, false, false};
    bool released[3] = {false, false, false};
};

/// Where the point canvas is on screen: canvas (0, 0) at `origin` (window pixels, bottom-left
/// origin), `scale` pixels per canvas unit. Set by the canvas panel every frame.
struct PointCanvas
{
    Vec2 origin{0, 0};
    float scale = 1;
    bool hovered = false; ///< the pointer is over the canvas and not over another panel
    Vec2 ToCanvas(Vec2 screen) const { return (screen - origin) / scale; }
    Vec2 ToScreen(Vec2 canvas) const { return origin + canvas * scale; }
};

class VectorObjectEditor : public Component
{
public:
    enum class EEditMode
    {
        Tracing = 0,
        PointRefinement = 1,
        Cutting = 2,
        CuttingPointRefinement = 3,
        PieceSelection = 4,
        LevelArrangement = 5
    };
    struct Cutline
    {
        int m_StartIndex = -1;
        int m_EndIndex = -1;
        std::vector<Vec2> m_NewPoints;
        bool operator==(const Cutline&) const = default;
    };

    static constexpr float PointSelectThreshold = 10.0f;

    // Designer-set values (the editor scene)
    Handle<MeshGenerator> m_MeshGenerator1, m_MeshGenerator2;
    Rgba m_PointColorNormal = Rgba::Hex(0xf2f2f2);
    Rgba m_PointColorConnnectionRefinementPoint = Rgba::Hex(0x57c7ff);
    Rgba m_PointColorConnectionPoint = Rgba::Hex(0xffb020);
    Rgba m_PointColorCutPoint = Rgba::Hex(0xff4060);
    Event m_OnEnterRefinement, m_OnEnterCutting, m_OnCuttingStarted, m_OnCuttingFinalizePossible,
        m_OnEnterCuttingRefinement, m_OnEnterPieceSelection, m_OnEnterPieceRefinement,
        m_OnEnterLevelArrangement;
    /// Raised after every complete edit of the polygon or the cut, with its name.
    std::vector<std::function<void(const std::string&)>> m_OnEdited;
    /// Warnings for the designer (thinning that did nothing), also logged.
    std::vector<std::function<void(const std::string&)>> m_OnMessage;
    /// The canvas panel's placement (read by Update).
    PointCanvas m_Canvas;

    // State
    std::shared_ptr<VectorObject> m_VectorObject; ///< shared with the workflow controller
    EEditMode m_EditMode = EEditMode::Tracing;
    float m_ScaleFactor = 0;
    std::optional<Cutline> m_Cutline;
    std::vector<TracePointRenderer> m_CutLineTracePoints;
    std::vector<TracePointRenderer> m_TracePoints;
    int m_SelectedIndex = -1;

    /// Edit this polygon; rebuild all markers.
    void SetVectorObject(std::shared_ptr<VectorObject> vectorObject);
    int GetTracePointCount() const { return int(m_TracePoints.size()); }
    void StartLevelArrangement();
    void StartPieceSelection();
    void StartPointRefinement();
    void StartPieceRefinement();
    void StartCutting();
    void GeneratePreviewMesh();
    /// Thins out the polygon (the thinning button).
    void ReduceTracePoints();
    /// Listener of the tracer: replaces the edited polygon's points.
    void OnNewTracePoints(const std::vector<Vec2>& newPoints, float scaleFactor);
    /// The two pieces of a finished cut (CuttingPointRefinement), else two empty references.
    std::pair<std::shared_ptr<VectorObject>, std::shared_ptr<VectorObject>> GetCutPieces() const;
    void RenderAll();

    /// One frame of the mode handlers with this pointer.
    void HandlePointer(const CanvasPointer& pointer);
    /// Restores a mode with its cut and held point as they were (undo, reopening); rebuilds markers
    /// and the preview, raises nothing.
    void RestoreState(EEditMode mode, std::optional<Cutline> cutline);

    // ---- Component ----
    void Update() override;

    // For tests and the benchmark: the pieces the cut would give, as point lists.
    std::optional<std::pair<std::vector<Vec2>, std::vector<Vec2>>> CutPiecePoints() const;
    float GetIdealScaleForMasterObject() const;
    /// (index, distance) of the marker nearest `p`; (-1, -1) for an empty list.
    static std::pair<int, float> GetPointClosestToMouse(const std::vector<TracePointRenderer>& tracePoints,
                                                        Vec2 p);
    /// Index i of the segment (marker i to its successor) nearest `p`, if within the threshold.
    static int FindNearestSegment(const std::vector<TracePointRenderer>& markers, Vec2 p);

private:
    void StartCuttingPointRefinement();
    std::vector<int> GetPointsBelowDistanceThreshold(float thresholdDistance) const;
    float GetSmallestDistanceBetweenPoints() const;
    int PickMarker(const std::vector<TracePointRenderer>& markers, Vec2 p) const;
    void RenderPolygonMarkers();
    void RenderCutMarkers();
    void HandlePointRefinement(const CanvasPointer& in);
    void HandleCutting(const CanvasPointer& in);
    void HandleCuttingPointRefinement(const CanvasPointer& in);
    void Edited(const std::string& what);
    void Message(const std::string& text);
    void ClearPreviews();
    bool m_Dragged = false; // the held point moved since it was picked
};
} // namespace Tollendal::Joinwright::Editor
