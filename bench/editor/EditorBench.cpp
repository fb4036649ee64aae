// The puzzle editor's budgets: tracing a 1024x1024 picture (20 ms), one editor frame while a point of
// a 5,000-point outline is dragged (8 ms of CPU: markers, preview, panels and their triangles), and
// undo or redo of a step on that outline (2 ms).
#include "editor/EditorLayer.h"
#include "editor/PuzzleEditor/PictureOutline.h"
#include "editor/PuzzleEditor/PuzzleEditorSession.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "game/GameLayer.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Tollendal::Joinwright::Editor;

namespace
{
// A star with rounded tips on a transparent ground: curved and straight edges, one island.
std::vector<uint8_t> StarPicture(int n)
{
    std::vector<uint8_t> px(size_t(n) * size_t(n) * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float dx = float(x) - n * 0.5f, dy = float(y) - n * 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            const float edge = n * (0.3f + 0.12f * std::cos(5.0f * a));
            px[(size_t(y) * size_t(n) + size_t(x)) * 4 + 3] = r < edge ? 255 : 0;
        }
    return px;
}

void BM_Trace1024(benchmark::State& state)
{
    const std::vector<uint8_t> px = StarPicture(1024);
    size_t points = 0;
    for (auto _ : state)
    {
        auto r = PictureOutline::Trace(px.data(), 1024, 1024);
        points = r.points.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_Trace1024)->Unit(benchmark::kMillisecond);

/// The editor scene headless at 1280x800 with a 5,000-point master being refined.
struct EditorWith5000
{
    Engine engine;
    PuzzleEditorSession* session = nullptr;
    EditorWith5000()
    {
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        engine.Screen().width = 1280;
        engine.Screen().height = 800;
        RegisterGameContent();
        RegisterEditorScenes();
        engine.Scenes().LoadAdditive("PuzzleEditor");
        engine.Step(1.0f / 60);
        session = PuzzleEditorSession::Current();
        std::vector<Vec2> circle;
        for (int i = 0; i < 5000; ++i)
        {
            const float a = float(i) * 6.2831853f / 5000.0f;
            circle.push_back({std::cos(a) * 300.0f, std::sin(a) * 300.0f});
        }
        session->m_VectorEditor->OnNewTracePoints(circle, 100.0f);
        session->FitCanvas();
        session->m_Editor->StartRefining();
        engine.Step(1.0f / 60);
    }
    Vec2 ScreenOf(int index) const
    {
        const VectorObjectEditor& v = *session->m_VectorEditor;
        return v.m_Canvas.ToScreen(v.m_VectorObject->m_Points[size_t(index)]);
    }
};

void BM_DragFrame5000Points(benchmark::State& state)
{
    EditorWith5000 e;
    const Vec2 start = e.ScreenOf(1250) + Vec2(0.5f, 0.5f);
    e.engine.Input().MovePointer(start);
    e.engine.Step(1.0f / 60);
    e.engine.Input().PressMouse(0);
    e.engine.Step(1.0f / 60);
    float t = 0;
    for (auto _ : state)
    {
        t += 0.05f;
        e.engine.Input().MovePointer(start + Vec2(std::sin(t) * 20.0f, std::cos(t) * 10.0f));
        e.engine.Step(1.0f / 60);
        benchmark::DoNotOptimize(e.engine.BuildUiDrawData()); // what the renderer would draw
    }
    state.counters["held"] = double(e.session->m_VectorEditor->m_SelectedIndex);
    e.engine.Input().ReleaseMouse(0);
    e.engine.Step(1.0f / 60);
}
BENCHMARK(BM_DragFrame5000Points)->Unit(benchmark::kMillisecond);

void BM_UndoRedo5000Points(benchmark::State& state)
{
    EditorWith5000 e;
    // One point move, recorded like a drag released.
    auto& pts = e.session->m_VectorEditor->m_VectorObject->m_Points;
    pts[10] += Vec2(5, 5);
    e.session->m_Editor->RecordEdit("Move point");
    bool undone = false;
    for (auto _ : state)
    {
        if (undone)
            e.session->m_Editor->Redo();
        else
            e.session->m_Editor->Undo();
        undone = !undone;
    }
}
BENCHMARK(BM_UndoRedo5000Points)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
