/*
 * Opens an SDL window with a current OpenGL 3.3 core context, feeds its events to PlatformEvents
 * and keeps the engine's screen facts in step with the drawable. Open either returns a complete
 * window or fills an error text, and the destructor also clears up one that failed half-way. The
 * last windowed rectangle is refreshed after move and size events and before entering full screen,
 * so that leaving full screen and State can use it. StartEvents and BeginLoadingDriver are
 * optional steps that come before Open.
 */
#include "engine/platform/SdlWindow.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/GlDriverPreload.h"
#include "engine/platform/GlxPartialPresent.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>

void SdlWindow::StartEvents()
{
    // SDL counts the starts of each subsystem, so the check keeps a repeated call from adding
    // another one.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_InitSubSystem(SDL_INIT_EVENTS);
}

void SdlWindow::BeginLoadingDriver()
{
    // The event system loads its own library (D-Bus) as it starts: done first, the video
    // system's start after it loads nothing, so it never waits for the worker's loading.
    StartEvents();
    GlDriverPreload::Start();
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& ws, std::string& error)
{
    // The video system may already be running because UsableDisplays started it. Starting it only
    // when needed keeps one start to match the single SDL_QuitSubSystem in the destructor.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = Cat("cannot start the video system: ", SDL_GetError());
        return nullptr;
    }
    // SDL reads the GL attributes while it creates the window and the context, so they must all be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer multisamples offscreen; without multisampling it draws straight into the window,
    // which therefore has a depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");

    // With high DPI allowed, the drawable can have more pixels than the window has units. Screen
    // facts therefore come from DrawableSize, while the remembered rectangle stays in window
    // units.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (ws.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (ws.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (ws.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // From here on an early return destroys w, whose destructor copes with a null window or
    // context. Each error text is built before that return, while SDL_GetError still holds the
    // cause.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    const int x = ws.position ? ws.position->x : int(SDL_WINDOWPOS_CENTERED);
    const int y = ws.position ? ws.position->y : int(SDL_WINDOWPOS_CENTERED);
    GlDriverPreload::Wait(); // the window loads the driver: what the worker started is done first
    w->m_window = SDL_CreateWindow(ws.title.c_str(), x, y, ws.width, ws.height, flags);
    if (!w->m_window)
    {
        error = Cat("cannot open a ", ws.width, "x", ws.height, " window: ", SDL_GetError());
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context)
    {
        error = Cat("cannot make an OpenGL 3.3 core context: ", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->m_window, w->m_context);
    // epoxy gives the version as major times ten plus minor: 3.3 is 33, and a driver reporting 21
    // is named as 2.1 in the message.
    if (epoxy_gl_version() < 33)
    {
        error = Cat("the OpenGL driver offers version ", epoxy_gl_version() / 10, ".",
                    epoxy_gl_version() % 10, "; the game needs 3.3");
        return nullptr;
    }
    // The result is ignored: a driver that refuses the interval does not stop the window from
    // opening.
    w->SetSwapInterval(ws.vsync ? 1 : 0);
    // The requested rectangle is only a starting value. NoteWindowedRect replaces it with the real
    // one, unless the window opened in full screen, maximised or minimised.
    w->m_windowed = {ws.position ? ws.position->x : 0, ws.position ? ws.position->y : 0, ws.width, ws.height};
    w->NoteWindowedRect();
    return w;
}

