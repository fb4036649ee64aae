#pragma once
// Where a frame is drawn: straight into the window when it can be (no multisampling, the window's
// size, a depth buffer, nobody reading the frame back), else an offscreen frame of the screen's
// size (multisampled when asked) that is resolved and copied to the window. Needs a current GL
// context for its whole life.
#include "engine/math/Math.h"
#include "engine/render/gl/FrameDamage.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <vector>

class GlFrameTarget
{
public:
    GlFrameTarget();
    ~GlFrameTarget();
    GlFrameTarget(const GlFrameTarget&) = delete;
    GlFrameTarget& operator=(const GlFrameTarget&) = delete;

    /// Chooses and readies the target of a `w` x `h` frame; false when none can be made.
    /// `present` and `drawableSize` describe the window (both empty without one).
    bool Begin(int w, int h, bool hasWindow, const std::function<Vec2i()>& drawableSize);
    /// The frame buffer the frame's passes draw into.
    GLuint DrawFbo() const { return m_direct ? 0 : (m_msaaFbo ? m_msaaFbo : m_fbo); }
    /// Resolves the frame's `areas` and copies the frame into the window (when there is one, it is
    /// then presented). Drawn straight into the window, `presentPart` (when given) shows only the
    /// areas and keeps the window's frame for the next, instead of `present`.
    void Finish(const std::function<void()>& present, const std::function<Vec2i()>& drawableSize,
                const std::function<bool(int x, int y, int w, int h)>& presentPart,
                const std::vector<PixelArea>& areas);
    /// Does the frame buffer still hold the last frame finished (so a frame may redraw only a part
    /// of it)? False after the buffers were made anew or the way of presenting changed.
    bool HoldsLastFrame() const { return m_holds; }
    bool Direct() const { return m_direct; }
    /// The frame begun is not drawn after all: the frame buffer keeps what it held.
    void Unused() { m_keptLast = m_holds; }
    /// Reads the last offscreen frame (RGBA, rows bottom to top, made opaque).
    bool Read(std::vector<uint8_t>& rgba, int& width, int& height) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Samples() const { return m_samples; }
    /// 0 or 1: off; 2, 4, 8 ...: samples (clamped to what the driver offers).
    int wantSamples = 4;
    bool keepFrames = false;

private:
    int ClampSamples(int s) const;
    bool Ensure(int w, int h);
    bool CanDrawDirect(int w, int h, bool hasWindow, const std::function<Vec2i()>& drawableSize);
    void Free();

    int m_width = 0, m_height = 0, m_samples = 0;
    GLuint m_msaaFbo = 0, m_msaaColor = 0, m_msaaDepth = 0;
    GLuint m_fbo = 0, m_color = 0, m_depth = 0;
    int m_maxSamples = 1;
    int m_windowDepthBits = -1; // of the window's own frame buffer; -1 not asked yet
    bool m_direct = false;      // this frame is drawn straight into the window
    bool m_holds = false;       // the frame buffer holds the last frame finished
    bool m_keptLast = false;    // the last frame kept its frame buffer (offscreen, or a partial present)
    bool m_madeNew = false;     // this frame's buffers were made anew
};
