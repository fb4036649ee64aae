#include "engine/render/gl/GlShadows.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

GlShadows::GlShadows(GlPrograms& programs, GlState& state, GlResourceCache& cache)
    : m_programs(programs), m_state(state), m_cache(cache)
{
    m_silhouettes.Create();
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glGenVertexArrays(1, &m_emptyVao);
    glBindVertexArray(0);
}

GlShadows::~GlShadows()
{
    if (m_mapFbo) glDeleteFramebuffers(1, &m_mapFbo);
    if (m_mapTexture) glDeleteTextures(1, &m_mapTexture);
    glDeleteFramebuffers(2, m_maskFbo);
    glDeleteTextures(2, m_maskTexture);
    glDeleteVertexArrays(1, &m_emptyVao);
    m_silhouettes.Destroy();
}

const ShadowsOfFrame& GlShadows::Render(Engine& engine, Vec3 direction, bool soft, int frame,
                                        GlRendererStats& stats)
{
    m_frame.active = false;
    m_frame.soft = false;
    m_frame.texture = 0;
    m_frame.behind = false;
    m_redrew = true; // unless the shadows drawn before still hold (below)
    m_scene.casters.clear();
    if (size <= 0) return m_frame;
    // Fit the light's box around every opaque lit object that casts or receives a shadow.
    HashKey settings;
    settings.Mix(size);
    settings.Mix(soft);
    m_scene.Collect(
        engine.Renderers(), direction,
        [this](const Material& m)
        {
            const int program = m_programs.LookOf(m).program;
            return program == kLit || program == kMatte;
        },
        settings.Value());
    if (!m_scene.any) return m_frame;
    const Mat4 lightView = ShadowScene::LightView(direction);
    m_lightView = lightView;
    m_redrew = false;
    m_frame.soft = soft;
    if (soft)
        RenderMask(lightView, m_scene.lightMin, m_scene.lightMax, frame, stats);
    else
        RenderMap(lightView, m_scene.lightMin, m_scene.lightMax, stats);
    return m_frame;
}