std::vector<WindowRect> SdlWindow::UsableDisplays()
{
    std::vector<WindowRect> out;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
    {
        SDL_Rect r;
        // Displays whose bounds cannot be read, or are empty, are left out, so callers can rely on
        // positive sizes.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

void SdlWindow::NoteWindowedRect()
{
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    // In these states the position and size are not the ones to return to, so the last windowed
    // rectangle is kept.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    WindowRect r;
    SDL_GetWindowPosition(m_window, &r.x, &r.y);
    SDL_GetWindowSize(m_window, &r.width, &r.height);
    if (r.width > 0 && r.height > 0) m_windowed = r;
}

bool SdlWindow::IsFullscreen() const
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test catches
    // both kinds of full screen.
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::ToggleFullscreen(Engine& engine)
{
    const bool on = !IsFullscreen();
    // This must come before SetFullscreen: once the full screen flag is set, NoteWindowedRect
    // returns without noting anything.
    if (on) NoteWindowedRect();
    SetFullscreen(on);
    if (!on && m_windowed.width > 0)
    {
        // Back where the window was (not every window manager puts it back by itself).
        SDL_SetWindowSize(m_window, m_windowed.width, m_windowed.height);
        SDL_SetWindowPosition(m_window, m_windowed.x, m_windowed.y);
    }
    SyncScreen(engine); // the size-changed event that follows lays out again if this was early
    Log::Info(on ? std::string("Full screen on")
                 : Cat("Full screen off: ", m_windowed.width, "x", m_windowed.height, " window"));
}

RememberedWindow SdlWindow::State() const
{
    return {m_windowed, IsFullscreen()};
}

void SdlWindow::SetIcon(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
    {
        Log::Warning(Cat("The window has no icon: ", path, " is missing"));
        return;
    }
    auto picture = Texture2D::Load(path); // rows bottom to top; a window icon wants them top down
    if (!picture) return;
    const int w = picture->Width(), h = picture->Height();
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    // Copies whole rows in reverse order, four bytes a pixel: with h = 3, target row 0 comes from
    // source row 2 and target row 2 from source row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(picture->Data().begin() + ptrdiff_t(size_t(h - 1 - y) * size_t(w) * 4), size_t(w) * 4,
                    rows.begin() + ptrdiff_t(size_t(y) * size_t(w) * 4));
    // The surface borrows the pixels of `rows` instead of copying them, so `rows` must outlive it.
    // SDL_SetWindowIcon makes its own copy, which is why the surface can be freed straight after.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon)
    {
        Log::Warning(Cat("The window has no icon: ", path, ": ", SDL_GetError()));
        return;
    }
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
}

SdlWindow::~SdlWindow()
{
    // The context goes before the window it was made for, and the video system stops last.
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::PumpEvents(Engine& engine)
{
    SDL_Event e;
    bool windowChanged = false;
    while (SDL_PollEvent(&e))
    {
        m_events.Handle(e, engine);
        windowChanged =
            windowChanged || (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_MOVED ||
                                                            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED));
    }
    // Noted once after the queue is empty, so a drag that queued many move events costs a single
    // query.
    if (windowChanged) NoteWindowedRect();
}

bool SdlWindow::WaitForEvent(double seconds)
{
    // Waits are held to 0-10 seconds and cut to whole milliseconds: 0.25 gives 250, while 0.0005
    // gives 0 and only polls. A null event pointer leaves the event in the queue.
    const int ms = int(std::clamp(seconds, 0.0, 10.0) * 1000.0);
    return ms > 0 ? SDL_WaitEventTimeout(nullptr, ms) == 1 : SDL_PollEvent(nullptr) == 1;
}

void SdlWindow::Present()
{
    SDL_GL_SwapWindow(m_window);
}

bool SdlWindow::CanPresentPart()
{
    // The answer is looked up on the first call and kept as 0 or 1 for the window's lifetime.
    if (m_canPresentPart < 0) m_canPresentPart = GlxCanPresentPart(m_window) ? 1 : 0;
    return m_canPresentPart == 1;
}

bool SdlWindow::PresentPart(int x, int y, int w, int h)
{
    if (!CanPresentPart()) return false;
    GlxPresentPart(x, y, w, h);
    return true;
}

bool SdlWindow::SetSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

Vec2i SdlWindow::DrawableSize() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {w, h};
}

int SdlWindow::RefreshRate() const
{
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_window);
    // SDL reports a refresh rate of 0 when it does not know it, so that case falls back to 60 just
    // as a failed query does.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void SdlWindow::SetFullscreen(bool on)
{
    SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

std::string SdlWindow::DriverName() const
{
    // glGetString needs a current context and gives null without one, hence the fallback name.
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "unknown";
}

void SdlWindow::ShowError(const std::string& title, const std::string& text)
{
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), m_window) != 0)
        Log::Warning(Cat("Window: cannot show the error box '", title, "': ", SDL_GetError()));
}

void SdlWindow::SyncScreen(Engine& engine)
{
    Vec2i s = DrawableSize();
    m_events.Resize(engine, s.x, s.y);
    // Applied apart from Resize, so that changed insets take effect even when the size is the
    // same.
    m_events.ApplySafeArea(engine.Screen());
    engine.Screen().fullscreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}
