/*
 * Reduces what a frame is drawn from to hash keys, so that equal keys let earlier results be
 * reused. ShadowScene::Collect() gathers casters and their light-space boxes;
 * MaskSchedule::BoxesKey() quantises those boxes, and NeedsRedraw() weighs both keys against the
 * ones stored by Drawn(). UiCover::Find() locates an opaque full-frame quad, and its Key() hashes
 * the UI from there on. FrameSignature::Of() hashes the entire frame and keeps the partial keys
 * for finer comparison. Objects are mostly identified by address plus version, so a change counts
 * only if it alters a mixed value.
 */
#include "engine/render/gl/FrameDecisions.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/DrawList.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/// Mixes what `b` draws from its index `from` on.
void MixUiBatch(HashKey& key, const UiBatch& b, size_t from)
{
    key.Mix(b.texture.get());
    if (b.texture)
    {
        key.Mix(b.texture->Version());
        key.Mix(b.texture->filter);
        key.Mix(b.texture->wrap);
    }
    key.Mix(b.alphaIsCoverage);
    key.Mix(b.hasClip);
    key.Mix(b.clip);
    key.Mix(b.vertices.size());
    // All vertices go in even when `from` skips indices, since the remaining indices may refer to
    // any of them.
    key.MixWords(b.vertices.data(), b.vertices.size() * sizeof(UiVertex));
    // Without this limit the unsigned subtraction below would wrap round for a start past the end.
    from = std::min(from, b.indices.size());
    key.MixWords(b.indices.data() + from, (b.indices.size() - from) * sizeof(uint32_t));
}
} // namespace