bool GlShadows::EnsureMap()
{
    if (m_mapBuilt == size) return true;
    if (!m_mapTexture) glGenTextures(1, &m_mapTexture);
    glBindTexture(GL_TEXTURE_2D, m_mapTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!m_mapFbo) glGenFramebuffers(1, &m_mapFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_mapFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_mapTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        Log::Warning("Renderer: no shadow map on this driver; drawing without shadows");
        size = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    m_mapBuilt = size;
    m_mapValid = false;
    return true;
}

void GlShadows::RenderMap(const Mat4& lightView, Vec3 mn, Vec3 mx, GlRendererStats& stats)
{
    if (m_mapValid && m_mapBuilt == size && m_scene.key == m_mapKey)
    {
        m_frame.active = true; // nothing moved: last frame's map still holds
        m_frame.texture = m_mapTexture;
        return;
    }
    if (!EnsureMap()) return;
    Vec3 pad = (mx - mn) * 0.02f + Vec3(0.05f);
    mn -= pad;
    mx += pad;
    Mat4 proj = glm::orthoLH_NO(mn.x, mx.x, mn.y, mx.y, mn.z - 1.0f, mx.z + 1.0f);
    m_frame.lightViewProjection = proj * lightView;
    m_regionMin = mn;
    m_regionMax = mx;
    m_redrew = true;

    glBindFramebuffer(GL_FRAMEBUFFER, m_mapFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    m_state.SetDepthWrite(true);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    GlProgram& p = m_programs[kShadow];
    m_state.Use(p);
    glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(m_frame.lightViewProjection));
    DrawCasters(p, stats);
    glEnable(GL_CULL_FACE);
    m_frame.active = true;
    m_frame.texture = m_mapTexture;
    m_mapValid = true;
    m_mapKey = m_scene.key;
    m_maskSchedule.Invalidate();
    m_maskDamage.Forget();
    ++stats.shadowRedraws;
}

/// Draws the shadow casters from the light (into the depth map), those of one mesh in one
/// instanced draw; both faces, so open meshes cast too.
void GlShadows::DrawCasters(GlProgram& p, GlRendererStats& stats)
{
    auto& casters = m_scene.casters;
    std::sort(casters.begin(), casters.end(),
              [](const ShadowScene::Caster& a, const ShadowScene::Caster& b)
              { return std::less<const Mesh*>()(a.mesh->get(), b.mesh->get()); });
    for (size_t i = 0; i < casters.size();)
    {
        const Mesh* mesh = casters[i].mesh->get();
        size_t n = 1;
        while (i + n < casters.size() && n < size_t(GlShaders::kMaxInstances) &&
               casters[i + n].mesh->get() == mesh)
            ++n;
        if (GpuMesh* g = m_cache.UseMesh(*mesh, casters[i].mesh))
        {
            m_instanceModels.clear();
            for (size_t k = i; k < i + n; ++k)
                m_instanceModels.push_back(casters[k].renderer->GetTransform().LocalToWorld());
            glUniformMatrix4fv(p.models, GLsizei(n), GL_FALSE, glm::value_ptr(m_instanceModels[0]));
            glBindVertexArray(g->vao);
            for (const auto& s : g->submeshes)
                if (s.count)
                {
                    glDrawElementsInstanced(GL_TRIANGLES, s.count, GL_UNSIGNED_INT,
                                            GlOffset(size_t(s.offset)), GLsizei(n));
                    ++stats.drawCalls;
                }
        }
        i += n;
    }
}

bool GlShadows::EnsureMask()
{
    if (m_maskFbo[0]) return true;
    glGenTextures(2, m_maskTexture);
    glGenFramebuffers(2, m_maskFbo);
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, m_maskTexture[i]);
        const int side = i == 0 ? kSoftMaskSize : kMaskSize;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, m_maskFbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_maskTexture[i], 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            Log::Warning("Renderer: no drop-shadow mask on this driver; drawing without shadows");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(2, m_maskFbo);
            glDeleteTextures(2, m_maskTexture);
            m_maskFbo[0] = m_maskFbo[1] = m_maskTexture[0] = m_maskTexture[1] = 0;
            size = 0;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

/// Soft drop shadows: the casters seen from the light as a white silhouette, blurred once; redrawn
/// as MaskSchedule decides.
void GlShadows::RenderMask(const Mat4& lightView, Vec3 mn, Vec3 mx, int frame, GlRendererStats& stats)
{
    if (!EnsureMask()) return;
    // A margin wider than the blur keeps the mask's border clear, so clamped taps read "lit".
    Vec3 pad = (mx - mn) * 0.06f + Vec3(0.1f);
    mn -= pad;
    mx += pad;
    m_frame.active = true;
    m_frame.texture = m_maskTexture[0];
    const uint64_t boxes = MaskSchedule::BoxesKey(m_scene.casters, mn, mx, kMaskSize);
    if (!m_maskSchedule.NeedsRedraw(m_scene.key, boxes, frame))
    {
        m_frame.lightViewProjection = m_maskViewProjection; // sample the mask as it was drawn
        m_frame.behind = !m_maskSchedule.Shows(m_scene.key);
        return;
    }
    m_frame.lightViewProjection =
        glm::orthoLH_NO(mn.x, mx.x, mn.y, mx.y, mn.z - 1.0f, mx.z + 1.0f) * lightView;
    m_maskViewProjection = m_frame.lightViewProjection;
    m_maskSchedule.Drawn(m_scene.key, boxes, frame);
    m_regionMin = mn;
    m_regionMax = mx;
    m_redrew = true;

    // Only the texels around casters that moved, turned, came or went are drawn again: both
    // targets keep the rest from the last time.
    HashKey region;
    region.Mix(mn);
    region.Mix(mx);
    m_maskDamage.Begin(kMaskSize, kMaskSize, region.Value());
    const Vec2 toTexels = Vec2(float(kMaskSize)) / glm::max(Vec2(mx - mn), Vec2(1e-6f));
    for (const ShadowScene::Caster& c : m_scene.casters)
    {
        HashKey key;
        key.Mix(c.renderer->GetTransform().LocalToWorld());
        key.Mix(c.mesh->get());
        key.Mix((*c.mesh)->Version());
        m_maskDamage.Item(FrameDamage::kScene, uint64_t(uintptr_t(c.renderer)), key.Value(),
                          (Vec2(c.lightMin) - Vec2(mn)) * toTexels - 1.0f,
                          (Vec2(c.lightMax) - Vec2(mn)) * toTexels + 1.0f);
    }
    m_maskDamage.Hold(FrameDamage::kShadows);
    m_maskDamage.Ui(nullptr);
    const std::vector<PixelArea>& areas = m_maskDamage.End();

    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    m_state.SetBlend(Blend::Opaque);
    glViewport(0, 0, kMaskSize, kMaskSize);
    glBindFramebuffer(GL_FRAMEBUFFER, m_maskFbo[1]);
    glClearColor(0, 0, 0, 1);
    GlProgram& p = m_programs[kMask];
    m_state.Use(p);
    glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(m_frame.lightViewProjection));
    DrawSilhouettes(p, areas, stats);

    // One blur pass from the silhouettes into the half-size mask: every switch of target costs
    // the software rasteriser a flush, so there is no second (separable) pass. A mask texel
    // reads the silhouettes four texels around it: each area grows by that (written twice where
    // they then overlap, to the same value).
    GlProgram& b = m_programs[kBlur];
    m_state.Use(b);
    glViewport(0, 0, kSoftMaskSize, kSoftMaskSize);
    glBindFramebuffer(GL_FRAMEBUFFER, m_maskFbo[0]);
    glBindVertexArray(m_emptyVao);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_maskTexture[1]);
    glUniform2f(b.blurStep, 1.0f / float(kMaskSize), 1.0f / float(kMaskSize));
    constexpr int kReach = 5; // silhouette texels
    for (const PixelArea& a : areas)
    {
        const PixelArea t = PixelArea{(a.x0 - kReach) / 2, (a.y0 - kReach) / 2, (a.x1 + kReach + 1) / 2,
                                      (a.y1 + kReach + 1) / 2}
                                .Intersect({0, 0, kSoftMaskSize, kSoftMaskSize});
        if (t.Empty()) continue;
        glScissor(t.x0, t.y0, t.Width(), t.Height());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    m_mapValid = false; // the depth map, if any, no longer matches the scene
    ++stats.shadowRedraws;
}

