/*
 * Scans a frame's UI quads for the largest one that hides everything drawn before it, and works
 * out whether its pixels can be had without reading its texture. Find runs the geometric tests
 * first and asks about texels last. Those questions go through Look, which scans the texture's
 * stored pixels once per texel rectangle and version and keeps the answer in m_known. For a
 * winning quad of more than one colour, FindRamp tries to turn the same answer into gradient
 * stops.
 */
#include "engine/render/gl/UiOccluder.h"

#include "engine/render/Texture.h"
#include "engine/render/gl/FrameDecisions.h"
#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <cmath>

// The reference points into m_known, or at m_none, whose defaults make each caller refuse. A later
// call may empty the map, so don't hold the reference across another Look.
const UiOccluderFinder::Texels& UiOccluderFinder::Look(const Texture2D& t, float u0, float v0, float u1,
                                                       float v1)
{
    const int w = t.Width(), h = t.Height();
    const std::vector<uint8_t>& px = t.Data();
    if (w <= 0 || h <= 0 || px.size() < size_t(w) * size_t(h) * 4) return m_none;
    // A linear tap reaches half a texel past the rectangle: one texel more on each side.
    const int x0 = std::max(0, int(std::floor(u0 * float(w))) - 1);
    const int y0 = std::max(0, int(std::floor(v0 * float(h))) - 1);
    // The ends are inclusive, so rounding up already adds the extra texel: in 64 texels, 0.25 to
    // 0.5 covers 16 to 31 and the scan takes 15 to 32.
    const int x1 = std::min(w - 1, int(std::ceil(u1 * float(w))));
    const int y1 = std::min(h - 1, int(std::ceil(v1 * float(h))));
    // A rectangle wholly outside the texture ends up here, before `first` below could index past
    // the pixels.
    if (x1 < x0 || y1 < y0) return m_none;
    HashKey key;
    key.Mix(&t);
    // The version keeps an answer about older pixels from being found after the texture changes.
    key.Mix(t.Version());
    for (int v : {x0, y0, x1, y1})
        key.Mix(v);
    if (auto it = m_known.find(key.Value()); it != m_known.end()) return it->second;
    Texels seen;
    seen.opaque = seen.uniform = true;
    bool rows = true, columns = true; // each of one colour
    const auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    const auto same = [](const uint8_t* p, const uint8_t* q)
    { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; };
    const uint8_t* first = at(x0, y0);
    // The scan stops at the first texel that is not opaque, leaving the other flags half judged;
    // that is why uniform and the lines below both require opaque.
    for (int y = y0; y <= y1 && seen.opaque; ++y)
        for (int x = x0; x <= x1 && seen.opaque; ++x)
        {
            const uint8_t* p = at(x, y);
            seen.opaque = p[3] == 255;
            seen.uniform = seen.uniform && same(p, first);
            rows = rows && same(p, at(x0, y));
            columns = columns && same(p, at(x, y0));
        }
    seen.uniform = seen.uniform && seen.opaque;
    const auto colour = [](const uint8_t* p)
    { return Rgba(float(p[0]) / 255.0f, float(p[1]) / 255.0f, float(p[2]) / 255.0f, 1.0f); };
    seen.colour = colour(first);
    // With uniform ruled out, rows and columns can't both hold, so `rows` alone tells which way
    // the lines run.
    if (seen.opaque && !seen.uniform && (rows || columns))
    {
        seen.rows = rows;
        seen.first = rows ? y0 : x0;
        for (int i = seen.first, end = rows ? y1 : x1; i <= end; ++i)
            seen.lines.push_back(colour(rows ? at(x0, i) : at(i, y0)));
    }
    // Clearing must come before the insertion, or the returned reference would dangle.
    if (m_known.size() > 4096) m_known.clear(); // pictures that come and go
    return m_known.emplace(key.Value(), seen).first->second;
}

bool UiOccluderFinder::OpaqueTexels(const Texture2D& t, float u0, float v0, float u1, float v1)
{
    return Look(t, u0, v0, u1, v1).opaque;
}

