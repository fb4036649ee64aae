#include "engine/render/gl/UiOccluder.h"

#include "engine/render/Texture.h"
#include "engine/render/gl/FrameDecisions.h"
#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <cmath>

const UiOccluderFinder::Texels& UiOccluderFinder::Look(const Texture2D& t, float u0, float v0, float u1,
                                                       float v1)
{
    const int w = t.Width(), h = t.Height();
    const std::vector<uint8_t>& px = t.Data();
    if (w <= 0 || h <= 0 || px.size() < size_t(w) * size_t(h) * 4) return m_none;
    // A linear tap reaches half a texel past the rectangle: one texel more on each side.
    const int x0 = std::max(0, int(std::floor(u0 * float(w))) - 1);
    const int y0 = std::max(0, int(std::floor(v0 * float(h))) - 1);
    const int x1 = std::min(w - 1, int(std::ceil(u1 * float(w))));
    const int y1 = std::min(h - 1, int(std::ceil(v1 * float(h))));
    if (x1 < x0 || y1 < y0) return m_none;
    HashKey key;
    key.Mix(&t);
    key.Mix(t.Version());
    for (int v : {x0, y0, x1, y1})
        key.Mix(v);
    if (auto it = m_known.find(key.Value()); it != m_known.end()) return it->second;
    Texels seen;
    seen.opaque = seen.uniform = true;
    const uint8_t* first = &px[(size_t(y0) * size_t(w) + size_t(x0)) * 4];
    for (int y = y0; y <= y1 && seen.opaque; ++y)
        for (int x = x0; x <= x1 && seen.opaque; ++x)
        {
            const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            seen.opaque = p[3] == 255;
            seen.uniform = seen.uniform && p[0] == first[0] && p[1] == first[1] && p[2] == first[2];
        }
    seen.uniform = seen.uniform && seen.opaque;
    seen.colour = Rgba(float(first[0]) / 255.0f, float(first[1]) / 255.0f, float(first[2]) / 255.0f, 1.0f);
    if (m_known.size() > 4096) m_known.clear(); // pictures that come and go
    return m_known.emplace(key.Value(), seen).first->second;
}

bool UiOccluderFinder::OpaqueTexels(const Texture2D& t, float u0, float v0, float u1, float v1)
{
    return Look(t, u0, v0, u1, v1).opaque;
}

bool UiOccluderFinder::UniformTexels(const Texture2D& t, float u0, float v0, float u1, float v1, Rgba& colour)
{
    const Texels& seen = Look(t, u0, v0, u1, v1);
    if (seen.uniform) colour = seen.colour;
    return seen.uniform;
}

UiOccluder UiOccluderFinder::Find(const UiDrawData* data, int w, int h)
{
    UiOccluder best;
    if (!data) return best;
    long long bestPixels = 0;
    for (size_t k = 0; k < data->batches.size(); ++k)
    {
        const UiBatch& b = data->batches[k];
        if (b.alphaIsCoverage || b.vertices.size() % 4 != 0 || b.indices.size() != b.vertices.size() / 4 * 6)
            continue;
        for (size_t q = 0; q * 4 < b.vertices.size(); ++q)
        {
            const UiVertex* v = &b.vertices[q * 4];
            Vec2 lo = v[0].position, hi = lo, uvLo = v[0].uv, uvHi = uvLo;
            bool opaque = true;
            for (int i = 0; i < 4; ++i)
            {
                lo = glm::min(lo, v[i].position);
                hi = glm::max(hi, v[i].position);
                uvLo = glm::min(uvLo, v[i].uv);
                uvHi = glm::max(uvHi, v[i].uv);
                opaque = opaque && v[i].color.a >= 1.0f;
            }
            if (!opaque || hi.x - lo.x < float(kMinSide + 2) || hi.y - lo.y < float(kMinSide + 2)) continue;
            // Pixels on the edges are covered only in part: left out.
            PixelArea box{int(std::ceil(lo.x)) + 1, int(std::ceil(lo.y)) + 1, int(std::floor(hi.x)) - 1,
                          int(std::floor(hi.y)) - 1};
            if (b.hasClip)
                box = box.Intersect({int(std::ceil(b.clip.x)), int(std::ceil(b.clip.y)),
                                     int(std::floor(b.clip.x + b.clip.width)),
                                     int(std::floor(b.clip.y + b.clip.height))});
            box = box.Intersect({0, 0, w, h});
            if (box.Pixels() <= bestPixels || box.Width() < kMinSide || box.Height() < kMinSide) continue;
            if (!b.QuadIsRectangle(q, lo, hi)) continue;
            if (b.texture)
            {
                if (uvLo.x < 0 || uvLo.y < 0 || uvHi.x > 1 || uvHi.y > 1) continue; // a tiled texture

                // Drawn smaller than its texels, a coarser mip level would blend in their neighbours.
                const Texture2D& t = *b.texture;
                const float texels =
                    std::max((uvHi.x - uvLo.x) * float(t.Width()), (uvHi.y - uvLo.y) * float(t.Height()));
                if (std::min(hi.x - lo.x, hi.y - lo.y) < texels) continue;
                if (!OpaqueTexels(t, uvLo.x, uvLo.y, uvHi.x, uvHi.y)) continue;
            }
            best = {k, q * 6, box, true};
            best.plain = !b.texture || UniformTexels(*b.texture, uvLo.x, uvLo.y, uvHi.x, uvHi.y, best.texel);
            bestPixels = box.Pixels();
        }
    }
    return best;
}