/// The casters for the drop-shadow mask, all in one draw: their (coarse) meshes are moved into
/// world space on the CPU, which for a few hundred vertices costs less than a draw each. Faces
/// turned away from the light are left out: a closed mesh's front faces cover its silhouette.
void GlShadows::DrawSilhouettes(GlProgram& p, const std::vector<PixelArea>& areas, GlRendererStats& stats)
{
    m_silhouetteVertices.clear();
    m_silhouetteIndices.clear();
    for (const ShadowScene::Caster& c : m_scene.casters)
    {
        const Mesh& mesh = **c.mesh;
        const Mat4& model = c.renderer->GetTransform().LocalToWorld();
        const bool mirrored = glm::determinant(Mat4(model)) < 0;
        const auto base = uint32_t(m_silhouetteVertices.size());
        const auto n = uint32_t(mesh.Vertices().size());
        for (const Vec3& v : mesh.Vertices())
            m_silhouetteVertices.push_back(Math::MultiplyPoint3x4(model, v));
        for (int sm = 0; sm < mesh.SubmeshCount(); ++sm)
        {
            const auto& t = mesh.Triangles(sm);
            for (size_t i = 0; i + 2 < t.size(); i += 3)
            {
                if (t[i] >= n || t[i + 1] >= n || t[i + 2] >= n) continue;
                // A mirrored model turns the winding over: put it back.
                const uint32_t b = mirrored ? t[i + 2] : t[i + 1], d = mirrored ? t[i + 1] : t[i + 2];
                m_silhouetteIndices.insert(m_silhouetteIndices.end(), {base + t[i], base + b, base + d});
            }
        }
    }
    for (const PixelArea& a : areas)
    {
        glScissor(a.x0, a.y0, a.Width(), a.Height());
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (m_silhouetteIndices.empty()) return;
    m_silhouettes.Upload(m_silhouetteVertices.data(), m_silhouetteVertices.size() * sizeof(Vec3),
                         m_silhouetteIndices.data(), m_silhouetteIndices.size() * sizeof(uint32_t));
    const Mat4 identity(1.0f);
    glUniformMatrix4fv(p.models, 1, GL_FALSE, glm::value_ptr(identity));
    m_state.SetFrontCw(true);
    glEnable(GL_CULL_FACE);
    for (const PixelArea& a : areas)
    {
        glScissor(a.x0, a.y0, a.Width(), a.Height());
        glDrawElements(GL_TRIANGLES, GLsizei(m_silhouetteIndices.size()), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void GlShadows::Footprints(std::vector<Footprint>& out) const
{
    out.clear();
    if (!m_frame.active) return;
    const Mat4 toWorld = glm::inverse(m_lightView);
    const Vec3 along = Vec3(toWorld * Vec4(0, 0, 1, 0)); // the way the light travels, in the world
    // The blur reaches a few mask texels (the depth map's filtered tap less), in the light's view.
    const Vec3 region = m_regionMax - m_regionMin;
    const float reach = std::max(region.x, region.y) * 5.0f / float(kMaskSize);
    HashKey common;
    common.Mix(m_regionMin);
    common.Mix(m_regionMax);
    common.Mix(m_frame.soft);
    for (const ShadowScene::Caster& c : m_scene.casters)
    {
        const Mat4& model = c.renderer->GetTransform().LocalToWorld();
        HashKey key = common;
        key.Mix(model);
        key.Mix(c.mesh->get());
        key.Mix((*c.mesh)->Version());
        Bounds world;
        if (!m_frame.soft)
        {
            // A depth map shades every lit surface: from the caster along the light past everything.
            const Vec3 a(c.lightMin.x - reach, c.lightMin.y - reach, c.lightMin.z),
                b(c.lightMax.x + reach, c.lightMax.y + reach, std::max(c.lightMax.z, m_regionMax.z));
            world = TransformBounds(toWorld, Bounds::FromMinMax(a, b));
            out.push_back({c.renderer, key.Value(), world});
            continue;
        }
        // Drop shadows fall only on the receivers. The corners of the caster's box, carried along
        // the light to both faces of a receiver's thinnest side, bound what its shadow can reach
        // in that receiver; the blur widens it.
        const Bounds local = (*c.mesh)->GetBounds();
        Vec3 corners[8];
        for (int k = 0; k < 8; ++k)
            corners[k] = Math::MultiplyPoint3x4(
                model,
                local.center + local.extents * Vec3((k & 1) ? 1 : -1, (k & 2) ? 1 : -1, (k & 4) ? 1 : -1));
        bool any = false;
        Vec3 mn(0), mx(0);
        for (const Bounds& r : m_scene.receivers)
        {
            const Vec3 rmin = r.Min() - Vec3(1e-3f), rmax = r.Max() + Vec3(1e-3f);
            const Vec3 size = rmax - rmin;
            const int axis = size.x <= size.y && size.x <= size.z ? 0 : (size.y <= size.z ? 1 : 2);
            Vec3 pmin = rmin, pmax = rmax;
            if (std::abs(along[axis]) > 0.05f)
            {
                pmin = Vec3(3.0e38f);
                pmax = Vec3(-3.0e38f);
                for (const Vec3& p : corners)
                    for (const float face : {rmin[axis], rmax[axis]})
                    {
                        const Vec3 q = p + along * ((face - p[axis]) / along[axis]);
                        pmin = glm::min(pmin, q);
                        pmax = glm::max(pmax, q);
                    }
                // A light-space distance lands at most 1 / |cos| longer on the face.
                Vec3 widen(reach / std::abs(along[axis]));
                widen[axis] = 0;
                pmin = glm::max(pmin - widen, rmin);
                pmax = glm::min(pmax + widen, rmax);
            }
            if (!(pmin.x <= pmax.x && pmin.y <= pmax.y && pmin.z <= pmax.z)) continue;
            mn = any ? glm::min(mn, pmin) : pmin;
            mx = any ? glm::max(mx, pmax) : pmax;
            any = true;
        }
        if (!any) continue; // falls on nothing
        out.push_back({c.renderer, key.Value(), Bounds::FromMinMax(mn, mx)});
    }
}
