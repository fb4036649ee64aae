#include "engine/render/gl/GlUiPass.h"

#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/TexelScale.h"

#include <algorithm>
#include <cmath>
#include <functional>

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
                      const std::vector<PixelArea>& areas, const std::function<bool()>& mayWarmUp,
                      GlRendererStats& stats, const UiOccluder* occluder,
                      const std::vector<PixelArea>* beneath, const FrameFade* fades)
{
    if (cover.found || !beneath) occluder = nullptr;
    m_fades = cover.found || !fades || fades->Quads().empty() ? nullptr : fades;
    if (!data || data->batches.empty()) return;
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    m_state.SetBlend(Blend::Alpha);
    m_width = w;
    m_height = h;
    // Under a cover the textures of what it hides go up now, one a frame, not all in the frame the
    // cover lifts.
    const bool warmUp = cover.found && mayWarmUp;
    if (warmUp && mayWarmUp())
        for (size_t k = 0; k < cover.batch; ++k)
            if (data->batches[k].texture)
            {
                const int before = stats.textureUploads;
                m_cache.UseTexture(data->batches[k].texture);
                if (stats.textureUploads > before) break;
            }
    // A cover of one opaque colour with nothing over it is cleared instead of drawn, so the very
    // first frame waits for no program to be compiled (the warm-up draws it at one pixel).
    const bool clearCover = cover.found && PlainOnTop(*data, cover);
    // Each buffer update costs the software rasteriser a copy and a check: one for all batches.
    m_vertices.clear();
    m_indices.clear();
    m_ranges.clear();
    // Under the cover what it hides is drawn too, clipped to one pixel the cover then paints
    // over: the driver compiles each program for the states the batches are drawn with.
    for (size_t k = warmUp ? 0 : cover.batch; k < data->batches.size(); ++k)
    {
        const UiBatch& b = data->batches[k];
        if (b.vertices.empty() || b.indices.empty()) continue;
        if (cover.found && k < cover.batch)
            AddRange(b, k, 0, b.indices.size(), true);
        else if (cover.found && k == cover.batch)
        {
            if (warmUp && cover.firstIndex > 0) AddRange(b, k, 0, cover.firstIndex, true);
            AddRange(b, k, cover.firstIndex, b.indices.size(), false);
        }
        else if (occluder && k < occluder->batch)
            AddRange(b, k, 0, b.indices.size(), false, true);
        else if (occluder && k == occluder->batch)
        {
            AddRange(b, k, 0, occluder->firstIndex, false, true);
            AddOccluder(b, k, *occluder);
            AddRange(b, k, occluder->firstIndex + 6, b.indices.size(), false);
        }
        else
            AddRange(b, k, 0, b.indices.size(), false);
    }
    if (m_ranges.empty()) return;
    // An occluder written unblended is a state of its own for the driver to compile, textured
    // (with either sampler) and plain: both are warmed up with the first batches that can stand in.
    if (warmUp)
    {
        const size_t count = m_ranges.size();
        for (int plain = 0; plain < 2; ++plain)
            for (size_t i = 0; i < count && !(plain ? m_plainWarmed : m_opaqueWarmed); ++i)
            {
                const UiBatch& b = data->batches[m_ranges[i].batch];
                if (!plain && (!b.texture || b.alphaIsCoverage)) continue;
                Range stand = m_ranges[i];
                stand.hidden = stand.opaque = true;
                stand.plain = plain == 1;
                m_ranges.push_back(stand);
                break;
            }
    }
    m_stream.Upload(m_vertices.data(), m_vertices.size() * sizeof(UiVertex), m_indices.data(),
                    m_indices.size() * sizeof(uint32_t));
    glEnable(GL_SCISSOR_TEST);
    const PixelArea warmPixel{0, 0, 1, 1};
    // One draw a step, while the frame has time for them; a texture not up yet waits its turn.
    // A hidden batch is drawn both with and without its top-level sampler (a step each): the
    // driver compiles its program for each, and either may be drawn once the cover lifts.
    bool warmed = false;
    for (const Range& r : m_ranges)
        if ((r.hidden && (r.plain || m_cache.HasTexture(data->batches[r.batch].texture))) ||
            (!r.hidden && clearCover && warmUp))
        {
            if (!mayWarmUp()) break;
            Draw(*data, r, warmPixel, stats);
            warmed = true;
            if (r.hidden && !r.plain && m_cache.TopLevelSampler(data->batches[r.batch].texture))
            {
                if (!mayWarmUp()) break;
                Range other = r;
                other.topLevel = !r.topLevel;
                Draw(*data, other, warmPixel, stats);
            }
            if (r.hidden && r.opaque) (r.plain ? m_plainWarmed : m_opaqueWarmed) = true;
        }
    // The cover goes over `areas`, and over the warm-up's pixel when it drew there.
    const std::vector<PixelArea>* paint = &areas;
    if (warmed && std::none_of(areas.begin(), areas.end(),
                               [&](const PixelArea& a) { return a.Intersect(warmPixel) == warmPixel; }))
    {
        m_paint = areas;
        m_paint.push_back(warmPixel);
        paint = &m_paint;
    }
    if (clearCover)
    {
        const Rgba c = data->batches[cover.batch].vertices[cover.firstIndex / 6 * 4].color;
        glClearColor(c.r, c.g, c.b, c.a);
        for (const PixelArea& area : *paint)
        {
            glScissor(area.x0, area.y0, area.Width(), area.Height());
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    else
    {
        // What lies before the occluder first, around it; then the occluder and all over it. Each
        // pixel still sees the batches in their order.
        if (occluder)
            for (const PixelArea& area : *beneath)
                for (const Range& r : m_ranges)
                    if (!r.hidden && r.beneath) Draw(*data, r, area, stats);
        for (const PixelArea& area : *paint)
            for (const Range& r : m_ranges)
                if (!r.hidden && !r.beneath) Draw(*data, r, area, stats);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    if (m_boundSampler) glBindSampler(1, 0);
    m_boundSampler = 0;
}

bool GlUiPass::PlainOnTop(const UiDrawData& data, const UiCover& cover)
{
    const UiBatch& b = data.batches[cover.batch];
    if (b.indices.size() != cover.firstIndex + 6) return false;
    for (size_t k = cover.batch + 1; k < data.batches.size(); ++k)
        if (!data.batches[k].indices.empty()) return false;
    const UiVertex* v = &b.vertices[cover.firstIndex / 6 * 4];
    return v[0].color.a >= 1.0f && v[1].color == v[0].color && v[2].color == v[0].color &&
           v[3].color == v[0].color;
}

void GlUiPass::AddRange(const UiBatch& b, size_t k, size_t from, size_t to, bool hidden, bool beneath)
{
    if (m_fades)
        for (const FrameFade::Quad& q : m_fades->Quads())
            if (q.batch == k && q.firstIndex >= from && q.firstIndex + 6 <= to)
            {
                if (q.firstIndex > from) AddOneRange(b, k, from, q.firstIndex, hidden, beneath, q.fade);
                from = q.firstIndex + 6;
            }
    if (to > from) AddOneRange(b, k, from, to, hidden, beneath, m_fades ? m_fades->Over(k, from) : Fade{});
}

void GlUiPass::AddOneRange(const UiBatch& b, size_t k, size_t from, size_t to, bool hidden, bool beneath,
                           const Fade& fade)
{
    // Indices past the batch's vertices would read outside its range: drop those triangles.
    const uint32_t nv = uint32_t(b.vertices.size());
    const size_t first = m_indices.size();
    const size_t end = to - (to - from) % 3;
    const bool bad = std::any_of(b.indices.begin() + long(from), b.indices.begin() + long(to),
                                 [nv](uint32_t i) { return i >= nv; });
    if (!bad)
        m_indices.insert(m_indices.end(), b.indices.begin() + long(from), b.indices.begin() + long(end));
    else
        for (size_t t = from; t + 2 < to; t += 3)
            if (b.indices[t] < nv && b.indices[t + 1] < nv && b.indices[t + 2] < nv)
                m_indices.insert(m_indices.end(), {b.indices[t], b.indices[t + 1], b.indices[t + 2]});
    if (m_indices.size() == first) return;
    Vec2 lo = b.vertices[0].position, hi = lo;
    for (const UiVertex& v : b.vertices)
    {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    const PixelArea box{int(std::floor(lo.x)) - 1, int(std::floor(lo.y)) - 1, int(std::ceil(hi.x)) + 1,
                        int(std::ceil(hi.y)) + 1};
    // A batch drawn no smaller than its texture's texels reads only its top level (the same
    // picture, without a mip level worked out for each pixel).
    bool topLevel = false;
    if (m_cache.TopLevelSampler(b.texture))
        topLevel =
            TexelScale::MostTexelsPerPixel(
                b.vertices.data(), b.vertices.size(), m_indices.data() + first, m_indices.size() - first,
                Vec2(float(b.texture->Width()), float(b.texture->Height()))) <= TexelScale::kMagnified;
    m_ranges.push_back(
        {k, first, m_indices.size() - first, GLint(m_vertices.size()), box, hidden, beneath, topLevel, fade});
    m_vertices.insert(m_vertices.end(), b.vertices.begin(), b.vertices.end());
}

void GlUiPass::AddOccluder(const UiBatch& b, size_t k, const UiOccluder& occluder)
{
    const size_t from = occluder.firstIndex;
    const size_t ranges = m_ranges.size();
    AddOneRange(b, k, from, from + 6, false, false, m_fades ? m_fades->Over(k, from) : Fade{});
    if (m_ranges.size() == ranges) return;
    Range& r = m_ranges.back();
    r.opaque = true;
    r.plain = occluder.plain || !occluder.ramp.empty();
    if (!occluder.plain && !occluder.ramp.empty())
    {
        // A shade that runs along one side: a band between each two stops, its colour running
        // from one to the other as the filtered texels do, in place of its two triangles.
        const UiVertex* corners = &b.vertices[from / 6 * 4];
        Vec2 lo = corners[0].position, hi = lo;
        for (int i = 1; i < 4; ++i)
        {
            lo = glm::min(lo, corners[i].position);
            hi = glm::max(hi, corners[i].position);
        }
        const Rgba c = corners[0].color;
        m_indices.resize(r.first);
        m_vertices.resize(size_t(r.baseVertex));
        const auto shade = [&c](const UiOccluder::Stop& s)
        { return Rgba(c.r * s.colour.r, c.g * s.colour.g, c.b * s.colour.b, c.a); };
        const auto corner = [&](float along, float across, const UiOccluder::Stop& s)
        {
            const Vec2 p = occluder.rampAxis == 1 ? Vec2(across, along) : Vec2(along, across);
            m_vertices.push_back({p, Vec2(0), shade(s)});
        };
        const float acrossLo = occluder.rampAxis == 1 ? lo.x : lo.y;
        const float acrossHi = occluder.rampAxis == 1 ? hi.x : hi.y;
        for (size_t i = 0; i + 1 < occluder.ramp.size(); ++i)
        {
            const UiOccluder::Stop &a = occluder.ramp[i], &z = occluder.ramp[i + 1];
            const uint32_t n = uint32_t(m_vertices.size()) - uint32_t(r.baseVertex);
            corner(a.at, acrossLo, a);
            corner(z.at, acrossLo, z);
            corner(z.at, acrossHi, z);
            corner(a.at, acrossHi, a);
            m_indices.insert(m_indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
        }
        r.count = m_indices.size() - r.first;
        return;
    }
    if (!r.plain) return;
    // Its own four corners (the finder saw to that), as copied for this range: the colour of
    // every texel it reads goes into theirs.
    const Rgba t = occluder.texel;
    for (size_t v = size_t(r.baseVertex) + from / 6 * 4, end = v + 4; v < end; ++v)
    {
        Rgba& c = m_vertices[v].color;
        c = Rgba(c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a);
    }
}

void GlUiPass::Draw(const UiDrawData& data, const Range& r, const PixelArea& area, GlRendererStats& stats)
{
    const UiBatch& b = data.batches[r.batch];
    PixelArea clip = r.hidden ? area : area.Intersect(r.box); // nothing of the batch outside its box
    if (b.hasClip && !r.hidden)
        clip = clip.Intersect({int(std::floor(b.clip.x)), int(std::floor(b.clip.y)),
                               int(std::floor(b.clip.x)) + std::max(0, int(std::ceil(b.clip.width))),
                               int(std::floor(b.clip.y)) + std::max(0, int(std::ceil(b.clip.height)))});
    if (clip.Empty()) return;
    const int k = !b.texture || r.plain ? kUiPlain : (b.alphaIsCoverage ? kUiCoverage : kUi);
    m_state.Use(m_programs[k]); // built here at the latest
    m_programs[k].TellFade(r.fade.offset.x, r.fade.offset.y, r.fade.offset.z, r.fade.scale);
    Vec2i& told = m_screenSizeOf[k == kUiPlain ? 0 : (k == kUiCoverage ? 1 : 2)];
    if (told != Vec2i{m_width, m_height})
    {
        told = {m_width, m_height};
        glUniform2f(m_programs[k].screenSize, float(m_width), float(m_height));
    }
    if (b.texture && !r.plain)
    {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_cache.UseTexture(b.texture));
        glActiveTexture(GL_TEXTURE0);
        const GLuint sampler = r.topLevel ? m_cache.TopLevelSampler(b.texture) : 0;
        if (sampler != m_boundSampler) glBindSampler(1, sampler);
        m_boundSampler = sampler;
    }
    glScissor(clip.x0, clip.y0, clip.Width(), clip.Height());
    // Opaque through and through, the occluder blended over what lies beneath would give its own
    // colour: it is written without reading them (on a software rasteriser a blend reads every
    // pixel before writing it).
    if (r.opaque) m_state.SetBlend(Blend::Opaque);
    glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT,
                             GlOffset(r.first * sizeof(uint32_t)), r.baseVertex);
    if (r.opaque) m_state.SetBlend(Blend::Alpha);
    ++stats.drawCalls;
    stats.triangles += int(r.count / 3);
}
