/*
 * Works out which rectangles of a frame must be drawn again by comparing what is drawn now with
 * copies kept from the frame before. Begin() sets the size and clears the lists, Item(), Hold()
 * and Ui() come next in any order, and End() closes the frame. Every difference goes through
 * Add(), which turns float boxes into clipped pixel areas in m_changed, and End() merges those
 * into the returned list. The "last" copies are replaced by swapping with the "now" ones, so each
 * comparison has to run before its swap.
 */
#include "engine/render/gl/FrameDamage.h"

#include "engine/render/Texture.h"
#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Areas that do not meet, or only touch at an edge, give the all-zero area instead of one with
// crossed edges.
PixelArea PixelArea::Intersect(const PixelArea& o) const
{
    PixelArea r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.Empty()) r = {};
    return r;
}

// Every box before index k shares no pixel with the current box, so reaching the end proves it can
// be appended. For example, with columns [0,4) and [6,10) stored on the same rows, adding [3,7)
// first grows to [0,7), then takes in [6,10) and ends as [0,10). Each merge removes a stored box,
// so the restarts end.
void AddApart(std::vector<PixelArea>& apart, PixelArea box)
{
    if (box.Empty()) return;
    for (size_t k = 0; k < apart.size();)
        if (!apart[k].Intersect(box).Empty())
        {
            const PixelArea o = apart[k];
            box = {std::min(box.x0, o.x0), std::min(box.y0, o.y0), std::max(box.x1, o.x1),
                   std::max(box.y1, o.y1)};
            apart.erase(apart.begin() + long(k));
            k = 0; // the grown box may now reach boxes passed before
        }
        else
            ++k;
    apart.push_back(box);
}

void AddOutside(std::vector<PixelArea>& out, const PixelArea& area, const std::vector<PixelArea>& apart)
{
    if (area.Empty()) return;
    // Each box edge inside the area becomes a cut, so a box that meets a band spans its full
    // height and only columns matter there. A 10x10 area around a box of columns [2,5) and rows
    // [3,6) gives bands 0-3, 3-6 and 6-10; the middle one yields [0,2) and [5,10), four rectangles
    // in all.
    std::vector<int> rows{area.y0, area.y1};
    for (const PixelArea& b : apart)
        if (const PixelArea in = b.Intersect(area); !in.Empty()) rows.insert(rows.end(), {in.y0, in.y1});
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::pair<int, int>> cuts; // the columns the boxes take in a band
    for (size_t r = 0; r + 1 < rows.size(); ++r)
    {
        const PixelArea band{area.x0, rows[r], area.x1, rows[r + 1]};
        cuts.clear();
        for (const PixelArea& b : apart)
            if (const PixelArea in = b.Intersect(band); !in.Empty()) cuts.emplace_back(in.x0, in.x1);
        std::sort(cuts.begin(), cuts.end());
        int x = band.x0;
        for (const auto& [c0, c1] : cuts)
        {
            if (c0 > x) out.push_back({x, band.y0, c0, band.y1});
            // x is the first column not yet dealt with; the maximum keeps it from stepping back
            // should a cut end before an earlier one.
            x = std::max(x, c1);
        }
        if (x < band.x1) out.push_back({x, band.y0, band.x1, band.y1});
    }
}

