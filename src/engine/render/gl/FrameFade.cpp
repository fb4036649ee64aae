#include "engine/render/gl/FrameFade.h"

#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <cmath>

Fade Fade::Of(Rgba c)
{
    // In the steps of an 8-bit frame buffer, as its blend would take the colour and its alpha.
    const auto level = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    const float a = level(c.a);
    return {Vec3(level(c.r), level(c.g), level(c.b)) * a, 1.0f - a};
}

Rgba Fade::Apply(Rgba c) const
{
    const Vec3 rgb = glm::clamp(Vec3(c.r, c.g, c.b), Vec3(0.0f), Vec3(1.0f)) * scale + offset;
    return {rgb.x, rgb.y, rgb.z, c.a};
}

void FrameFade::Find(const UiDrawData* data, int w, int h)
{
    m_quads.clear();
    if (!data) return;
    data->ForEachFrameQuad(w, h,
                           [&](size_t k, size_t q)
                           {
                               const UiVertex* v = &data->batches[k].vertices[q * 4];
                               if (v[0].color.a < 1.0f && v[1].color == v[0].color &&
                                   v[2].color == v[0].color && v[3].color == v[0].color)
                                   m_quads.push_back({k, q * 6, Fade::Of(v[0].color)});
                           });
    // Each fade carries those above it too: what lies beneath the lowest sees them all.
    for (size_t i = m_quads.size(); i-- > 1;)
        m_quads[i - 1].fade = m_quads[i - 1].fade.Then(m_quads[i].fade);
}

Fade FrameFade::Over(size_t batch, size_t index) const
{
    for (const Quad& q : m_quads)
        if (q.batch > batch || (q.batch == batch && q.firstIndex >= index)) return q.fade;
    return {};
}