// `colour` is written only on success; otherwise the caller's value stays.
bool UiOccluderFinder::UniformTexels(const Texture2D& t, float u0, float v0, float u1, float v1, Rgba& colour)
{
    const Texels& seen = Look(t, u0, v0, u1, v1);
    if (seen.uniform) colour = seen.colour;
    return seen.uniform;
}

// Needs a textured quad with lo below hi on both axes, as Find ensures. On each refusal rampAxis
// keeps its -1, so it is set only once the stops are complete.
void UiOccluderFinder::FindRamp(const UiBatch& b, size_t q, Vec2 lo, Vec2 hi, UiOccluder& o)
{
    const Texture2D& t = *b.texture;
    // Linear filtering (a point sampler steps from texel to texel), in the colours as stored.
    if (t.filter == TextureFilter::Point || !t.IsLinear()) return;
    const UiVertex* v = &b.vertices[q * 4];
    // One colour on all corners (a ramp times a blend of corner colours is no ramp), and the
    // texture laid on straight: u following x alone, v following y alone.
    Vec2 uvAtLo{0}, uvAtHi{0};
    for (int i = 0; i < 4; ++i)
    {
        if (!(v[i].color == v[0].color)) return;
        for (int j = 0; j < 4; ++j)
            if ((v[i].position.x == v[j].position.x && v[i].uv.x != v[j].uv.x) ||
                (v[i].position.y == v[j].position.y && v[i].uv.y != v[j].uv.y))
                return;
        (v[i].position.x == lo.x ? uvAtLo : uvAtHi).x = v[i].uv.x;
        (v[i].position.y == lo.y ? uvAtLo : uvAtHi).y = v[i].uv.y;
    }
    // Texture coordinates may run backwards on a flipped quad, hence the sorting here and the
    // signed step further down.
    const Texels& seen = Look(t, std::min(uvAtLo.x, uvAtHi.x), std::min(uvAtLo.y, uvAtHi.y),
                              std::max(uvAtLo.x, uvAtHi.x), std::max(uvAtLo.y, uvAtHi.y));
    if (seen.lines.empty()) return;
    const int axis = seen.rows ? 1 : 0;
    const float size = float(axis ? t.Height() : t.Width());
    const float from = lo[axis], to = hi[axis], uvFrom = uvAtLo[axis], uvTo = uvAtHi[axis];
    // The filter's position in texels (texel i's centre at i) at a frame coordinate, and back.
    const auto texelAt = [&](float p)
    { return (uvFrom + (uvTo - uvFrom) * (p - from) / (to - from)) * size - 0.5f; };
    // For 4 texels, uv 0.25 to 0.75 over frame 100 to 200, the edges sit at texels 0.5 and 2.5,
    // and centres 1 and 2 map back to 125 and 175.
    const auto frameAt = [&](float texel)
    { return from + ((texel + 0.5f) / size - uvFrom) / (uvTo - uvFrom) * (to - from); };
    const int last = seen.first + int(seen.lines.size()) - 1;
    const auto line = [&](int i) { return seen.lines[size_t(i - seen.first)]; };
    // Filtered at the edges from texels the look took in: not clamped to the texture's border
    // (where its wrap would decide).
    const float t0 = texelAt(from), t1 = texelAt(to);
    const float low = std::min(t0, t1), high = std::max(t0, t1);
    // Filtering reads a texel and the one after it, hence the + 1. A quad showing the whole
    // texture starts at texel -0.5 and is refused. Equal coordinates would make frameAt divide by
    // zero.
    if (int(std::floor(low)) < std::max(seen.first, 0) ||
        int(std::floor(high)) + 1 > std::min(last, int(size) - 1) || uvTo == uvFrom)
        return;
    const auto filtered = [&](float texel)
    {
        const int i = int(std::floor(texel));
        const float f = texel - float(i);
        const Rgba a = line(i), c = line(i + 1);
        return Rgba(a.r + (c.r - a.r) * f, a.g + (c.g - a.g) * f, a.b + (c.b - a.b) * f, 1.0f);
    };
    std::vector<UiOccluder::Stop>& stops = o.ramp;
    stops.clear();
    stops.push_back({from, filtered(t0)});
    // A texel's centre is a stop unless the shade runs straight through it (the same step from
    // the texel before it as to the one after it).
    const float step = t1 > t0 ? 1.0f : -1.0f;
    // Starts at the first centre strictly past t0 and ends before t1, as the edges get their own
    // stops.
    for (int i = int(t1 > t0 ? std::floor(t0) + 1 : std::ceil(t0) - 1); step * (float(i) - t1) < 0;
         i += int(step))
    {
        const int before = i - int(step), after = i + int(step);
        const Rgba c = line(i), p = line(before), n = line(after);
        // Stored colours are whole 255ths, so half of one only absorbs float rounding: 10, 20, 30
        // is straight, 10, 20, 31 is not.
        const auto straight = [](float x, float y, float z)
        { return std::abs(2.0f * y - x - z) < 0.5f / 255.0f; };
        if (step * (float(before) - t0) > 0 && step * (float(after) - t1) < 0 && straight(p.r, c.r, n.r) &&
            straight(p.g, c.g, n.g) && straight(p.b, c.b, n.b))
            continue;
        stops.push_back({frameAt(float(i)), c});
        if (stops.size() > kMostStops) break;
    }
    stops.push_back({to, filtered(t1)});
    // The limit counts both edge stops.
    if (stops.size() > kMostStops)
    {
        stops.clear();
        return;
    }
    o.rampAxis = axis;
}