bool IsSoftwareRasteriser(std::string_view name)
{
    for (std::string_view known : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (name.find(known) != std::string_view::npos) return true;
    return false;
}

Mat4 ShadowScene::LightView(Vec3 direction)
{
    // An up vector parallel to the direction leaves the rotation undefined, so a nearly vertical
    // light such as (0,-1,0) uses Z instead. The 0.99 test presumes a direction of unit length.
    Quat r = Math::LookRotation(direction, std::abs(direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    return glm::inverse(Math::TRS(Vec3(0), r, Vec3(1)));
}

void ShadowScene::Collect(const std::vector<Renderer*>& renderers, Vec3 lightDirection,
                          const std::function<bool(const Material&)>& lit, uint64_t settings)
{
    casters.clear();
    receivers.clear();
    any = false;
    lightMin = lightMax = Vec3(0);
    const Mat4 lightView = LightView(lightDirection);
    HashKey hash;
    hash.Mix(lightDirection);
    hash.Mix(settings);
    for (const Renderer* r : renderers)
    {
        if (!r->castShadows && !r->receiveShadows) continue;
        const Material* mat = r->SharedMaterial().get();
        if (!mat || mat->renderQueue < RenderQueue::Geometry || mat->IsTransparent()) continue;
        if (!lit(*mat)) continue;
        const auto* f = r->Object().GetComponent<MeshFilter>();
        if (!f || !f->mesh || f->mesh->VertexCount() == 0) continue;
        const Mat4& model = r->GetTransform().LocalToWorld();
        // Both branches refer to a shared_ptr stored in the renderer or its filter, and a caster
        // keeps that address. The casters list must therefore not be used after either is
        // destroyed or replaced.
        const std::shared_ptr<Mesh>& drawn =
            r->shadowMesh && r->shadowMesh->VertexCount() > 0 ? r->shadowMesh : f->mesh;
        const Mesh* mesh = drawn.get();
        const uint64_t version = mesh->Version();
        const bool casts = r->castShadows;
        hash.Mix(model);
        hash.Mix(mesh);
        hash.Mix(version);
        hash.Mix(casts);
        Bounds drawnBox = TransformBounds(lightView * model, mesh->GetBounds());
        if (casts)
            casters.push_back({r, &drawn, drawnBox.Min(), drawnBox.Max()});
        else
            receivers.push_back(TransformBounds(model, f->mesh->GetBounds()));
        for (const Mesh* m : {static_cast<const Mesh*>(f->mesh.get()), mesh})
        {
            Bounds wb = m == mesh ? drawnBox : TransformBounds(lightView * model, m->GetBounds());
            // The first box is taken as it is; merging it with the initial zeros would pull the
            // origin in, turning a range of 5 to 6 into 0 to 6.
            lightMin = any ? glm::min(lightMin, wb.Min()) : wb.Min();
            lightMax = any ? glm::max(lightMax, wb.Max()) : wb.Max();
            any = true;
        }
    }
    key = hash.Value();
}

uint64_t MaskSchedule::BoxesKey(const std::vector<ShadowScene::Caster>& casters, Vec3 mn, Vec3 mx,
                                int maskSize)
{
    HashKey boxes;
    // A region 8 units wide and a mask of 512 give 8 / 2048, a quarter of the 1/64 unit texel. The
    // lower bound of 1e-3 keeps an empty region from causing a division by zero.
    const float quantum = std::max({mx.x - mn.x, mx.y - mn.y, 1e-3f}) / float(maskSize * 4);
    for (const ShadowScene::Caster& c : casters)
        for (Vec3 v : {c.lightMin, c.lightMax})
            for (int axis = 0; axis < 2; ++axis)
            {
                const float cell = std::floor(v[axis] / quantum);
                // The limit also keeps the conversion within int64_t, outside which it would be
                // undefined.
                const int64_t q = std::abs(cell) < 1e15f ? int64_t(cell) : 0; // NaN and absurd boxes: 0
                boxes.Mix(q);
            }
    return boxes.Value() ^ uint64_t(casters.size()) * 0x9E3779B97F4A7C15ull;
}

// If only the scene key differs after a mask drawn in frame 10, frames 11 to 13 keep it and frame
// 14 redraws it.
bool MaskSchedule::NeedsRedraw(uint64_t sceneKey, uint64_t boxesKey, int frame) const
{
    if (!m_valid) return true;
    if (sceneKey == m_sceneKey) return false;                             // nothing changed
    return boxesKey != m_boxesKey || frame - m_drawnFrame >= kTurnFrames; // moved, or turned a while
}

// To be called with the keys of the mask just drawn; it also restarts the count of kTurnFrames.
void MaskSchedule::Drawn(uint64_t sceneKey, uint64_t boxesKey, int frame)
{
    m_valid = true;
    m_sceneKey = sceneKey;
    m_boxesKey = boxesKey;
    m_drawnFrame = frame;
}

uint64_t UiCover::Key(const UiDrawData* data, int w, int h) const
{
    // The batch index is checked again because `data` need not be what Find() looked at. Zero
    // stands for having no cover.
    if (!found || !data || batch >= data->batches.size()) return 0;
    HashKey key;
    key.Mix(w);
    key.Mix(h);
    for (size_t k = batch; k < data->batches.size(); ++k)
        MixUiBatch(key, data->batches[k], k == batch ? firstIndex : 0);
    return key.Value();
}

UiCover UiCover::Find(const UiDrawData* data, int w, int h)
{
    UiCover cover;
    if (!data) return cover;
    data->ForEachFrameQuad(
        w, h,
        [&](size_t k, size_t q)
        {
            // A quad takes four vertices and six indices, so quad 3 starts at vertex 12 and index
            // 18. Each opaque quad overwrites the previous find, so the last one reported wins.
            const UiVertex* v = &data->batches[k].vertices[q * 4];
            if (std::all_of(v, v + 4, [](const UiVertex& c) { return c.color.a >= 0.998f; }))
                cover = {k, q * 6, true};
        });
    return cover;
}

// Multiplying by an odd number and the xor-shift can both be undone, so two inputs differing in
// one word cannot meet again. The shift carries high bits down, which multiplication alone never
// does. For 20 bytes, two words are mixed here and the last four bytes singly; the result differs
// from Mix() over the same bytes, so the two are not interchangeable.
void HashKey::MixWords(const void* data, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        uint64_t w;
        std::memcpy(&w, b + i, 8);
        m_key = (m_key ^ w) * 0x100000001B3ull;
        m_key ^= m_key >> 29;
    }
    Mix(b + i, n - i);
}

// m_seen holds results for one Of() call only. Of() clears it first, since a material may change
// between frames while keeping its address.
uint64_t FrameSignature::MaterialKey(const Material* m)
{
    if (!m) return 0;
    // Shared materials are hashed once a frame.
    for (const auto& [seen, key] : m_seen)
        if (seen == m) return key;
    HashKey key;
    key.Mix(m);
    key.Mix(m->Version()); // the shader and every property
    key.Mix(m->renderQueue);
    for (const auto& [name, t] : m->Textures())
    {
        key.Mix(t.get());
        if (t)
        {
            key.Mix(t->Version());
            key.Mix(t->filter);
            key.Mix(t->wrap);
        }
    }
    m_seen.emplace_back(m, key.Value());
    return key.Value();
}

uint64_t FrameSignature::Of(Engine& engine, const UiDrawData* ui, uint64_t settings)
{
    HashKey key;
    m_seen.clear();
    m_renderers.clear();
    m_animating = false;
    ++m_calls;
    const ScreenState& screen = engine.Screen();
    key.Mix(settings);
    key.Mix(screen.width);
    key.Mix(screen.height);
    key.Mix(screen.msaaSamples);
    for (const Camera* c : Camera::AllCameras())
    {
        key.Mix(c);
        key.Mix(c->ViewMatrix());
        key.Mix(c->ProjectionMatrix());
        key.Mix(c->PixelRect());
        key.Mix(c->cullingMask);
        key.Mix(c->clear);
        key.Mix(c->background);
    }
    for (const Light* l : engine.Lights())
    {
        key.Mix(l);
        key.Mix(l->type);
        key.Mix(l->GetTransform().LocalToWorld());
        key.Mix(l->color);
        key.Mix(l->intensity);
        key.Mix(l->shadows);
    }
    // Taken before any renderer or the UI is mixed in, so that a change in those leaves WholeKey()
    // as it was.
    m_wholeKey = key.Value();
    for (const Renderer* r : engine.Renderers())
    {
        HashKey own;
        own.Mix(r);
        const auto* ps = dynamic_cast<const ParticleSystem*>(r);
        const bool alive = ps && ps->ParticleCount() > 0;
        m_animating = m_animating || alive;
        const SceneObject& obj = r->Object();
        own.Mix(obj.Layer());
        own.Mix(r->GetTransform().LocalToWorld());
        own.Mix(r->sortingOrder);
        own.Mix(r->castShadows);
        own.Mix(r->receiveShadows);
        for (const auto& m : r->sharedMaterials)
            own.Mix(MaterialKey(m.get()));
        const auto* filter = obj.GetComponent<MeshFilter>();
        // A missing mesh still mixes a null address, which keeps the filter's mesh and the shadow
        // mesh in separate places in the key.
        for (const Mesh* mesh : {filter ? filter->mesh.get() : nullptr, r->shadowMesh.get()})
        {
            own.Mix(mesh);
            if (mesh) own.Mix(mesh->Version());
        }
        // The returned key takes the value without the call counter, so live particles alone need
        // not change it and callers must ask Animating() as well. The per-renderer key below does
        // include the counter and differs from one call to the next.
        key.Mix(own.Value());
        // Live particles move every frame.
        m_renderers.push_back({r, alive ? own.Value() ^ (m_calls * 0x9E3779B97F4A7C15ull) : own.Value()});
    }
    if (ui)
        for (const UiBatch& b : ui->batches)
            MixUiBatch(key, b, 0);
    return key.Value();
}
