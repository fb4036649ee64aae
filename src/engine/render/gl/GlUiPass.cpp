#include "engine/render/gl/GlUiPass.h"

#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>

GlUiPass::GlUiPass(GlPrograms& programs, GlState& state, GlResourceCache& cache)
    : m_programs(programs), m_state(state), m_cache(cache)
{
    m_stream.Create();
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), GlOffset(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), GlOffset(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), GlOffset(offsetof(UiVertex, color)));
    glBindVertexArray(0);
}

GlUiPass::~GlUiPass()
{
    m_stream.Destroy();
}

void GlUiPass::Render(const UiDrawData* data, const UiCover& cover, int w, int h,
                      const std::vector<PixelArea>& areas, bool warmUp, GlRendererStats& stats)
{
    if (!data || data->batches.empty()) return;
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    m_state.SetBlend(Blend::Alpha);
    for (int k : {kUi, kUiPlain, kUiCoverage})
    {
        m_state.Use(m_programs[k]);
        glUniform2f(m_programs[k].screenSize, float(w), float(h));
    }
    // Under a cover the textures of what it hides go up now, one a frame, not all in the frame the
    // cover lifts.
    if (cover.found && warmUp)
        for (size_t k = 0; k < cover.batch; ++k)
            if (data->batches[k].texture)
            {
                const int before = stats.textureUploads;
                m_cache.UseTexture(data->batches[k].texture);
                if (stats.textureUploads > before) break;
            }
    // Each buffer update costs the software rasteriser a copy and a check: one for all batches.
    m_vertices.clear();
    m_indices.clear();
    m_ranges.clear();
    for (size_t k = cover.found ? cover.batch : 0; k < data->batches.size(); ++k)
    {
        const UiBatch& b = data->batches[k];
        if (b.vertices.empty() || b.indices.empty()) continue;
        // Indices past the batch's vertices would read outside its range: drop those triangles.
        const uint32_t nv = uint32_t(b.vertices.size());
        const size_t first = m_indices.size();
        const size_t from = cover.found && k == cover.batch ? cover.firstIndex : 0;
        const size_t end = b.indices.size() - (b.indices.size() - from) % 3;
        const bool bad = std::any_of(b.indices.begin() + long(from), b.indices.end(),
                                     [nv](uint32_t i) { return i >= nv; });
        if (!bad)
            m_indices.insert(m_indices.end(), b.indices.begin() + long(from), b.indices.begin() + long(end));
        else
            for (size_t t = from; t + 2 < b.indices.size(); t += 3)
                if (b.indices[t] < nv && b.indices[t + 1] < nv && b.indices[t + 2] < nv)
                    m_indices.insert(m_indices.end(), {b.indices[t], b.indices[t + 1], b.indices[t + 2]});
        if (m_indices.size() == first) continue;
        PixelArea box{0, 0, 0, 0};
        if (!b.vertices.empty())
        {
            Vec2 lo = b.vertices[0].position, hi = lo;
            for (const UiVertex& v : b.vertices)
            {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            box = {int(std::floor(lo.x)) - 1, int(std::floor(lo.y)) - 1, int(std::ceil(hi.x)) + 1,
                   int(std::ceil(hi.y)) + 1};
        }
        m_ranges.push_back({k, first, m_indices.size() - first, GLint(m_vertices.size()), box});
        m_vertices.insert(m_vertices.end(), b.vertices.begin(), b.vertices.end());
    }
    if (m_ranges.empty()) return;
    m_stream.Upload(m_vertices.data(), m_vertices.size() * sizeof(UiVertex), m_indices.data(),
                    m_indices.size() * sizeof(uint32_t));
    glEnable(GL_SCISSOR_TEST);
    for (const PixelArea& area : areas)
        for (const Range& r : m_ranges)
        {
            const UiBatch& b = data->batches[r.batch];
            PixelArea clip = area.Intersect(r.box); // nothing of the batch outside its box
            if (b.hasClip)
                clip =
                    clip.Intersect({int(std::floor(b.clip.x)), int(std::floor(b.clip.y)),
                                    int(std::floor(b.clip.x)) + std::max(0, int(std::ceil(b.clip.width))),
                                    int(std::floor(b.clip.y)) + std::max(0, int(std::ceil(b.clip.height)))});
            if (clip.Empty()) continue;
            m_state.Use(m_programs[!b.texture ? kUiPlain : (b.alphaIsCoverage ? kUiCoverage : kUi)]);
            if (b.texture)
            {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, m_cache.UseTexture(b.texture));
                glActiveTexture(GL_TEXTURE0);
            }
            glScissor(clip.x0, clip.y0, clip.Width(), clip.Height());
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT,
                                     GlOffset(r.first * sizeof(uint32_t)), r.baseVertex);
            ++stats.drawCalls;
            stats.triangles += int(r.count / 3);
        }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}
