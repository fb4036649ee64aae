#pragma once
// The OpenGL driver's libraries take a good part of the time before the first frame to load: with
// Mesa a driver file of tens of megabytes and, for its software rasteriser, a compiler library,
// most of it symbol relocation. A worker loads them while the main thread starts the video
// system, so opening the window finds them loaded. Nothing is used from them here: the window's
// own loading (SDL, the GL vendor library) finds the same files already in the process.
namespace GlDriverPreload
{
/// Starts loading on a worker (once: a second call while one runs does nothing).
void Start();
/// Waits until the worker has ended (at once when none runs).
void Wait();
} // namespace GlDriverPreload