namespace
{
// Expects two areas that are not empty: an all-zero one would stretch the result to the origin.
// Add() stores no empty area, so End() keeps to this.
PixelArea Union(const PixelArea& a, const PixelArea& b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The strict comparisons match the half-open ranges: areas that merely share an edge do not
// overlap and may stay separate.
bool Overlap(const PixelArea& a, const PixelArea& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

void Extend(Vec2& lo, Vec2& hi, Vec2 p)
{
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
}

// Boxes start inverted, lo at kFar and hi at -kFar, so the first point extended sets both corners.
// A box that got no point stays inverted and Add() drops it.
constexpr float kFar = 3.0e38f;
} // namespace

void FrameDamage::Begin(int width, int height, uint64_t wholeKey)
{
    // This assignment overwrites m_whole, so Whole() takes effect only when called after Begin().
    // The comparisons need the old size and key, hence the members are updated below.
    m_whole = !m_known || width != m_width || height != m_height || wholeKey != m_wholeKey;
    m_width = width;
    m_height = height;
    m_wholeKey = wholeKey;
    m_changed.clear();
    for (int c = 0; c < kChannels; ++c)
    {
        m_now[c].clear();
        m_held[c] = false;
    }
}

void FrameDamage::Item(Channel channel, uint64_t id, uint64_t key, Vec2 lo, Vec2 hi)
{
    // Only recorded here; the order of the calls does not matter because Compare() sorts by id.
    m_now[channel].push_back({id, key, lo, hi});
}

void FrameDamage::Hold(Channel channel)
{
    // End() then skips this channel, so m_last keeps the items of the last frame that was
    // compared, ready for the next one that is not held.
    m_held[channel] = true;
}

void FrameDamage::Add(Vec2 lo, Vec2 hi)
{
    if (!(lo.x <= hi.x && lo.y <= hi.y)) return; // empty (or not a number)
    const float w = float(m_width), h = float(m_height);
    // Clamping comes before the conversion to int, since converting a float outside the range of
    // int is undefined. A box from x 10.4 to 12.2 becomes columns [8,15): rounded outwards to 10
    // and 13, then widened by the margin of 2.
    lo = glm::clamp(lo, Vec2(0), Vec2(w, h));
    hi = glm::clamp(hi, Vec2(0), Vec2(w, h));
    PixelArea a{int(std::floor(lo.x)) - kMargin, int(std::floor(lo.y)) - kMargin,
                int(std::ceil(hi.x)) + kMargin, int(std::ceil(hi.y)) + kMargin};
    a = a.Intersect({0, 0, m_width, m_height});
    if (!a.Empty()) m_changed.push_back(a);
}

// Walks two lists in id order, like a merge step. `last` is already sorted because it was the
// sorted `now` of an earlier call. With last ids {1,3} and now {1,2}, 1 is paired, 2 is new and 3
// is gone.
void FrameDamage::Compare(std::vector<Entry>& last, std::vector<Entry>& now)
{
    auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
    std::sort(now.begin(), now.end(), byId);
    size_t i = 0, j = 0;
    while (i < last.size() || j < now.size())
    {
        if (j == now.size() || (i < last.size() && last[i].id < now[j].id))
        {
            Add(last[i].lo, last[i].hi); // gone
            ++i;
        }
        else if (i == last.size() || now[j].id < last[i].id)
        {
            Add(now[j].lo, now[j].hi); // new
            ++j;
        }
        else
        {
            const Entry &a = last[i], &b = now[j];
            if (a.key != b.key || a.lo != b.lo || a.hi != b.hi)
            {
                // Both boxes are needed: the old place must be cleared of the item and the new one
                // must show it.
                Add(a.lo, a.hi);
                Add(b.lo, b.hi);
            }
            ++i;
            ++j;
        }
    }
    last.swap(now);
}

void FrameDamage::CopyBatch(const UiBatch& from, UiCopy& to)
{
    // The pointer is kept only to be compared and owns nothing; the version beside it reveals new
    // contents in the same texture.
    to.texture = from.texture.get();
    to.textureVersion = from.texture ? from.texture->Version() : 0;
    to.filter = from.texture ? int(from.texture->filter) : 0;
    to.wrap = from.texture ? int(from.texture->wrap) : 0;
    to.coverage = from.alphaIsCoverage;
    to.hasClip = from.hasClip;
    to.clip = from.clip;
    to.positions.resize(from.vertices.size());
    for (size_t i = 0; i < from.vertices.size(); ++i)
        to.positions[i] = from.vertices[i].position;
    to.vertexBytes.resize(from.vertices.size() * sizeof(UiVertex));
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!from.vertices.empty())
        std::memcpy(to.vertexBytes.data(), from.vertices.data(), to.vertexBytes.size());
    to.indices = from.indices;
}

/// Adds the triangles [first, end) of `b` (counted in triangles), clipped to the batch's clip.
void FrameDamage::AddTriangles(const UiCopy& b, size_t first, size_t end)
{
    Vec2 lo(kFar), hi(-kFar);
    const size_t nv = b.positions.size();
    for (size_t t = first; t < end; ++t)
        for (size_t k = 0; k < 3; ++k)
            if (const uint32_t v = b.indices[t * 3 + k]; v < nv) Extend(lo, hi, b.positions[v]);
    if (b.hasClip)
    {
        lo = glm::max(lo, Vec2(b.clip.x, b.clip.y));
        hi = glm::min(hi, Vec2(b.clip.x + b.clip.width, b.clip.y + b.clip.height));
    }
    Add(lo, hi);
}

namespace
{
/// Do triangle `ta` of `a` and triangle `tb` of `b` draw the same (their vertices alike)?
template <class Copy> bool SameTriangle(const Copy& a, size_t ta, const Copy& b, size_t tb)
{
    // The function is a template because UiCopy is private to FrameDamage and cannot be named out
    // here, while its type can still be deduced.
    constexpr size_t vs = sizeof(UiVertex);
    for (size_t k = 0; k < 3; ++k)
    {
        // Vertices are compared by content, not by index, so a triangle still matches when
        // vertices inserted before it shift its indices. An index out of range in both copies
        // counts as alike.
        const uint32_t va = a.indices[ta * 3 + k], vb = b.indices[tb * 3 + k];
        const bool inA = va < a.positions.size(), inB = vb < b.positions.size();
        if (inA != inB) return false;
        if (inA && std::memcmp(&a.vertexBytes[va * vs], &b.vertexBytes[vb * vs], vs) != 0) return false;
    }
    return true;
}
} // namespace

bool FrameDamage::SameLook(const UiCopy& a, const UiCopy& b)
{
    return a.texture == b.texture && a.textureVersion == b.textureVersion && a.filter == b.filter &&
           a.wrap == b.wrap && a.coverage == b.coverage && a.hasClip == b.hasClip &&
           (!a.hasClip || a.clip == b.clip);
}

void FrameDamage::CompareBatches(const UiCopy& a, const UiCopy& b)
{
    // The triangles both batches draw alike at their start and at their end are the same
    // (wherever their vertices sit); those between changed, in either.
    const size_t ta = a.indices.size() / 3, tb = b.indices.size() / 3;
    size_t head = 0, tail = 0;
    while (head < std::min(ta, tb) && SameTriangle(a, head, b, head))
        ++head;
    // Limiting the tail to what the head left keeps a triangle from being counted twice. If one
    // triangle is inserted at position 2 of 5, head is 2 and tail 3: the old range [2,2) is empty
    // and the new one [2,3) holds just the insertion.
    while (tail < std::min(ta, tb) - head && SameTriangle(a, ta - 1 - tail, b, tb - 1 - tail))
        ++tail;
    if (ta != tb)
    {
        AddTriangles(a, head, ta - tail);
        AddTriangles(b, head, tb - tail);
        return;
    }
    // As many triangles as before: the changed ones, old and new, gathered into boxes of those
    // near each other (a batch may change in several places, like two hints at both ends of the
    // screen).
    Vec2 lo(kFar), hi(-kFar);
    auto flush = [&]
    {
        // Clipping with a's rectangle serves both batches, because Ui() only pairs batches that
        // passed SameLook().
        if (a.hasClip)
        {
            lo = glm::max(lo, Vec2(a.clip.x, a.clip.y));
            hi = glm::min(hi, Vec2(a.clip.x + a.clip.width, a.clip.y + a.clip.height));
        }
        Add(lo, hi);
        lo = Vec2(kFar);
        hi = Vec2(-kFar);
    };
    for (size_t t = head; t < ta - tail; ++t)
    {
        if (SameTriangle(a, t, b, t)) continue;
        Vec2 tlo(kFar), thi(-kFar);
        for (const UiCopy* c : {&a, &b})
            for (size_t k = 0; k < 3; ++k)
                if (const uint32_t v = c->indices[t * 3 + k]; v < c->positions.size())
                    Extend(tlo, thi, c->positions[v]);
        constexpr float near = 16.0f; // pixels: closer changes share a box
        // An inverted, still empty box is never apart, so the first change starts it. With hi.x at
        // 100, a triangle starting at 120 begins a new box and one at 110 joins. Only the current
        // box is checked, so changes that alternate between two places give many boxes, which
        // End() merges.
        const bool apart = lo.x <= hi.x && (tlo.x > hi.x + near || thi.x < lo.x - near ||
                                            tlo.y > hi.y + near || thi.y < lo.y - near);
        if (apart) flush();
        lo = glm::min(lo, tlo);
        hi = glm::max(hi, thi);
    }
    flush();
}

void FrameDamage::Ui(const UiDrawData* data)
{
    // Null data counts as no batches, so everything the UI showed last frame is marked as changed.
    const size_t nb = data ? data->batches.size() : 0, na = m_lastUi.size();
    m_nowUi.resize(nb);
    for (size_t k = 0; k < nb; ++k)
        CopyBatch(data->batches[k], m_nowUi[k]);
    // Batches of the same look at the start and at the end are compared triangle by triangle;
    // those between (a batch came, went or changed its texture) changed all over.
    size_t head = 0, tail = 0;
    while (head < std::min(na, nb) && SameLook(m_lastUi[head], m_nowUi[head]))
        ++head;
    while (tail < std::min(na, nb) - head && SameLook(m_lastUi[na - 1 - tail], m_nowUi[nb - 1 - tail]))
        ++tail;
    for (size_t k = 0; k < head; ++k)
        CompareBatches(m_lastUi[k], m_nowUi[k]);
    for (size_t k = 0; k < tail; ++k)
        CompareBatches(m_lastUi[na - 1 - k], m_nowUi[nb - 1 - k]);
    // The unmatched old batches are added as well as the new ones, so that what they covered gets
    // redrawn after they are gone.
    for (size_t k = head; k < na - tail; ++k)
        AddTriangles(m_lastUi[k], 0, m_lastUi[k].indices.size() / 3);
    for (size_t k = head; k < nb - tail; ++k)
        AddTriangles(m_nowUi[k], 0, m_nowUi[k].indices.size() / 3);
    // The swap also hands the old copies' buffers to the next frame, which refills them instead of
    // allocating again.
    m_lastUi.swap(m_nowUi);
}

const std::vector<PixelArea>& FrameDamage::End()
{
    // Runs even when the whole frame will be redrawn, so that m_last describes this frame when the
    // next one is compared.
    for (int c = 0; c < kChannels; ++c)
        if (!m_held[c]) Compare(m_last[c], m_now[c]);
    m_known = true;
    m_areas.clear();
    const PixelArea all{0, 0, m_width, m_height};
    m_wasWhole = m_whole;
    if (!m_whole)
    {
        // Merge overlapping areas (each pixel is drawn by one area only), then the pair whose
        // union adds the least until few enough are left.
        m_areas = m_changed;
        bool merged = true;
        // A merged area can reach others that were clear before, so the search starts over after
        // each merge. Every merge removes one area, so the loop ends.
        while (merged)
        {
            merged = false;
            for (size_t i = 0; i < m_areas.size() && !merged; ++i)
                for (size_t j = i + 1; j < m_areas.size() && !merged; ++j)
                    if (Overlap(m_areas[i], m_areas[j]))
                    {
                        m_areas[i] = Union(m_areas[i], m_areas[j]);
                        m_areas.erase(m_areas.begin() + long(j));
                        merged = true;
                    }
            if (!merged && m_areas.size() > size_t(kMaxAreas))
            {
                size_t bi = 0, bj = 1;
                long long best = -1;
                for (size_t i = 0; i < m_areas.size(); ++i)
                    for (size_t j = i + 1; j < m_areas.size(); ++j)
                    {
                        // No two areas overlap at this point, so the growth cannot be negative and
                        // -1 can stand for "no pair yet". Two 10x10 areas on the same rows, 20
                        // columns apart, have a union of 400 pixels and grow by 200.
                        const long long grow = Union(m_areas[i], m_areas[j]).Pixels() - m_areas[i].Pixels() -
                                               m_areas[j].Pixels();
                        if (best < 0 || grow < best)
                        {
                            best = grow;
                            bi = i;
                            bj = j;
                        }
                    }
                m_areas[bi] = Union(m_areas[bi], m_areas[bj]);
                // bj is greater than bi, so erasing it leaves the merged area at bi in place.
                m_areas.erase(m_areas.begin() + long(bj));
                merged = true;
            }
        }
        long long pixels = 0;
        for (const PixelArea& a : m_areas)
            pixels += a.Pixels();
        // The areas are disjoint by now, so the sum counts each pixel once. On a 1000x1000 frame,
        // 700,000 changed pixels redraw everything and 500,000 do not.
        m_wasWhole = double(pixels) > double(kWholeShare) * double(all.Pixels());
    }
    if (m_wasWhole) m_areas.assign(1, all);
    m_whole = false;
    // The reference is to a member that the next End() refills, so callers must be done with it or
    // copy it by then.
    return m_areas;
}

bool FrameDamage::Project(const Mat4& viewProjection, const Rect& viewport, const Bounds& world, Vec2& lo,
                          Vec2& hi)
{
    lo = Vec2(kFar);
    hi = Vec2(-kFar);
    const Vec3 mn = world.Min(), mx = world.Max();
    for (int c = 0; c < 8; ++c)
    {
        // The three low bits of c choose min or max per axis: c = 5 takes the largest x, smallest
        // y and largest z. With all eight corners in front of the camera, their projections bound
        // the whole box.
        const Vec3 p((c & 1) ? mx.x : mn.x, (c & 2) ? mx.y : mn.y, (c & 4) ? mx.z : mn.z);
        const Vec4 clip = viewProjection * Vec4(p, 1.0f);
        // Written as a negation so that a w that is not a number fails too. lo and hi are then
        // only partly gathered and must not be used.
        if (!(clip.w > 1e-5f)) return false;
        const Vec2 ndc = Vec2(clip) / clip.w;
        Extend(lo, hi,
               Vec2(viewport.x, viewport.y) + (ndc * 0.5f + 0.5f) * Vec2(viewport.width, viewport.height));
    }
    // Nothing outside the viewport is drawn by this camera.
    lo = glm::max(lo, Vec2(viewport.x, viewport.y));
    // A box entirely beside the viewport ends with lo beyond hi, which Item() takes as touching
    // nothing.
    hi = glm::min(hi, Vec2(viewport.x + viewport.width, viewport.y + viewport.height));
    return true;
}