// On equal areas the earlier quad stays.
UiOccluder UiOccluderFinder::Find(const UiDrawData* data, int w, int h)
{
    UiOccluder best;
    if (!data) return best;
    long long bestPixels = 0;
    for (size_t k = 0; k < data->batches.size(); ++k)
    {
        const UiBatch& b = data->batches[k];
        // Quad q is addressed as vertices from q * 4 and indices from q * 6, so batches of other
        // proportions are passed over.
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
            // A cheap early test: the 2 allows for the trimmed edges, and the size is tested again
            // once the box is cut by clip and frame.
            if (!opaque || hi.x - lo.x < float(kMinSide + 2) || hi.y - lo.y < float(kMinSide + 2)) continue;
            // Pixels on the edges are covered only in part: left out.
            PixelArea box{int(std::ceil(lo.x)) + 1, int(std::ceil(lo.y)) + 1, int(std::floor(hi.x)) - 1,
                          int(std::floor(hi.y)) - 1};
            // Rounded inwards, so pixels the clip cuts through are left out.
            if (b.hasClip)
                box = box.Intersect({int(std::ceil(b.clip.x)), int(std::ceil(b.clip.y)),
                                     int(std::floor(b.clip.x + b.clip.width)),
                                     int(std::floor(b.clip.y + b.clip.height))});
            box = box.Intersect({0, 0, w, h});
            if (box.Pixels() <= bestPixels || box.Width() < kMinSide || box.Height() < kMinSide) continue;
            if (!b.QuadIsRectangle(q, lo, hi)) continue;
            if (b.texture)
            {
                // Look clamps to the texture and would miss texels that wrap in.
                if (uvLo.x < 0 || uvLo.y < 0 || uvHi.x > 1 || uvHi.y > 1) continue; // a tiled texture

                // Drawn smaller than its texels, a coarser mip level would blend in their neighbours.
                const Texture2D& t = *b.texture;
                const float texels =
                    std::max((uvHi.x - uvLo.x) * float(t.Width()), (uvHi.y - uvLo.y) * float(t.Height()));
                // Compares the shorter side with the larger texel count, whichever way the texture
                // lies: a 100 x 70 quad reading 80 x 10 texels is refused.
                if (std::min(hi.x - lo.x, hi.y - lo.y) < texels) continue;
                if (!OpaqueTexels(t, uvLo.x, uvLo.y, uvHi.x, uvHi.y)) continue;
            }
            // Replaces the whole record, dropping the previous winner's ramp and texel, so it must
            // precede the two calls that fill them in.
            best = {k, q * 6, box, true};
            best.plain = !b.texture || UniformTexels(*b.texture, uvLo.x, uvLo.y, uvHi.x, uvHi.y, best.texel);
            if (!best.plain) FindRamp(b, q, lo, hi, best);
            bestPixels = box.Pixels();
        }
    }
    return best;
}
