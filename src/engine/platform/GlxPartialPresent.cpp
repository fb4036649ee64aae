/*
 * Tells whether a window is an X11 one drawn through GLX with sub-buffer copies on offer, and
 * makes such copies. Where SDL is built without X11, the answer is no and the copy does nothing.
 */
#include "engine/platform/GlxPartialPresent.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <epoxy/glx.h>

bool GlxCanPresentPart(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL reads this version to know the struct's layout, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0 ||
        SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", SDL_FALSE))
        return false;
    Display* display = info.info.x11.display;
    if (!display || !epoxy_has_glx(display) || !glXGetCurrentContext()) return false;
    return epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
}

void GlxPresentPart(int x, int y, int w, int h)
{
    glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, w, h);
}
#else
bool GlxCanPresentPart(SDL_Window*)
{
    return false;
}
void GlxPresentPart(int, int, int, int) {}
#endif
