#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (functions through libepoxy).
// Its events go through PlatformEvents (engine/platform/PlatformEvents.h), once per frame before
// Engine::Step.
#include "engine/math/Math.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/WindowPlacement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Engine;
struct SDL_Window;

struct WindowSettings
{
    std::string title = "Joinwright";
    int width = 540, height = 960;
    std::optional<Vec2i> position; ///< top-left corner in desktop units; nothing: centred
    bool fullscreen = false;
    bool resizable = true;
    bool hidden = false; ///< no window on screen (offscreen rendering, tests)
    bool vsync = false;
};

class SdlWindow
{
public:
    /// Starts SDL's event system. Call it before the game starts any thread: where no session bus
    /// is known, it forks a helper to look for one, and a thread that allocates during that fork can
    /// leave the child stuck on the allocator's lock (seen under the address sanitizer), and the game
    /// waiting for the child for ever.
    static void StartEvents();
    /// Starts loading the GL driver on a worker, to overlap the video system's start on this thread
    /// (UsableDisplays or Open). Best called before other threads are started: while the driver
    /// loads, a new thread waits for it.
    static void BeginLoadingDriver();
    /// Opens the window and makes its GL context current; nullptr with `error` set on failure.
    static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Handles every pending event.
    void PumpEvents(Engine& engine);
    /// Sleeps until an event arrives or `seconds` have passed (the event stays queued for
    /// PumpEvents). True when an event is waiting.
    bool WaitForEvent(double seconds);
    PlatformEvents& Events() { return m_events; }
    bool CloseRequested() const { return m_events.CloseRequested(); }

    void Present();
    /// Can a part of the back buffer be shown without swapping (X11 with GLX_MESA_copy_sub_buffer)?
    bool CanPresentPart();
    /// Shows [x, x + w) x [y, y + h) (pixels, bottom-left origin) of the back buffer, which keeps
    /// its contents; false when the window cannot.
    bool PresentPart(int x, int y, int w, int h);
    /// 1 waits for the display's refresh, 0 does not; false when the driver refuses.
    bool SetSwapInterval(int interval);
    Vec2i DrawableSize() const;
    /// The display's refresh rate in Hz (60 when unknown).
    int RefreshRate() const;
    void SetFullscreen(bool on);
    /// Desktop full screen on or off (F11, Alt+Enter); the layout follows through SyncScreen.
    void ToggleFullscreen(Engine& engine);
    bool IsFullscreen() const;
    /// The window's icon from a PNG; a missing or unreadable file is a warning naming it.
    void SetIcon(const std::string& pngPath);
    /// Where the window is (its last windowed place and size, and whether it is in full screen now).
    RememberedWindow State() const;
    /// The usable bounds of every display (the first is the primary one); starts the video system
    /// when needed, empty when there is none.
    static std::vector<WindowRect> UsableDisplays();
    /// The GL driver's name ("llvmpipe (LLVM ...)").
    std::string DriverName() const;
    /// Shows the system's error box over the window until the player closes it.
    void ShowError(const std::string& title, const std::string& text);
    /// Copies the window's drawable size into the engine's screen facts (and refits).
    void SyncScreen(Engine& engine);

private:
    SdlWindow() = default;
    /// Notes the windowed place and size (not while in full screen, maximised or minimised).
    void NoteWindowedRect();
    SDL_Window* m_window = nullptr;
    WindowRect m_windowed;
    void* m_context = nullptr;
    int m_canPresentPart = -1; // -1 not asked yet
    PlatformEvents m_events;
};
