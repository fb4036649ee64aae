// joinwright: the game, its level tools and its editors in one program.
#include "app/Options.h"
#include "app/StartError.h"
#include "app/Stats.h"

#include "editor/EditorLayer.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/HeapPolicy.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/SdlWindow.h"
#include "engine/platform/SystemDeviceInfo.h"
#include "engine/platform/audio/AudioBackends.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/DataFolderLock.h"
#include "engine/ui/UiAtlas.h"
#include "game/GameLayer.h"
#include "game/Levels/LevelTool.h"
#include "game/Levels/UserLevels.h"
#include "game/Looks/LookPreview.h"
#include "game/Looks/WoodTextures.h"
#include "game/UI/UiEvents.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace
{
using Clock = std::chrono::steady_clock;
// Taken before main runs, for the start-up time --stats reports.
const Clock::time_point g_processStart = Clock::now();

double SecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

/// Tells every loaded scene that the screen changed size (cameras refit themselves on it).
void BroadcastScreenSize(Engine& engine)
{
    for (int i = 0; i < engine.Scenes().Count(); ++i)
    {
        Scene* s = engine.Scenes().At(i);
        for (int r = 0; s && r < s->RootCount(); ++r)
            s->Root(r)->BroadcastMessage(Tollendal::Joinwright::UiEvents::kOnScreenSizeChanged, {}, false);
    }
}

/// Development keys of the window: F7 cycles anti-aliasing (off, 2, 4, 8), F8 switches vertical sync.
void HandleRenderKeys(Engine& engine, SdlWindow& window)
{
    ScreenState& s = engine.Screen();
    if (engine.Input().GetKeyDown(Key::F7))
    {
        int next = s.msaaSamples <= 1 ? 2 : (s.msaaSamples >= 8 ? 0 : s.msaaSamples * 2);
        engine.Renderer().SetMsaa(next);
        Log::Info(Cat("Anti-aliasing: ", next <= 1 ? std::string("off") : Cat(next, " samples")));
    }
    if (engine.Input().GetKeyDown(Key::F8))
    {
        engine.Renderer().SetVsync(!s.vsync);
        s.targetFrameRate = s.vsync ? window.RefreshRate() : 60;
        Log::Info(Cat("Vertical sync: ", s.vsync ? "on" : "off"));
    }
}
/// How long the loop may sleep after a frame that began at `frameStart`: the frame showed what the
/// last one showed (or a new value of a paced tween), no finger or button is down, and nothing is
/// due for longer than a frame (0 when it should go on at the frame rate). Per-frame calls the
/// engine cannot foresee are still run every tenth of a second.
double RestAfterFrame(Engine& engine, Clock::time_point frameStart)
{
    constexpr double kLongestRest = 0.1;
    const ScreenState& s = engine.Screen();
    if (s.targetFrameRate <= 0) return 0;
    if (!engine.Touch().Fingers().empty()) return 0;
    for (int b = 0; b < 3; ++b)
        if (engine.Input().GetMouseButton(b)) return 0;
    bool paced = false;
    const double quiet = engine.QuietSeconds(kLongestRest, &paced) - SecondsSince(frameStart);
    // A drawn frame may be one of a series moved by Update or by particles, which nothing
    // foresees: the next follows at the frame rate. Unless it showed a value of a tween that moves
    // at a gentler pace of its own (the idle hint): until that tween's next value nothing moves.
    const IRenderer& r = engine.Renderer();
    if (r.LastFrameDrawn() && (!paced || r.LastFrameAnimated())) return 0;
    const double frame = 1.0 / s.targetFrameRate;
    return quiet > frame ? quiet : 0;
}

/// The folder of the run logs: under --data-dir when given (D/logs), else the user's state folder.
std::string LogDir(const Options& opt)
{
    if (!opt.dataDir.empty()) return (fs::path(opt.dataDir) / "logs").string();
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return (fs::path(x) / "joinwright").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".local/state/joinwright").string();
    return "joinwright-logs";
}

