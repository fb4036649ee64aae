/*
 * Keeps an offscreen picture of the scene and a grid recording which of its cells are up to date,
 * so that areas of a frame can be filled from it. A caller readies the picture with Ensure, asks
 * cells.Missing what has still to be drawn, draws that into Fbo, reports it through cells.Keep and
 * has DrawInto put the areas into the frame. The grid cannot check any of this: Keep has to follow
 * the drawing, and Forget has to follow a change of the scene.
 */
#include "engine/render/gl/GlKeptScene.h"

#include "engine/core/Log.h"

#include <cstddef>

#include <algorithm>

void KeptCells::Reset(int width, int height)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    // Rounded up so that a cut cell at the edge counts: a width of 100 gives 115 / 16 = 7 columns,
    // the last covering 96 to 100.
    m_cols = (m_width + kCell - 1) / kCell;
    m_rows = (m_height + kCell - 1) / kCell;
    m_kept.assign(size_t(m_cols) * size_t(m_rows), 0);
    m_count = 0;
}

void KeptCells::Forget()
{
    if (m_count == 0) return;
    std::fill(m_kept.begin(), m_kept.end(), uint8_t(0));
    m_count = 0;
}

PixelArea KeptCells::CellBox(int cx, int cy) const
{
    return {cx * kCell, cy * kCell, std::min((cx + 1) * kCell, m_width),
            std::min((cy + 1) * kCell, m_height)};
}

// For each area, finds the box around its cells that are not kept. Kept cells lying between
// missing ones fall inside that box and are drawn again, which costs time but keeps the list
// short.
std::vector<PixelArea> KeptCells::Missing(const std::vector<PixelArea>& areas) const
{
    std::vector<PixelArea> out;
    for (const PixelArea& area : areas)
    {
        const PixelArea a = area.Intersect({0, 0, m_width, m_height});
        if (a.Empty()) continue;
        const int cx0 = a.x0 / kCell, cy0 = a.y0 / kCell;
        // Boxes end just before x1 and y1, hence the - 1: an area from 10 to 40 touches cells 0 to
        // 2, and one ending at 32 stops at cell 1.
        const int cx1 = (a.x1 - 1) / kCell, cy1 = (a.y1 - 1) / kCell;
        int lx = m_cols, ly = m_rows, hx = -1, hy = -1;
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                if (!m_kept[size_t(cy) * size_t(m_cols) + size_t(cx)])
                {
                    lx = std::min(lx, cx);
                    ly = std::min(ly, cy);
                    hx = std::max(hx, cx);
                    hy = std::max(hy, cy);
                }
        // hx is still -1 when every cell of the area is kept already.
        if (hx < 0) continue;
        const PixelArea lo = CellBox(lx, ly), hi = CellBox(hx, hy);
        AddApart(out, {lo.x0, lo.y0, hi.x1, hi.y1});
    }
    return out;
}

void KeptCells::Keep(const std::vector<PixelArea>& boxes)
{
    for (const PixelArea& box : boxes)
    {
        const PixelArea b = box.Intersect({0, 0, m_width, m_height});
        if (b.Empty()) continue;
        for (int cy = b.y0 / kCell; cy <= (b.y1 - 1) / kCell; ++cy)
            for (int cx = b.x0 / kCell; cx <= (b.x1 - 1) / kCell; ++cx)
            {
                uint8_t& k = m_kept[size_t(cy) * size_t(m_cols) + size_t(cx)];
                // A cell half drawn must not count as kept, or stale pixels would be copied later:
                // a box from 0 to 40 keeps columns 0 and 1 but not 2, which runs to 48. Edge cells
                // are compared as cut by the frame, so a box reaching the edge does hold them.
                // Testing k first keeps m_count right when boxes overlap.
                if (!k && b.Intersect(CellBox(cx, cy)) == CellBox(cx, cy))
                {
                    k = 1;
                    ++m_count;
                }
            }
    }
}

GlKeptScene::~GlKeptScene()
{
    Free();
}

void GlKeptScene::Free()
{
    if (m_stream.vao) m_stream.Destroy();
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteTextures(1, &m_color);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    m_fbo = m_color = m_depth = 0;
    m_width = m_height = 0;
}

// A failure is final for this object: m_failed is not cleared for another size, so the warning
// appears once and the buffers are not tried again each frame.
bool GlKeptScene::Ensure(int width, int height)
{
    if (m_fbo && width == m_width && height == m_height) return true;
    if (m_failed) return false; // said once; the frames draw the scene themselves
    Free();
    // The new texture starts with undefined contents, so no mark from the old picture may survive.
    cells.Reset(width, height);
    glGenTextures(1, &m_color);
    glBindTexture(GL_TEXTURE_2D, m_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter wants mipmaps, and without them the texture would be
    // incomplete. Nearest also returns the texels unmixed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        Log::Warning(Cat("Renderer: cannot keep a ", width, "x", height,
                         " picture of the scene; frames that change only the UI draw the scene again"));
        Free();
        m_failed = true;
        return false;
    }
    // Set only on success, so that the early return above matches a complete frame buffer.
    m_width = width;
    m_height = height;
    return true;
}

// Fills `areas` of the frame buffer bound by the caller, which must be of the picture's size.
// Scissor, depth test and culling are switched off directly and stay off, so later draws that need
// them must turn them on again.
void GlKeptScene::DrawInto(const std::vector<PixelArea>& areas, GlPrograms& programs, GlState& state)
{
    // A quad of the picture's texels a pixel each, unblended: the same bytes as a copy, drawn
    // with the frame's own draws (a blit flushes the rasteriser and costs more than the scene).
    m_vertices.clear();
    m_indices.clear();
    const Vec2 size{float(m_width), float(m_height)};
    const Rgba white{1, 1, 1, 1};
    for (const PixelArea& a : areas)
    {
        const auto first = uint32_t(m_vertices.size());
        // Dividing by the size puts each pixel centre on its texel's centre: at a width of 100,
        // pixel 0 samples at 0.005, the middle of texel 0.
        for (const Vec2 p : {Vec2(float(a.x0), float(a.y0)), Vec2(float(a.x0), float(a.y1)),
                             Vec2(float(a.x1), float(a.y1)), Vec2(float(a.x1), float(a.y0))})
            m_vertices.push_back({p, p / size, white});
        m_indices.insert(m_indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    if (m_indices.empty()) return;
    // The attribute layout is recorded in the vertex array, so it is set up only when that is
    // created.
    if (!m_stream.vao)
    {
        m_stream.Create();
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              GlOffset(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), GlOffset(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              GlOffset(offsetof(UiVertex, color)));
    }
    m_stream.Upload(m_vertices.data(), m_vertices.size() * sizeof(UiVertex), m_indices.data(),
                    m_indices.size() * sizeof(uint32_t));
    glViewport(0, 0, m_width, m_height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    state.SetBlend(Blend::Opaque);
    GlProgram& p = programs[kUi];
    // Has to come before TellFade and glUniform2f, which write to the program in use.
    state.Use(p);
    p.TellFade(0, 0, 0, 1); // the picture holds the fades it was drawn under
    glUniform2f(p.screenSize, size.x, size.y);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_color);
    // A sampler object left on unit 1 would override the texture's own nearest filter.
    glBindSampler(1, 0);
    glActiveTexture(GL_TEXTURE0);
    glDrawElements(GL_TRIANGLES, GLsizei(m_indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}
