/*
 * Picks for each frame between the window's own frame buffer and an offscreen one, then gets the
 * finished pixels to the window. A frame goes through Begin, the caller's passes into DrawFbo, and
 * then Finish, or Unused when nothing was drawn. Ensure rebuilds the offscreen buffers only when
 * the size or the sample count changes. Begin and Finish pass m_keptLast on from frame to frame,
 * which is how HoldsLastFrame knows whether a partial redraw has old pixels to build on.
 */
#include "engine/render/gl/GlFrameTarget.h"

#include "engine/core/Log.h"

#include <algorithm>

GlFrameTarget::GlFrameTarget()
{
    glGetIntegerv(GL_MAX_SAMPLES, &m_maxSamples);
}

GlFrameTarget::~GlFrameTarget()
{
    Free();
}

// Each handle goes back to 0, so a second call deletes nothing and the next Ensure has to build
// anew.
void GlFrameTarget::Free()
{
    if (m_msaaFbo) glDeleteFramebuffers(1, &m_msaaFbo);
    if (m_msaaColor) glDeleteRenderbuffers(1, &m_msaaColor);
    if (m_msaaDepth) glDeleteRenderbuffers(1, &m_msaaDepth);
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteTextures(1, &m_color);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    m_msaaFbo = m_msaaColor = m_msaaDepth = m_fbo = m_color = m_depth = 0;
    m_width = m_height = m_samples = 0;
}

// Rounds down to a power of two within the driver's limit: 6 asked with a limit of 16 gives 4, and
// 8 asked with a limit of 4 gives 4. With a limit of 1 the starting 2 is cut back to 1, which
// callers take as no multisampling because they test for more than 1.
int GlFrameTarget::ClampSamples(int s) const
{
    if (s <= 1) return 0;
    int v = 2;
    while (v * 2 <= s && v * 2 <= m_maxSamples)
        v *= 2;
    return std::min(v, std::max(m_maxSamples, 0));
}

bool GlFrameTarget::Begin(int w, int h, bool hasWindow, const std::function<Vec2i()>& drawableSize)
{
    // The last frame's way and size have to be read before Ensure or Free overwrites them; m_holds
    // is worked out from them below.
    const bool wasDirect = m_direct;
    const int oldW = m_width, oldH = m_height;
    m_madeNew = false;
    m_direct = CanDrawDirect(w, h, hasWindow, drawableSize);
    bool ok = true;
    if (!m_direct)
        ok = Ensure(w, h);
    else
    {
        if (m_fbo) Free(); // the window holds the frame
        m_width = w;
        m_height = h;
        m_samples = 0;
    }
    // A direct frame after an offscreen one of the same size fails on wasDirect: the old pixels
    // are in another buffer.
    m_holds = ok && m_keptLast && wasDirect == m_direct && oldW == w && oldH == h && !m_madeNew;
    // Stays false until Finish or Unused sets it, so a frame begun and dropped without either
    // leaves nothing to build on.
    m_keptLast = false;
    return ok;
}

bool GlFrameTarget::Ensure(int w, int h)
{
    int samples = ClampSamples(wantSamples);
    // Compares the clamped count, not wantSamples: a request for 6 that became 4 would otherwise
    // rebuild the buffers every frame.
    if (m_fbo && m_width == w && m_height == h && m_samples == samples) return true;
    Free();
    m_madeNew = true;
    m_width = w;
    m_height = h;
    m_samples = samples;
    glGenTextures(1, &m_color);
    glBindTexture(GL_TEXTURE_2D, m_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        Log::Error(Cat("Renderer: cannot make a ", w, "x", h, " frame buffer"));
        Free();
        return false;
    }
    // The single-sampled m_fbo is still needed beside these: it takes the resolve, and Read and
    // the copy to the window work from it.
    if (samples > 1)
    {
        glGenRenderbuffers(1, &m_msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &m_msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &m_msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_msaaDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            Log::Warning(Cat("Renderer: ", samples, "x multisampling is not available; drawing without it"));
            glDeleteFramebuffers(1, &m_msaaFbo);
            glDeleteRenderbuffers(1, &m_msaaColor);
            glDeleteRenderbuffers(1, &m_msaaDepth);
            m_msaaFbo = m_msaaColor = m_msaaDepth = 0;
            m_samples = 0;
            // With the request dropped, ClampSamples gives 0 and matches m_samples. Left as it
            // was, Ensure would see a mismatch and make all the buffers again each frame.
            wantSamples = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

bool GlFrameTarget::CanDrawDirect(int w, int h, bool hasWindow, const std::function<Vec2i()>& drawableSize)
{
    if (!hasWindow || keepFrames || ClampSamples(wantSamples) > 1) return false;
    const Vec2i ds = drawableSize ? drawableSize() : Vec2i(w, h);
    if (ds.x != w || ds.y != h) return false;
    // Asked once, then remembered. An error counts as 0 bits, which sends the frame offscreen,
    // where Ensure supplies a depth buffer of its own.
    if (m_windowDepthBits < 0)
    {
        GLint bits = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                              &bits);
        if (glGetError() != GL_NO_ERROR) bits = 0;
        m_windowDepthBits = bits;
    }
    return m_windowDepthBits >= 16;
}

void GlFrameTarget::Finish(const std::function<void()>& present, const std::function<Vec2i()>& drawableSize,
                           const std::function<bool(int, int, int, int)>& presentPart,
                           const std::vector<PixelArea>& areas)
{
    const int w = m_width, h = m_height;
    // A multisample resolve cannot scale, so both rectangles are the same. Outside `areas` m_fbo
    // keeps the pixels of earlier frames, so the areas must cover whatever changed.
    if (m_msaaFbo)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
        for (const PixelArea& a : areas)
            glBlitFramebuffer(a.x0, a.y0, a.x1, a.y1, a.x0, a.y0, a.x1, a.y1, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
    }
    // A full swap leaves the back buffer undefined, so a direct frame counts as kept only when the
    // partial presents below succeed.
    m_keptLast = !m_direct;
    if (m_direct && presentPart)
    {
        // The window's back buffer is never swapped: it keeps this frame for the next.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        bool shown = true;
        // The call stands to the left of && so that the remaining areas are still shown after one
        // has failed.
        for (const PixelArea& a : areas)
            shown = presentPart(a.x0, a.y0, a.Width(), a.Height()) && shown;
        m_keptLast = shown;
    }
    else if (present && m_direct)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        present();
    }
    else if (present)
    {
        // The whole frame is copied whatever `areas` says, as the back buffer may hold anything
        // after a swap. Filtering is linear only when the window's size differs.
        Vec2i ds = drawableSize ? drawableSize() : Vec2i(w, h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, ds.x, ds.y, GL_COLOR_BUFFER_BIT,
                          ds.x == w && ds.y == h ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        present();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlFrameTarget::Read(std::vector<uint8_t>& rgba, int& width, int& height) const
{
    // Begin frees m_fbo for a direct frame, so there is nothing to read after one; the outputs are
    // then left untouched.
    if (!m_fbo) return false;
    width = m_width;
    height = m_height;
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The window is opaque: store the picture opaque too.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}
