#pragma once
// Showing a part of a window's back buffer without swapping (GLX_MESA_copy_sub_buffer, offered by
// Mesa's drivers on X11, the software rasteriser among them). The back buffer is then never
// swapped and keeps every frame, so a frame that changed in places redraws just those. Kept apart
// from the window code: the X11 headers define names that clash with ours.
struct SDL_Window;

/// True when `window`'s current GL context is a GLX one whose display offers the extension.
bool GlxCanPresentPart(SDL_Window* window);
/// Copies [x, x + w) x [y, y + h) (pixels, bottom-left origin) of the current back buffer to the
/// window. Only after GlxCanPresentPart said yes.
void GlxPresentPart(int x, int y, int w, int h);
