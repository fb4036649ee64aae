// Opening the side windows on a running game (the shipped levels and assets, the main scene and the
// game scene, a null renderer): the tap's frame, from ShowWindow to the end of the next engine step,
// in CPU time of the calling thread. The budget is one frame, 16 ms.
//   Gallery: the window and the first slot's object (its mesh built from the level's outline).
//   Shop: the window with all twelve item pictures. The pictures are made once per run, one per frame
//   in the frames after the game has started; "first_open_ms" is the first opening after that, and
//   "cold_pictures_ms" what drawing all twelve at once would cost a tap before they are ready.
#include "PlayedLevelSupport.h"

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiAtlas.h"
#include "game/GameLayer.h"
#include "game/Gameplay/Level.h"
#include "game/Looks/ItemPictures.h"
#include "game/ObjectGallery/Gallery.h"
#include "game/UI/MainScene.h"
#include "game/UI/ScreenSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
using Tollendal::Joinwright::UI::ScreenSystem;
using WindowId = GameWindow::WindowId;
constexpr float kDt = 1.0f / 60.0f;

struct Game
{
    Engine engine;
    Game()
    {
        Log::SetConsoleLevel(LogLevel::Error);
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        engine.Screen().width = 540;
        engine.Screen().height = 960;
        engine.Preferences().SetInt("Settings_PrivacyPolicyAccepted", 1);
        engine.Preferences().SetInt("Coins", 300);
        // Ten finished objects in the gallery.
        engine.Preferences().SetString(
            "GalleryUnlocks",
            R"({"m_UnlockCount":[],"m_UnlockedLevels":["Heart","Cat","Apple","Castle","Star","Owl","Whale","Rocket","Teapot","Crown"]})");
        RegisterGameContent();
        engine.Scenes().Register("MainScene", BuildMainScene);
        engine.Scenes().LoadAdditive("MainScene");
        for (int i = 0; i < 2000 && !(Tollendal::Joinwright::Gameplay::Level::GetPieceCount() > 0 &&
                                      ScreenSystem::m_UserInputEnabled);
             ++i)
            engine.Step(kDt);
        for (int i = 0; i < 30; ++i)
            engine.Step(kDt);
    }
    ~Game()
    {
        engine.Scenes().UnloadAll();
        Templates::Clear();
        UiAtlas::SetDefault(nullptr);
    }
    /// CPU seconds of the tap's frame: the window opens and the engine steps once.
    double Open(WindowId id)
    {
        const double t0 = BenchSupport::ThreadCpuSeconds();
        ScreenSystem::ShowWindow(id, true);
        engine.Step(kDt);
        return BenchSupport::ThreadCpuSeconds() - t0;
    }
    void Close(WindowId id)
    {
        ScreenSystem::ShowWindow(id, false);
        for (int i = 0; i < 40; ++i) // the page turn-out and the end-of-frame removal
            engine.Step(kDt);
    }
};

void RunOpen(benchmark::State& state, WindowId id)
{
    GameLooks::ResetItemPictures();
    Game game;
    if (id == WindowId::ScrewSelection)
    {
        const double c0 = BenchSupport::ThreadCpuSeconds();
        GameLooks::ResetItemPictures();
        GameLooks::PrepareItemPictures();
        state.counters["cold_pictures_ms"] = (BenchSupport::ThreadCpuSeconds() - c0) * 1000.0;
    }
    const double first = game.Open(id);
    if (!ScreenSystem::FindWindow(id) ||
        (id == WindowId::Gallery &&
         !Tollendal::Joinwright::ObjectGallery::Gallery::Instance()->m_CurrentDisplayObject))
    {
        state.SkipWithError("the window did not open");
        return;
    }
    if (id == WindowId::Gallery)
        if (SceneObject* shown = Tollendal::Joinwright::ObjectGallery::Gallery::Instance()
                                     ->m_CurrentDisplayObject->DisplayedObject())
            state.SetLabel(shown->Name());
    game.Close(id);
    for (auto _ : state)
    {
        const double s = game.Open(id);
        state.SetIterationTime(s);
        state.PauseTiming();
        game.Close(id);
        state.ResumeTiming();
    }
    state.counters["first_open_ms"] = first * 1000.0;
    // Wall-clock check of one more opening (the thread clock's own view is what is reported).
    const auto w0 = std::chrono::steady_clock::now();
    game.Open(id);
    state.counters["wall_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
}

void BM_OpenGallery(benchmark::State& state)
{
    RunOpen(state, WindowId::Gallery);
}
void BM_OpenShop(benchmark::State& state)
{
    RunOpen(state, WindowId::ScrewSelection);
}
} // namespace

BENCHMARK(BM_OpenGallery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OpenShop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_MAIN();
