// The board level editor's costs, headless (null renderer):
//
//   BM_EditorDragFrame   CPU time of one editor frame (update, panels, the ImGui frame and its draw
//                        data) with 8 pieces and 8 screws on the board while a piece is dragged.
//   BM_SaveWork          CPU time the save routine spends outside its three 0.25 s waits.
//   BM_RepeatedPlayTests objects, components and resident memory after 20 play tests against the
//                        editor before the first one (each play test: the game's scenes load, the
//                        level is built and finished with F3, the editor resumes).
//
// Counters: us_per_frame; save_work_ms; objects_delta, components_delta, rss_delta_kb.
#include "editor/BoardEditor/BoardEditorScene.h"
#include "editor/BoardEditor/EditorHandles.h"
#include "editor/BoardEditor/LevelEditor.h"
#include "editor/EditorLayer.h"
#include "editor/EditorUi/EditorUi.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/GameLayer.h"
#include "game/GameState.h"
#include "game/Gameplay/Level.h"
#include "game/Levels/BoardLevel.h"
#include "game/Levels/WoodPieces.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

using Tollendal::Joinwright::Gameplay::Level;

namespace
{
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/// The editor scene with a board of 8 pieces and 8 screws, in a temporary data folder.
struct EditorStage
{
    Engine engine;
    std::filesystem::path data;
    EditorStage()
    {
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        Log::SetConsoleLevel(LogLevel::Error);
        Random::Seed(5);
        Templates::Clear();
        Tollendal::Joinwright::ResetGameState();
        data = std::filesystem::temp_directory_path() / ("jw_board_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(data);
        BoardLevelIO::SetDataFolder(data.string());
        engine.Screen().width = 1280;
        engine.Screen().height = 800;
        RegisterGameContent();
        RegisterEditorScenes();
        BeginGameSession(GameRunOptions{});
        engine.Scenes().LoadAdditive("BoardEditor");
        Step(2);
        const char* names[] = {"Plank_Wide", "Square",   "Disc",    "L_Shape",
                               "T_Shape",    "Triangle", "Hexagon", "Arch"};
        for (int i = 0; i < 8; ++i)
        {
            Plank_Editor* p = LevelEditor::AddWoodPiece(WoodPieces::TemplatePath(names[i]), false);
            const Vec3 at(-2.2f + 4.4f * float(i % 2), 0.2f, -4.5f + 3.0f * float(i / 2));
            p->GetTransform().SetLocalPosition(at);
            SceneObject* s = Templates::Instantiate("BoardEditor/Screw", &p->Object());
            s->GetTransform().SetLocalPosition(Vec3(0.0f, 0.0f, 0.0f));
        }
        LevelEditor::m_PlankAddedThisFrame = false;
        Editor().ValidateLevelAndActivateSaveButton();
        Step(2);
    }
    ~EditorStage()
    {
        EndGameSession();
        engine.Scenes().UnloadAll();
        Templates::Clear();
        Tollendal::Joinwright::ResetGameState();
        BoardLevelIO::SetDataFolder("");
        std::filesystem::remove_all(data);
    }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(1.0f / 60.0f);
    }
    LevelEditor& Editor() { return *LevelEditor::Instance.Get(); }
    Vec2 ScreenAt(Vec3 boardLocal)
    {
        const Vec3 w = Editor().Validator()->GetTransform().TransformPoint(boardLocal);
        const Vec3 s = Camera::Main()->WorldToScreenPoint(w);
        return Vec2(s.x, s.y);
    }
};

void BM_EditorDragFrame(benchmark::State& state)
{
    EditorStage stage;
    Plank_Editor* piece = stage.Editor().Validator()->Pieces()[0];
    const Vec3 start = piece->GetTransform().LocalPosition();
    stage.engine.Input().MovePointer(
        stage.ScreenAt(Vec3(start.x + 1.0f, 0.0f, start.z + 0.5f))); // beside its screw
    stage.Step();
    stage.engine.Input().PressMouse(0);
    stage.Step();
    if (!piece->m_IsBeingDragged) state.SkipWithError("the piece did not start a drag");
    long frames = 0;
    double cpu = 0;
    for (auto _ : state)
    {
        const float t = float(frames % 120) / 120.0f;
        stage.engine.Input().MovePointer(
            stage.ScreenAt(Vec3(start.x + 1.0f + 2.0f * t, 0.0f, start.z + 0.5f + t)));
        const double c0 = ThreadCpuSeconds();
        stage.engine.Step(1.0f / 60.0f);
        cpu += ThreadCpuSeconds() - c0;
        ++frames;
    }
    state.counters["us_per_frame"] = cpu / double(std::max(1L, frames)) * 1e6;
}
BENCHMARK(BM_EditorDragFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_SaveWork(benchmark::State& state)
{
    EditorStage stage;
    double worst = 0, sum = 0;
    long saves = 0;
    for (auto _ : state)
    {
        stage.Editor().OnSaveLevel();
        stage.Editor().SaveLevelDialog_OnSave();
        for (int i = 0; i < 2000 && stage.Editor().IsSaving(); ++i)
        {
            stage.Step();
            if (i > 60) usleep(1000); // the file is being written on a worker
        }
        if (stage.Editor().IsSaving()) state.SkipWithError("the save did not end");
        worst = std::max(worst, stage.Editor().LastSaveWorkSeconds());
        sum += stage.Editor().LastSaveWorkSeconds();
        ++saves;
    }
    state.counters["save_work_ms"] = sum / double(std::max(1L, saves)) * 1e3;
    state.counters["worst_save_work_ms"] = worst * 1e3;
}
BENCHMARK(BM_SaveWork)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_RepeatedPlayTests(benchmark::State& state)
{
    EditorStage stage;
    stage.Editor().OnSaveLevel();
    stage.Editor().SaveLevelDialog_OnSave();
    for (int i = 0; i < 2000 && stage.Editor().IsSaving(); ++i)
    {
        stage.Step();
        if (i > 60) usleep(1000); // the file is being written on a worker
    }
    auto playOnce = [&]
    {
        stage.Editor().OnPlayTestLevel();
        // Until the board is on stage, then F3 finishes it; the editor resumes 2 s later.
        for (int i = 0; i < 600 && !(Level::Instance() && Level::GetPieceCount() > 0); ++i)
            stage.Step();
        stage.Step(30);
        stage.engine.Input().TapKey(Key::F3);
        for (int i = 0; i < 600 && LevelEditor::IsPlayTesting(); ++i)
            stage.Step();
        if (LevelEditor::IsPlayTesting()) state.SkipWithError("a play test did not hand back");
        stage.Step(2);
    };
    playOnce(); // the first one fills the caches (fonts, textures, templates) that stay for the run
    const size_t objects = stage.engine.ObjectCount(), components = stage.engine.ComponentCount();
    const long rss = ResidentKb();
    for (auto _ : state)
        playOnce();
    state.counters["objects_delta"] = double(stage.engine.ObjectCount()) - double(objects);
    state.counters["components_delta"] = double(stage.engine.ComponentCount()) - double(components);
    state.counters["rss_delta_kb"] = double(ResidentKb() - rss);
    state.counters["play_tests"] = double(stage.Editor().PlayTestsDone());
}
BENCHMARK(BM_RepeatedPlayTests)->Iterations(20)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