/// The running program's own file (argv[0] may be a bare name found on the PATH).
std::string ExecutablePath(const char* argv0)
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec || self.empty() ? std::string(argv0) : self.string();
}

/// Why the asset folder cannot be played from, naming every folder tried; empty when it can.
std::string AssetFolderProblem(const Options& opt, const std::string& exe)
{
    if (!opt.assetsDir.empty())
    {
        const std::string missing = Assets::MissingParts(opt.assetsDir);
        if (missing.empty()) return {};
        return Cat("the asset folder ", opt.assetsDir, " (--assets) cannot be used: ", missing);
    }
    if (Assets::MissingParts(Assets::Root()).empty()) return {};
    std::string tried;
    for (const std::string& c : Assets::DefaultRootCandidates(exe))
        tried += Cat("\n  ", c, ": ", Assets::MissingParts(c));
    return Cat("found no asset folder; tried:", tried,
               "\nInstall the game again, or name its asset folder with --assets DIR.");
}

std::string DefaultDataDir()
{
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "joinwright").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".local/share/joinwright").string();
    return "joinwright-data";
}
} // namespace

int main(int argc, char** argv)
{
    HeapPolicy::KeepFreedMemory();
    std::string error;
    auto parsed = ParseOptions(argc, argv, error);
    if (!parsed)
    {
        std::fprintf(stderr, "joinwright: %s\n", error.c_str());
        return 2;
    }
    Options opt = *parsed;
    QuitSignals::Install(); // SIGTERM and Ctrl+C end the run the usual way: saved, unlocked, exit 0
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
    const std::string exe = ExecutablePath(argv[0]);
    Assets::SetRoot(opt.assetsDir.empty() ? Assets::FindDefaultRoot(exe) : opt.assetsDir);
    const std::string dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
    UserLevels::SetDataDir(dataDir); // the user's level and picture folders
    UserLevels::SetLevelFolderOverride(opt.levelsFolder);
    if (!opt.rest.empty())
    {
        if (opt.rest[0] == "levels") return RunLevelsCommand({opt.rest.begin() + 1, opt.rest.end()});
        std::fprintf(stderr, "joinwright: unknown command '%s' (see --help)\n", opt.rest[0].c_str());
        return 2;
    }
    // Without its level records, text tables and UI art the game would show bare text keys: it says
    // which folders it tried and stops (in a window, a window that says so, until the player quits).
    if (const std::string why = AssetFolderProblem(opt, exe); !why.empty())
    {
        std::fprintf(stderr, "joinwright: %s\n", why.c_str());
        return opt.headless ? 2 : ShowStartError(opt, why);
    }
    if (!opt.level.empty() && !UserLevels::Find(opt.level))
    {
        std::fprintf(stderr, "joinwright: --level: there is no readable level record '%s' in %s or %s\n",
                     opt.level.c_str(), Assets::Path("PuzzleLevels").c_str(),
                     UserLevels::LevelFolder().c_str());
        return 2;
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec)
    {
        std::fprintf(stderr, "joinwright: cannot create the data folder %s: %s\n", dataDir.c_str(),
                     ec.message().c_str());
        return 2;
    }
    // One game per data folder: a second one would write over the first one's progress.
    std::string lockWhy;
    auto folderLock = DataFolderLock::Acquire(dataDir, lockWhy);
    if (!folderLock)
    {
        std::fprintf(stderr, "joinwright: %s\n", lockWhy.c_str());
        return 2;
    }
    // The log lives apart from the save, so a full disk's last blocks go to the save.
    Log::OpenRunLog(LogDir(opt));
    StartUpSteps steps(g_processStart); // for --stats
    steps.Mark("checks");
    // SDL's event system may fork a helper as it starts: before the game starts any thread (the
    // preferences' writer below, the read-ahead workers).
    if (!opt.headless) SdlWindow::StartEvents();

    Engine engine;
    Random::Seed(opt.seedGiven ? opt.seed
                               : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    FilePreferencesOptions prefsOptions;
    prefsOptions.background = true; // saves are written by a thread; the last one is written at exit
    engine.SetPreferences(
        std::make_unique<FilePreferences>((fs::path(dataDir) / "preferences.json").string(), prefsOptions));
    engine.Screen().width = opt.width;
    engine.Screen().height = opt.height;
    engine.Screen().msaaSamples = opt.msaa;
    engine.Screen().vsync = opt.vsync;
    engine.Screen().fullscreen = opt.fullscreen;
    PlatformEvents headlessScreen;
    headlessScreen.SetSimulatedSafeArea(opt.safeAreaInsets);
    headlessScreen.ApplySafeArea(engine.Screen());

    std::unique_ptr<SdlWindow> window;
    // On every way out (an early error return too), the GL objects go while the window's context
    // still exists; the normal end does this itself and closes the window.
    struct GlBeforeWindow
    {
        Engine& engine;
        std::unique_ptr<SdlWindow>& window;
        GlBeforeWindow(Engine& e, std::unique_ptr<SdlWindow>& w) : engine(e), window(w) {}
        GlBeforeWindow(const GlBeforeWindow&) = delete;
        GlBeforeWindow& operator=(const GlBeforeWindow&) = delete;
        ~GlBeforeWindow()
        {
            if (!window) return;
            engine.Scenes().UnloadAll();
            engine.SetRenderer(std::make_unique<NullRenderer>());
        }
    } glBeforeWindow{engine, window};
    GlRenderer* gl = nullptr;
    const std::string windowFile = (fs::path(dataDir) / "window.json").string(); // not in the save game
    if (!opt.headless)
    {
        // The pictures of the first frames are read on a worker while the window and the GL
        // driver start, which takes most of the time before the first frame.
        std::vector<std::string> pictures{Assets::Path("Icons/joinwright-128.png"),
                                          UiAtlas::DefaultPicturePath()};
        for (std::string& file : GameLooks::StartUpTextureFiles())
            pictures.push_back(std::move(file));
        Texture2D::Prefetch(std::move(pictures));
        // The game's scenes read the level records in their third frame: they are read on a
        // second worker too (not for an editor, whose saves they would miss).
        if (opt.scene == "MainScene" || opt.scene == "Game") UserLevels::ReadAheadShippedAndUser();
        // The GL driver's libraries load on a worker while the video system starts (after the
        // workers above: a thread started while they load would wait for them).
        SdlWindow::BeginLoadingDriver();
        steps.Mark("engine");
        // The remembered window (unless --size is given), else the default size fitted to the screen.
        WindowPlacement::Request place;
        place.size = {opt.width, opt.height};
        place.sizeGiven = opt.sizeGiven;
        place.stored = WindowPlacement::Load(windowFile);
        place.displays = SdlWindow::UsableDisplays();
        steps.Mark("video");
        const WindowPlacement::Decision where = WindowPlacement::Decide(place);
        if (!where.note.empty()) Log::Info(Cat("Window: ", where.note));
        WindowSettings ws;
        ws.width = where.rect.width;
        ws.height = where.rect.height;
        if (!place.displays.empty()) ws.position = Vec2i{where.rect.x, where.rect.y};
        ws.fullscreen = opt.fullscreen || where.fullscreen;
        ws.vsync = opt.vsync;
        std::string why;
        window = SdlWindow::Open(ws, why);
        if (!window)
        {
            std::fprintf(stderr, "joinwright: %s (use --headless to run without a window)\n", why.c_str());
            return 1;
        }
        steps.Mark("window");
        SdlWindow* win = window.get();
        auto renderer = std::make_unique<GlRenderer>(
            GlSurface{[win] { win->Present(); }, [win](int i) { return win->SetSwapInterval(i); },
                      [win] { return win->DrawableSize(); }, [win] { return win->Events().TakeExposed(); },
                      win->CanPresentPart()
                          ? std::function<bool(int, int, int, int)>([win](int x, int y, int w, int h)
                                                                    { return win->PresentPart(x, y, w, h); })
                          : nullptr});
        if (!renderer->Ok())
        {
            std::fprintf(stderr, "joinwright: %s\n", renderer->Error().c_str());
            return 1;
        }
        gl = renderer.get();
        steps.Mark("renderer");
        gl->SetKeepFrames(!opt.screenshot.empty());         // the last frame is read back at the end
        if (!opt.screenshot.empty()) gl->SetWarmUpSteps(3); // frame N the same on every machine
        gl->SetPartialRedraws(!opt.redrawAll);
        // A software rasteriser (Mesa's llvmpipe) shades every sample on the CPU: without a GPU the
        // game keeps its frame rate with anti-aliasing off and a smaller shadow map, unless asked.
        if (gl->Software())
        {
            if (!opt.msaaGiven && opt.screenshot.empty())
            {
                engine.Screen().msaaSamples = 0;
                gl->SetMsaa(0);
            }
            gl->SetShadowMapSize(1024);
        }
        engine.SetRenderer(std::move(renderer));
        window->SetIcon(Assets::Path("Icons/joinwright-128.png"));
        window->Events().SetSimulatedSafeArea(opt.safeAreaInsets);
        // The built-in player and fixed-step runs go on behind other windows: frame N is the same
        // moment whoever has the focus (tests share displays).
        window->Events().SetHoldsStillInBackground(engine, !opt.autoplay && opt.screenshot.empty());
        window->Events().SetRefitCallback([&engine](int, int) { BroadcastScreenSize(engine); });
        window->SyncScreen(engine);
        engine.Screen().targetFrameRate = opt.vsync ? window->RefreshRate() : 60;
        Log::Info(
            Cat("Window ", engine.Screen().width, "x", engine.Screen().height, " on ", window->DriverName()));
        steps.Mark("icon");
    }

    Log::SetRunLogHeader(Cat("joinwright ", JW_VERSION, ", renderer ",
                             window ? Cat(engine.Renderer().Name(), " on ", window->DriverName())
                                    : std::string(engine.Renderer().Name()),
                             ", assets ", Assets::Root(), ", data ", dataDir));
    engine.SetDevice(std::make_unique<SystemDeviceInfo>());
    if (!opt.headless)
    {
        // Headless runs keep the silent recording backends: nobody listens, and they are faster.
        // The device opens in the background: start-up does not wait for the audio drivers.
        engine.SetAudio(std::make_unique<BackgroundMixerAudio>(Assets::Path("Sounds")));
    }

    steps.Mark("audio");
    RegisterGameContent();
    RegisterEditorScenes();
    GameLooks::RegisterPreviewScene();
    GameRunOptions session;
    session.autoplay = opt.autoplay;
    session.autoplayLevels = opt.autoplayLevels;
    session.logEventsPath = opt.logEvents;
    session.headless = opt.headless;
    session.firstLevel = opt.level;
    if (!BeginGameSession(session)) return 2;
    EditorRunOptions editorSession;
    editorSession.dataDir = dataDir;
    editorSession.autoplay = opt.autoplay;
    editorSession.headless = opt.headless;
    BeginEditorSession(editorSession);
    if (!opt.boardLevel.empty())
    {
        std::string why;
        if (!PlaySavedBoard(opt.boardLevel, why))
        {
            std::fprintf(stderr, "joinwright: --board-level: %s\n", why.c_str());
            return 2;
        }
    }
    if (!engine.Scenes().IsRegistered(opt.scene))
    {
        std::fprintf(stderr, "joinwright: unknown scene '%s'\n", opt.scene.c_str());
        return 2;
    }
    engine.Scenes().LoadAdditive(opt.scene);
    steps.Mark("game");

    FrameStats stats;
    // --frame-times: every frame's times, to find the slow ones and what they were doing.
    std::unique_ptr<FILE, int (*)(FILE*)> frameTimes(nullptr, &std::fclose);
    if (!opt.frameTimes.empty())
    {
        frameTimes.reset(std::fopen(opt.frameTimes.c_str(), "w"));
        if (!frameTimes)
        {
            std::fprintf(stderr, "joinwright: --frame-times: cannot write %s\n", opt.frameTimes.c_str());
            return 2;
        }
        std::fprintf(frameTimes.get(), "frame ms_since_start update_ms render_ms drawn pixels\n");
    }
    double redrawnPixels = 0; // summed over the frames
    long framesDrawn = 0;
    // Headless runs and screenshot runs step a fixed 1/60 s; a played window steps real time.
    const bool fixedStep = opt.headless || !opt.screenshot.empty();
    const float fixedDt = 1.0f / 60.0f;
    double firstFrame = -1;
    bool programRefused = false; // a program the driver refused: said once, and the run ends with 1
    Clock::time_point last = Clock::now(), deadline = last;
    for (long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame)
    {
        if (const int sig = QuitSignals::Requested())
        {
            Log::Info(Cat("Quitting on ", sig == SIGINT ? "SIGINT" : "SIGTERM", ": saving and leaving"));
            break;
        }
        if (opt.seconds >= 0 && SecondsSince(g_processStart) >= opt.seconds) break;
        if (window)
        {
            window->PumpEvents(engine);
            if (window->CloseRequested()) break;
        }
        Clock::time_point now = Clock::now();
        float dt =
            fixedStep ? fixedDt : float(std::min(0.1, std::chrono::duration<double>(now - last).count()));
        last = now;
        engine.Step(dt);
        if (firstFrame < 0)
        {
            firstFrame = SecondsSince(g_processStart);
            steps.Mark("first frame");
            // Game controllers (for their rumble) start after the first frame: looking for them
            // takes a few ms, and nothing vibrates before the game is shown. The setting carries over.
            if (window)
                if (auto haptics = CreateSdlHaptics())
                {
                    haptics->SetEnabled(engine.Haptics().IsEnabled());
                    engine.SetHaptics(std::move(haptics));
                }
        }
        if (opt.stats) stats.Add(engine.LastUpdateSeconds(), engine.LastRenderSeconds()); // keeps every frame
        if (opt.stats && gl) redrawnPixels += double(gl->LastStats().pixels);
        if (opt.stats && gl && !gl->LastStats().skipped) ++framesDrawn;
        if (frameTimes)
            std::fprintf(frameTimes.get(), "%ld %.2f %.3f %.3f %d %lld\n", frame,
                         SecondsSince(g_processStart) * 1e3, engine.LastUpdateSeconds() * 1e3,
                         engine.LastRenderSeconds() * 1e3, gl && !gl->LastStats().skipped ? 1 : 0,
                         gl ? (long long)gl->LastStats().pixels : 0LL);
        if (GameSessionFinished() || EditorSessionFinished()) break;
        if (gl && !programRefused && !gl->ProgramFailure().empty())
        {
            // Only a broken graphics driver gets here (the game's programs are its own). What the
            // program draws stays blank; the player is told, and may go on (an editor saves its work).
            programRefused = true;
            const std::string why =
                Cat("The graphics driver cannot build ", gl->ProgramFailure(),
                    "\n\nWhat it draws stays blank. Updating the graphics driver may help.");
            std::fprintf(stderr, "joinwright: %s\n", why.c_str());
            if (opt.frames < 0 && opt.seconds < 0 && !opt.autoplay && opt.screenshot.empty())
                window->ShowError("Joinwright cannot draw everything", why);
        }
        if (frame == 300) Texture2D::DropPrefetched(); // what start-up has not asked for by now
        if (window)
        {
            // Escape closes the topmost window or layer first; it quits from the bare screen only.
            if (engine.Input().GetKeyDown(Key::Escape) && !EditorOwnsEscape() && !GameOwnsEscape()) break;
            HandleRenderKeys(engine, *window);
            // F11 and Alt+Enter switch full screen; the layout follows the new size.
            const InputState& in = engine.Input();
            if (in.GetKeyDown(Key::F11) ||
                (in.GetKeyDown(Key::Return) && (in.GetKey(Key::LeftAlt) || in.GetKey(Key::RightAlt))))
                window->ToggleFullscreen(engine);
            const ScreenState& s = engine.Screen();
            double rest = 0;
            if (window->Events().Paused()) // minimised or in the background: the game holds still
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(window->Events().Minimised() ? 50 : 20));
            else if (!fixedStep && !opt.autoplay && (rest = RestAfterFrame(engine, now)) > 0)
            {
                // Nothing on screen changed and nothing is due before the next frame or longer:
                // sleep until then, or until the player does something (that event wakes it at once).
                // The built-in player's runs keep the frame rate: their frame counts measure time.
                window->WaitForEvent(rest);
                deadline = Clock::now();
            }
            else if (!fixedStep && (!s.vsync || !engine.Renderer().LastFrameDrawn()) && s.targetFrameRate > 0)
            {
                // Pace to the target rate. A late frame is made up by the next ones (they do not wait)
                // as long as the game is less than 0.1 s behind; further behind it starts afresh.
                deadline += std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(1.0 / s.targetFrameRate));
                const Clock::time_point after = Clock::now();
                if (deadline < after - std::chrono::milliseconds(100))
                    deadline = after;
                else if (deadline > after)
                    std::this_thread::sleep_until(deadline);
            }
        }
        else if (opt.frames < 0 && opt.seconds < 0 && !opt.autoplay && frame >= 600 &&
                 opt.scene != "PuzzleEditor")
            break; // headless without a frame count or a player: a short smoke run
    }
    int status = 0;
    if (!opt.screenshot.empty())
    {
        if (!window)
        {
            std::fprintf(stderr, "joinwright: --screenshot needs a window (run without --headless)\n");
            status = 1;
        }
        else if (!engine.Renderer().SaveScreenshot(opt.screenshot))
        {
            std::fprintf(stderr, "joinwright: cannot write the screenshot %s\n", opt.screenshot.c_str());
            status = 1;
        }
    }
    if (programRefused) status = 1;
    if (const std::string why = EditorSessionFailure(); !why.empty())
    {
        std::fprintf(stderr, "joinwright: the built-in designer stopped short: %s\n", why.c_str());
        status = 1;
    }
    EndGameSession();
    if (opt.stats)
    {
        stats.Print(stdout);
        std::printf("stats: first frame %.1f ms after start, renderer %s", firstFrame * 1e3,
                    engine.Renderer().Name());
        if (gl)
            std::printf(" (%s, %dx%d, msaa %d, %d draw calls, %d triangles)", window->DriverName().c_str(),
                        engine.Screen().width, engine.Screen().height, gl->MsaaSamples(),
                        gl->LastStats().drawCalls, gl->LastStats().triangles);
        std::printf("\n");
        if (gl && engine.Screen().width > 0 && engine.Screen().height > 0)
            std::printf(
                "stats: pixels redrawn %.1f %% of all frames' pixels\n",
                100.0 * redrawnPixels /
                    (std::max(1.0, double(stats.Frames())) * engine.Screen().width * engine.Screen().height));
        if (gl) std::printf("stats: frames drawn %ld of %zu\n", framesDrawn, stats.Frames());
        steps.Print(stdout);
    }
    engine.Preferences().Flush();
    if (auto* file = dynamic_cast<FilePreferences*>(&engine.Preferences())) file->WaitForWrites();
    // Free the GL objects while the context still exists.
    engine.Scenes().UnloadAll();
    engine.SetRenderer(std::make_unique<NullRenderer>());
    if (window) WindowPlacement::Save(windowFile, window->State()); // the next run opens it there
    window.reset();
    return status;
}
