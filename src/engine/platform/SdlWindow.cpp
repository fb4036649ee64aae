#include "engine/platform/SdlWindow.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/GlxPartialPresent.h"

#include <SDL.h>
#include <epoxy/gl.h>

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& ws, std::string& error)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = Cat("cannot start the video system: ", SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer multisamples offscreen; without multisampling it draws straight into the window,
    // which therefore has a depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (ws.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (ws.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (ws.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->m_window = SDL_CreateWindow(ws.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ws.width,
                                   ws.height, flags);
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
    if (epoxy_gl_version() < 33)
    {
        error = Cat("the OpenGL driver offers version ", epoxy_gl_version() / 10, ".",
                    epoxy_gl_version() % 10, "; the game needs 3.3");
        return nullptr;
    }
    w->SetSwapInterval(ws.vsync ? 1 : 0);
    return w;
}

SdlWindow::~SdlWindow()
{
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::PumpEvents(Engine& engine)
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        m_events.Handle(e, engine);
}

void SdlWindow::Present()
{
    SDL_GL_SwapWindow(m_window);
}

bool SdlWindow::CanPresentPart()
{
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
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "unknown";
}

void SdlWindow::SyncScreen(Engine& engine)
{
    Vec2i s = DrawableSize();
    m_events.Resize(engine, s.x, s.y);
    m_events.ApplySafeArea(engine.Screen());
    engine.Screen().fullscreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}
