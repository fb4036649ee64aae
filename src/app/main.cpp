// joinwright: the game, its level tools and its editors in one program.
#include "app/Options.h"
#include "app/Stats.h"

#include "editor/EditorLayer.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/GameLayer.h"
#include "game/Levels/LevelTool.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace
{
std::string DefaultDataDir()
{
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "joinwright").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/joinwright").string();
    return "joinwright-data";
}
} // namespace

int main(int argc, char** argv)
{
    std::string error;
    auto parsed = ParseOptions(argc, argv, error);
    if (!parsed)
    {
        std::fprintf(stderr, "joinwright: %s\n", error.c_str());
        return 2;
    }
    Options opt = *parsed;
    if (opt.help)
    {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (opt.version)
    {
        std::printf("joinwright %s\n", JW_VERSION);
        return 0;
    }
    Assets::SetRoot(opt.assetsDir.empty() ? Assets::FindDefaultRoot(argv[0]) : opt.assetsDir);
    if (!opt.rest.empty())
    {
        if (opt.rest[0] == "levels") return RunLevelsCommand({opt.rest.begin() + 1, opt.rest.end()});
        std::fprintf(stderr, "joinwright: unknown command '%s' (see --help)\n", opt.rest[0].c_str());
        return 2;
    }
    const std::string dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec)
    {
        std::fprintf(stderr, "joinwright: cannot create the data folder %s: %s\n", dataDir.c_str(),
                     ec.message().c_str());
        return 2;
    }
    Log::OpenFile((fs::path(dataDir) / "joinwright.log").string());

    Engine engine;
    Random::Seed(opt.seedGiven ? opt.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine.SetPreferences(std::make_unique<FilePreferences>((fs::path(dataDir) / "preferences.json").string()));
    engine.Screen().width = opt.width;
    engine.Screen().height = opt.height;
    engine.Screen().safeArea = {0, 0, float(opt.width), float(opt.height)};

    RegisterGameContent();
    RegisterEditorScenes();
    GameRunOptions session;
    session.autoplay = opt.autoplay;
    session.autoplayLevels = opt.autoplayLevels;
    session.logEventsPath = opt.logEvents;
    session.headless = opt.headless;
    if (!BeginGameSession(session)) return 2;
    if (!engine.Scenes().IsRegistered(opt.scene))
    {
        std::fprintf(stderr, "joinwright: unknown scene '%s'\n", opt.scene.c_str());
        return 2;
    }
    if (!opt.headless) Log::Warning("No window backend yet: running headless");
    engine.Scenes().LoadAdditive(opt.scene);

    FrameStats stats;
    const float dt = 1.0f / 60.0f;
    for (long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame)
    {
        engine.Step(dt);
        stats.Add(engine.LastUpdateSeconds(), engine.LastRenderSeconds());
        if (GameSessionFinished()) break;
        if (opt.frames < 0 && !opt.autoplay && frame >= 600) break; // until a window exists
    }
    EndGameSession();
    if (opt.stats) stats.Print(stdout);
    engine.Preferences().Flush();
    return 0;
}
