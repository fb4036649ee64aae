#include "engine/render/gl/GlRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/DamageNames.h"
#include "engine/render/gl/FrameDamage.h"
#include "engine/render/gl/FrameDecisions.h"
#include "engine/render/gl/FrameFade.h"
#include "engine/render/gl/GlFrameTarget.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlShadows.h"
#include "engine/render/gl/GlUiPass.h"
#include "engine/render/gl/TexelScale.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiDrawData.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace
{
/// The depth buffers hold stencil too (depth 24, stencil 8), which nothing uses: clearing both
/// at once is a plain fill, where clearing the depth alone makes a software rasteriser keep the
/// stencil bits of every pixel one by one (as costly as shading a fifth of the frame).
constexpr GLbitfield kClearDepth = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

struct LightSetup
{
    Vec3 direction{0.3f, -0.55f, 1.0f};
    Vec3 color{1.0f, 0.93f, 0.82f};
    bool shadows = true;
};
} // namespace

/// The frame: the jobs (programs, resources, shadows, UI, frame target) in their own parts; here
/// the order of a frame and the cameras' draws.
struct GlRenderer::Impl
{
    GlSurface surface;
    bool ok = false;
    std::string error;
    bool software = false;
    int frame = 0;
    bool vsyncApplied = false;
    bool vsyncKnown = false;
    ShadowStyle shadowStyle = ShadowStyle::Auto;
    FrameSignature signatures;
    uint64_t lastSignature = 0;
    uint64_t lastCoverKey = 0;         // what the last frame under a cover showed
    bool presentedLast = false;        // the last frame was presented
    std::vector<PixelArea> warmPixels; // the pixels this frame's warm-up drew into
    bool drawnOnce = false;
    bool skipUnchanged = true;
    bool partialRedraws = true;
    FrameDamage damage;
    std::vector<PixelArea> areas; // this frame's
    std::vector<GlShadows::Footprint> footprints;
    std::vector<CameraView> views;                  // this frame's cameras (for the damage)
    std::vector<PixelArea> itemBoxes;               // the pixels each of `items` may touch
    std::vector<DrawItem> areaItems;                // those of `items` an area needs
    std::vector<DrawItem> grounds, onGround;        // an area's items, split (see IsGround)
    std::vector<PixelArea> shadowBoxes;             // where the drop shadows may fall, apart
    std::vector<PixelArea> shadedParts, plainParts; // an area's ground, with and without them
    int groundProgram = -1;                         // when set, DrawItemsAt draws with this program
    bool groundTopLevel = false;                    // the ground's textures read their top level only

    GlPrograms programs;
    GlState state;
    GlResourceCache cache;
    std::optional<GlFrameTarget> target;
    std::optional<GlShadows> shadows;
    std::optional<GlUiPass> ui;
    UiOccluderFinder occluders;
    std::vector<PixelArea> beneath; // this frame's areas around its largest opaque UI quad
    FrameFade fades;                // this frame's whole-frame fades, folded into what lies beneath
    Fade sceneFade;                 // theirs over the clears and the cameras
    bool foldFades = true;
    int shadowSize = 1536; // until the shadows exist

    GlStream particles;
    std::vector<ParticleVertex> particleVerts;
    std::vector<uint32_t> quadIndices;
    std::vector<Mat4> instanceModels;
    std::vector<glm::mat3> instanceNormals;

    DrawListBuilder builder;
    std::vector<DrawItem> items;
    bool warmingUp = false; // the cameras' draws of this pass are a warm-up
    // The driver compiles a program for its states at its first draw, which can take a while: a
    // frame's warm-up stops at this time and the next frame (the overlay still up) goes on. The
    // time counts from the start of the frame, so a frame that loaded a scene warms up nothing.
    // A step that took more than a quarter of that (the driver compiled something: 5-15 ms on a
    // software rasteriser) ends the frame's warm-up too, so no frame carries two of them. A frame
    // with no time for any of it owes the next one step at least, so that a slow machine warms up
    // too.
    std::chrono::steady_clock::time_point warmUntil, lastWarmAsk;
    std::chrono::steady_clock::duration warmUpPerFrame = std::chrono::milliseconds(5);
    bool warmOwed = false, warmedThisFrame = false, slowStepThisFrame = false;
    // When set, a frame's warm-up is that many steps, whatever the clock says: the same steps in
    // the same frames on every machine.
    int warmStepsPerFrame = 0, warmAsks = 0;
    void BeginWarmUp(const Engine& engine)
    {
        warmUntil = engine.StepStart() + warmUpPerFrame;
        lastWarmAsk = std::chrono::steady_clock::now();
        warmedThisFrame = slowStepThisFrame = false;
        warmAsks = 0;
    }
    /// May the next warm-up step start? (Asked before each one: the time since the last ask is
    /// the last step's.)
    bool MayWarmUp()
    {
        if (warmStepsPerFrame > 0) return warmAsks++ < warmStepsPerFrame;
        const auto now = std::chrono::steady_clock::now();
        if (warmedThisFrame && now - lastWarmAsk > warmUpPerFrame / 4) slowStepThisFrame = true;
        lastWarmAsk = now;
        return (warmOwed && !warmedThisFrame) || (!slowStepThisFrame && now < warmUntil);
    }
    GlRendererStats stats;
    uint64_t cameraEpoch = 0;
    LightSetup light;
    ShadowsOfFrame shadow; // this frame's
    Vec3 sky{0.66f, 0.68f, 0.74f}, ground{0.46f, 0.38f, 0.31f};

    bool Init()
    {
        software = IsSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        programs.Build();
        cache.Init(software);
        target.emplace();
        shadows.emplace(programs, state, cache);
        shadows->size = shadowSize;
        ui.emplace(programs, state, cache);
        particles.Create();
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              GlOffset(offsetof(ParticleVertex, position)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              GlOffset(offsetof(ParticleVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              GlOffset(offsetof(ParticleVertex, color)));
        glBindVertexArray(0);
        return true;
    }

    ~Impl()
    {
        if (ok) particles.Destroy();
    }

    ShadowStyle Style() const
    {
        if (shadowStyle != ShadowStyle::Auto) return shadowStyle;
        return software ? ShadowStyle::Soft : ShadowStyle::Map;
    }

    // ------------------------------------------------------------ state
    void UseProgram(GlProgram& p, const CameraView& view)
    {
        state.Use(p);
        p.TellFade(sceneFade.offset.x, sceneFade.offset.y, sceneFade.offset.z, sceneFade.scale);
        if (p.cameraEpoch == cameraEpoch) return;
        p.cameraEpoch = cameraEpoch;
        if (p.viewProjection >= 0)
            glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
        if (p.cameraPosition >= 0) glUniform3fv(p.cameraPosition, 1, glm::value_ptr(view.position));
        if (p.lightViewProjection >= 0)
            glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE,
                               glm::value_ptr(shadow.lightViewProjection));
        if (p.lightDirection >= 0) glUniform3fv(p.lightDirection, 1, glm::value_ptr(light.direction));
        if (p.lightColor >= 0) glUniform3fv(p.lightColor, 1, glm::value_ptr(light.color));
        if (p.skyColor >= 0) glUniform3fv(p.skyColor, 1, glm::value_ptr(sky));
        if (p.groundColor >= 0) glUniform3fv(p.groundColor, 1, glm::value_ptr(ground));
        if (p.shadowTexel >= 0)
        {
            const int size = shadows ? shadows->size : shadowSize;
            glUniform2f(p.shadowTexel, 1.0f / float(std::max(1, size)), 1.0f / float(std::max(1, size)));
        }
    }

    void BindMaterial(GlProgram& p, const Material& m, const ShaderLook& look)
    {
        if (state.boundMaterial == &m) return;
        state.boundMaterial = &m;
        for (const MaterialUniform& u : p.material)
            switch (u.kind)
            {
            case UniformKind::Vec4:
            {
                Rgba fallback = u.name == "_MainTex_ST" ? Rgba(1, 1, 0, 0) : Rgba::White();
                Rgba c = m.GetColor(u.name, fallback);
                glUniform4f(u.location, c.r, c.g, c.b, c.a);
                break;
            }
            case UniformKind::Float:
            {
                float def = 0;
                if (u.name == "_Glossiness")
                    def = look.glossiness;
                else if (u.name == "_Metallic")
                    def = look.metallic;
                else if (u.name == "_Specular")
                    def = look.specular;
                glUniform1f(u.location, m.GetFloat(u.name, def));
                break;
            }
            case UniformKind::Sampler:
                glActiveTexture(GLenum(GL_TEXTURE0 + u.unit));
                glBindTexture(GL_TEXTURE_2D, cache.UseTexture(m.GetTexture(u.name)));
                break;
            }
        glActiveTexture(GL_TEXTURE0);
    }

    void ChooseLight(Engine& engine)
    {
        light = {};
        light.direction = Math::Normalize(Vec3(0.28f, -0.45f, 1.0f));
        for (Light* l : engine.Lights())
            if (l->type == LightType::Directional)
            {
                light.direction = Math::Normalize(l->GetTransform().Forward());
                light.color = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
                light.shadows = l->shadows;
                break;
            }
    }

    // ------------------------------------------------------------ cameras
    int ProgramFor(const ShaderLook& look, const Material& m, const Renderer& r) const
    {
        if (groundProgram >= 0) return groundProgram;
        if (!shadow.soft || (look.program != kLit && look.program != kMatte))
            return GlPrograms::WithoutMetal(look.program, m, look);
        const bool matte = look.program == kMatte;
        // A matte receiver is the ground: DrawGround chooses where it samples the mask.
        if (shadow.active && r.receiveShadows && !r.castShadows && !matte)
            return GlPrograms::WithoutMetal(kLitMask, m, look);
        return matte ? kMatteFlat : GlPrograms::WithoutMetal(kLitFlat, m, look);
    }

    /// Under soft drop shadows a matte, opaque receiver that casts none is the ground the other
    /// things lie on (the board): it shows under everything else, as if drawn first, but is drawn
    /// after the opaque things so that only the pixels they left are shaded (see DrawGround). It
    /// reads the shadow mask only where a drop shadow may fall; elsewhere a pixel costs one
    /// texture tap.
    bool IsGround(const DrawItem& it)
    {
        if (!shadow.soft || it.particles || it.material->IsTransparent()) return false;
        const Renderer& r = *it.renderer;
        return r.receiveShadows && !r.castShadows && programs.LookOf(*it.material).program == kMatte;
    }

    /// The pixel boxes, none overlapping, where this frame's drop shadows may fall on the ground.
    void FindShadowBoxes(const CameraView& view, const PixelArea& viewport)
    {
        shadowBoxes.clear();
        if (!shadow.soft || !shadow.active) return;
        if (shadow.behind)
        {
            // The mask still shows casters where they were: anywhere.
            shadowBoxes.push_back(viewport);
            return;
        }
        shadows->Footprints(footprints);
        for (const GlShadows::Footprint& f : footprints)
        {
            Vec2 lo, hi;
            PixelArea b = viewport;
            if (FrameDamage::Project(view.viewProjection, view.pixels, f.world, lo, hi))
            {
                if (!(lo.x <= hi.x && lo.y <= hi.y)) continue;
                b = PixelArea{int(std::floor(lo.x)) - 1, int(std::floor(lo.y)) - 1, int(std::ceil(hi.x)) + 1,
                              int(std::ceil(hi.y)) + 1}
                        .Intersect(viewport);
            }
            AddApart(shadowBoxes, b); // a ground pixel is drawn once
        }
    }

    /// The ground inside `area` (whose scissor is set and restored): with the mask where the drop
    /// shadows may fall, plain around them, every pixel once.
    void DrawGround(const PixelArea& area, const CameraView& view)
    {
        shadedParts.clear();
        plainParts.clear();
        if (!shadow.active)
            plainParts.push_back(area);
        else if (warmingUp)
        {
            // Both programs, into the one pixel.
            shadedParts.push_back(area);
            plainParts.push_back(area);
        }
        else
        {
            for (const PixelArea& b : shadowBoxes)
                if (const PixelArea in = b.Intersect(area); !in.Empty()) shadedParts.push_back(in);
            AddOutside(plainParts, area, shadedParts);
        }
        // The opaque things on the ground are drawn before it: at the far plane, not writing depth,
        // it passes only where none of them was drawn, so a pixel hidden under a piece is not
        // shaded twice (a software rasteriser skips a block whose depth test fails), and it shows
        // exactly where it showed when drawn first, under them all.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthRange(1.0, 1.0);
        // Seen no smaller than its texels (a large window) the ground reads only the top level of
        // its texture: the same picture, without a mip level worked out for every pixel. The
        // warm-up draws it both ways.
        const bool magnified = std::all_of(grounds.begin(), grounds.end(),
                                           [&](const DrawItem& it) { return Magnified(it, view); });
        bool topLevelDrawn = false;
        for (int way = warmingUp ? 0 : 1; way < 2; ++way)
        {
            groundTopLevel = warmingUp ? way == 0 : magnified;
            for (const auto& [parts, program] :
                 {std::pair{&plainParts, kMatteFlat}, std::pair{&shadedParts, kMatteMask}})
            {
                // In the warm-up each way and program is a step of its own (each may be compiled
                // now); the next frame goes on where this one stopped.
                if (warmingUp && (way > 0 || program == kMatteMask) && !MayWarmUp())
                {
                    way = 2;
                    break;
                }
                warmedThisFrame = warmedThisFrame || warmingUp;
                topLevelDrawn = topLevelDrawn || groundTopLevel;
                groundProgram = program;
                for (const PixelArea& part : *parts)
                {
                    glScissor(part.x0, part.y0, part.Width(), part.Height());
                    for (size_t i = 0; i < grounds.size();)
                        i += DrawItemsAt(grounds, i, view);
                }
            }
        }
        groundProgram = -1;
        if (topLevelDrawn)
            for (int program : {kMatteFlat, kMatteMask})
                if (programs.Built(program)) // not built now only for this
                    for (const MaterialUniform& u : programs[program].material)
                        if (u.kind == UniformKind::Sampler) glBindSampler(GLuint(u.unit), 0);
        groundTopLevel = false;
        glDepthRange(0.0, 1.0);
        glScissor(area.x0, area.y0, area.Width(), area.Height());
    }

    /// Does every pixel of `it` span at most about one texel of its main texture (one with a mip
    /// chain), so that its top level alone gives the same picture?
    bool Magnified(const DrawItem& it, const CameraView& view)
    {
        static const std::string kMainTex = "_MainTex", kMainTexSt = "_MainTex_ST";
        const std::shared_ptr<Texture2D> tex = it.material->GetTexture(kMainTex);
        if (it.particles || !it.mesh || !cache.TopLevelSampler(tex)) return false;
        const Rgba st = it.material->GetColor(kMainTexSt, Rgba(1, 1, 0, 0));
        return TexelScale::MostTexelsPerPixel(*it.mesh, it.submesh, it.model, view.viewProjection,
                                              view.pixels, Vec2(float(tex->Width()), float(tex->Height())),
                                              Vec4(st.r, st.g, st.b, st.a),
                                              !it.mirrored) <= TexelScale::kMagnified;
    }

    /// How many items at the head of `list` are drawn opaque, writing depth, whatever lies under
    /// them.
    size_t OpaqueHead(const std::vector<DrawItem>& list)
    {
        size_t n = 0;
        while (n < list.size() && !list[n].particles && !list[n].material->IsTransparent() &&
               !programs.LookOf(*list[n].material).additive)
            ++n;
        return n;
    }

    /// Can items[j] join the instanced draw that items[i] starts?
    bool SameDraw(const DrawItem& a, const DrawItem& b, const ShaderLook& look, int program) const
    {
        return !b.particles && b.mesh == a.mesh && b.submesh == a.submesh && b.material == a.material &&
               b.mirrored == a.mirrored && b.renderer->receiveShadows == a.renderer->receiveShadows &&
               ProgramFor(look, *b.material, *b.renderer) == program;
    }

    /// Draws items[i] and the items after it that share its mesh, material and program (one
    /// instanced draw); returns how many were drawn.
    size_t DrawItemsAt(const std::vector<DrawItem>& items, size_t i, const CameraView& view)
    {
        const DrawItem& it = items[i];
        const Material& mat = *it.material;
        const ShaderLook& look = programs.LookOf(mat);
        const int program = ProgramFor(look, mat, *it.renderer);
        GlProgram& p = programs[program];
        const bool transparent = mat.IsTransparent();
        state.SetBlend(look.additive ? Blend::Additive : (transparent ? Blend::Alpha : Blend::Opaque));
        state.SetDepthWrite(!transparent && groundProgram < 0); // the ground leaves depth alone

        if (it.particles)
        {
            particleVerts.clear();
            it.particles->AppendQuads(view.right, view.up, particleVerts);
            if (particleVerts.empty() && warmingUp)
                particleVerts.assign(4, ParticleVertex{}); // a quad of no size: the program's first draw
            if (particleVerts.empty()) return 1;
            UseProgram(p, view);
            BindMaterial(p, mat, look);
            state.SetFrontCw(true);
            const size_t quads = particleVerts.size() / 4;
            if (quadIndices.size() < quads * 6)
            {
                size_t have = quadIndices.size() / 6;
                for (size_t q = have; q < quads; ++q)
                {
                    uint32_t b = uint32_t(q * 4);
                    quadIndices.insert(quadIndices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
                }
            }
            particles.Upload(particleVerts.data(), particleVerts.size() * sizeof(ParticleVertex),
                             quadIndices.data(), quads * 6 * sizeof(uint32_t));
            glDisable(GL_CULL_FACE);
            glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
            glEnable(GL_CULL_FACE);
            ++stats.drawCalls;
            stats.triangles += int(quads * 2);
            return 1;
        }

        size_t n = 1;
        if (p.models >= 0)
            while (i + n < items.size() && n < size_t(GlShaders::kMaxInstances) &&
                   SameDraw(it, items[i + n], look, program))
                ++n;
        GpuMesh* g;
        g = cache.UseMesh(*it.mesh, it.meshOwner);
        if (!g || size_t(it.submesh) >= g->submeshes.size() || g->submeshes[size_t(it.submesh)].count == 0)
            return n;
        UseProgram(p, view);
        BindMaterial(p, mat, look);
        if (groundProgram >= 0)
            for (const MaterialUniform& u : p.material)
                if (u.kind == UniformKind::Sampler)
                    glBindSampler(GLuint(u.unit),
                                  groundTopLevel ? cache.TopLevelSampler(mat.GetTexture(u.name)) : 0);
        if (p.models >= 0)
        {
            instanceModels.clear();
            instanceNormals.clear();
            for (size_t k = i; k < i + n; ++k)
            {
                instanceModels.push_back(items[k].model);
                instanceNormals.push_back(glm::transpose(glm::inverse(glm::mat3(items[k].model))));
            }
            glUniformMatrix4fv(p.models, GLsizei(n), GL_FALSE, glm::value_ptr(instanceModels[0]));
            if (p.normalMatrices >= 0)
                glUniformMatrix3fv(p.normalMatrices, GLsizei(n), GL_FALSE,
                                   glm::value_ptr(instanceNormals[0]));
        }
        else if (p.model >= 0)
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(it.model));
        if (p.shadowStrength >= 0)
            glUniform1f(p.shadowStrength,
                        !shadow.active || !it.renderer->receiveShadows ? 0.0f : (shadow.soft ? 0.7f : 0.62f));
        state.SetFrontCw(!it.mirrored);
        glBindVertexArray(g->vao);
        const auto& s = g->submeshes[size_t(it.submesh)];
        if (n == 1)
            glDrawElements(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, GlOffset(size_t(s.offset)));
        else
            glDrawElementsInstanced(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, GlOffset(size_t(s.offset)),
                                    GLsizei(n));
        ++stats.drawCalls;
        stats.triangles += s.count / 3 * int(n);
        return n;
    }

    /// Draws what `cam` sees. `warmUp`: everything it may come to show (also outside its view and
    /// particle systems at rest), clipped to one pixel, so the driver compiles each program for
    /// the states it is drawn with while the black overlay hides the frame.
    void RenderCamera(Engine& engine, const Camera& cam, bool warmUp = false)
    {
        CameraView view = CameraView::Of(cam);
        Rect px = view.pixels;
        int x = int(std::lround(px.x)), y = int(std::lround(px.y));
        int w = int(std::lround(px.width)), h = int(std::lround(px.height));
        if (w <= 0 || h <= 0) return;
        // Not even the clear of the warm-up's pixel without time for a draw: the first touch of
        // the frame buffer after a present may wait for the window system.
        if (warmUp && !MayWarmUp()) return;
        ++cameraEpoch;
        glViewport(x, y, w, h);
        builder.Build(view, engine.Renderers(), items, warmUp);
        stats.culled += builder.Culled();
        warmingUp = warmUp;
        glEnable(GL_SCISSOR_TEST);
        const PixelArea viewport{x, y, x + w, y + h};
        const std::vector<PixelArea> onePixel{{x, y, x + 1, y + 1}};
        if (warmUp && std::find(warmPixels.begin(), warmPixels.end(), onePixel[0]) == warmPixels.end())
            warmPixels.push_back(onePixel[0]);
        // A frame drawn in parts gives each area only what reaches into it.
        const bool sortOut = !warmUp && !(areas.size() == 1 && areas[0].Intersect(viewport) == viewport);
        if (sortOut)
        {
            itemBoxes.resize(items.size());
            for (size_t i = 0; i < items.size(); ++i)
            {
                const DrawItem& it = items[i];
                const Bounds world = it.particles ? it.particles->WorldBounds()
                                                  : TransformBounds(it.model, it.mesh->GetBounds());
                Vec2 lo, hi;
                if (!FrameDamage::Project(view.viewProjection, px, world, lo, hi))
                    itemBoxes[i] = viewport;
                else if (!(lo.x <= hi.x && lo.y <= hi.y))
                    itemBoxes[i] = {};
                else
                    itemBoxes[i] = {int(std::floor(lo.x)) - 1, int(std::floor(lo.y)) - 1,
                                    int(std::ceil(hi.x)) + 1, int(std::ceil(hi.y)) + 1};
            }
        }
        FindShadowBoxes(view, viewport);
        // Each area is drawn whole (cleared, then every item), so the areas, which do not
        // overlap, may be drawn one after another.
        for (const PixelArea& area : warmUp ? onePixel : areas)
        {
            const PixelArea s = area.Intersect(viewport);
            if (s.Empty()) continue;
            glScissor(s.x0, s.y0, s.Width(), s.Height());
            state.SetDepthWrite(true);
            if (cam.clear == CameraClear::SolidColor)
            {
                const Rgba bg = sceneFade.Apply(cam.background);
                glClearColor(bg.r, bg.g, bg.b, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | kClearDepth);
            }
            else if (cam.clear == CameraClear::DepthOnly)
                glClear(kClearDepth);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, shadow.active ? shadow.texture : 0);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            const std::vector<DrawItem>* drawn = &items;
            if (sortOut)
            {
                areaItems.clear();
                for (size_t i = 0; i < items.size(); ++i)
                    if (!itemBoxes[i].Intersect(s).Empty()) areaItems.push_back(items[i]);
                drawn = &areaItems;
            }
            if (shadow.soft)
            {
                grounds.clear();
                onGround.clear();
                for (const DrawItem& it : *drawn)
                    (IsGround(it) ? grounds : onGround).push_back(it);
                if (!grounds.empty())
                {
                    // The opaque run at the head of the list, then the ground under it, then
                    // the rest (blended, additive, particles) over both, in their order.
                    const size_t opaque = OpaqueHead(onGround);
                    for (size_t i = 0; i < opaque && (!warmUp || MayWarmUp());)
                    {
                        i += DrawItemsAt(onGround, i, view);
                        warmedThisFrame = warmedThisFrame || warmUp;
                    }
                    if (!warmUp || MayWarmUp())
                    {
                        DrawGround(s, view);
                        warmedThisFrame = warmedThisFrame || warmUp;
                    }
                    onGround.erase(onGround.begin(), onGround.begin() + std::ptrdiff_t(opaque));
                    drawn = &onGround;
                }
            }
            for (size_t i = 0; i < drawn->size() && (!warmUp || MayWarmUp());)
            {
                i += DrawItemsAt(*drawn, i, view);
                warmedThisFrame = warmedThisFrame || warmUp;
            }
        }
        glDisable(GL_SCISSOR_TEST);
    }

    // ------------------------------------------------------------ the frame
    void ApplyScreenSwitches(ScreenState& s)
    {
        if (!vsyncKnown || s.vsync != vsyncApplied)
        {
            vsyncKnown = true;
            vsyncApplied = s.vsync;
            if (surface.swapInterval && !surface.swapInterval(s.vsync ? 1 : 0) && s.vsync)
            {
                Log::Warning("Renderer: the driver refused vertical sync; running without it");
                s.vsync = vsyncApplied = false;
            }
        }
        target->wantSamples = s.msaaSamples;
    }

    /// This frame's whole-frame fades, folded into the draws beneath them: none under a cover
    /// (nothing is drawn beneath it), nor in a frame with an additive draw (see FrameFade).
    void FindFades(const Engine& engine, const UiDrawData* uiData, const UiCover& cover, int w, int h)
    {
        fades.Clear();
        if (foldFades && !cover.found) fades.Find(uiData, w, h);
        const auto additive = [this](const Renderer* r)
        {
            const auto* ps = dynamic_cast<const ParticleSystem*>(r);
            if (ps && ps->ParticleCount() == 0) return false; // draws nothing
            return std::any_of(r->sharedMaterials.begin(), r->sharedMaterials.end(),
                               [this](const auto& m) { return m && programs.LookOf(*m).additive; });
        };
        if (!fades.Quads().empty() &&
            std::any_of(engine.Renderers().begin(), engine.Renderers().end(), additive))
            fades.Clear();
        sceneFade = fades.Scene();
    }

    /// Under a cover, the programs not built yet are compiled one a warm-up step, before anything
    /// is drawn with them. That touches no frame buffer, so a frame that is held, or not drawn at
    /// all, compiles too.
    void BuildProgramsBehindCover()
    {
        while (MayWarmUp() && programs.BuildNext())
            warmedThisFrame = true;
    }

    void Frame(Engine& engine)
    {
        ++frame;
        stats = {};
        cache.BeginFrame(frame, &stats);
        ScreenState& screen = engine.Screen();
        ApplyScreenSwitches(screen);
        const int w = std::max(1, screen.width), h = std::max(1, screen.height);

        // The UI first: a fully opaque overlay over the whole frame hides the scene behind it.
        const UiDrawData* uiData = engine.BuildUiDrawData();

        // A frame that would show what the last one showed is not drawn (nor presented): the
        // window, and the kept frame, still hold it.
        HashKey settings;
        settings.Mix(target->keepFrames);
        settings.Mix(target->wantSamples);
        settings.Mix(shadowStyle);
        settings.Mix(shadows->size);
        const uint64_t signature = signatures.Of(engine, uiData, settings.Value());
        const bool exposed = surface.exposed && surface.exposed();
        if (exposed) damage.Forget();
        // A mask left behind a turning caster catches up in a later frame: that one is drawn.
        if (skipUnchanged && drawnOnce && !exposed && !signatures.Animating() && !shadow.behind &&
            signature == lastSignature)
        {
            stats.skipped = true;
            if (lastCoverKey != 0 && frame > 1) // the cover is still up
            {
                BeginWarmUp(engine);
                BuildProgramsBehindCover();
                warmOwed = !warmedThisFrame;
            }
            return;
        }
        lastSignature = signature;
        drawnOnce = true;

        if (!target->Begin(w, h, bool(surface.present), surface.drawableSize)) return;
        if (target->Samples() != screen.msaaSamples && screen.msaaSamples > 1)
            screen.msaaSamples = std::max(target->Samples(), 0);
        state.Reset();
        glEnable(GL_DEPTH_TEST);
        const UiCover cover = UiCover::Find(uiData, w, h);
        // Behind a cover that shows what it showed in the last frame the window already holds
        // this frame: only the warm-up runs, its pixels are covered again, nothing is presented.
        const uint64_t coverKey = cover.Key(uiData, w, h);
        FindFades(engine, uiData, cover, w, h);
        const bool coverHeld = cover.found && frame > 1 && !exposed && coverKey == lastCoverKey;
        lastCoverKey = coverKey;

        ChooseLight(engine);
        shadow = {};
        BeginWarmUp(engine);
        if (cover.found && frame > 1) BuildProgramsBehindCover();
        // Under a cover the scene is only warmed up (its pixels would not be seen), in the time
        // the frame has left; not in the very first frame, which should reach the screen soon.
        // Right after a present the window system may still be taking the frame buffer: a held
        // frame that touched it would wait for that, so it leaves the warm-up to the next.
        const bool holdStill = coverHeld && presentedLast;
        const bool warmScene = cover.found && frame > 1 && !holdStill && MayWarmUp();
        if (light.shadows && (!cover.found || warmScene))
        {
            const int redraws = stats.shadowRedraws;
            shadow = shadows->Render(engine, light.direction, Style() == ShadowStyle::Soft, frame, stats);
            // A redrawn mask under the cover is this frame's warm-up step (its programs compile).
            if (cover.found && stats.shadowRedraws > redraws) warmedThisFrame = true;
        }
        const std::vector<Camera*> cameras = Camera::AllCameras();

        // On a software rasteriser every pixel is shaded on the CPU: redraw only what changed,
        // where the frame buffer still holds the rest. Behind the black overlay, all.
        damage.Begin(w, h, signatures.WholeKey());
        const bool keepsFrame = target->Direct() ? surface.presentPart && !screen.vsync : true;
        if (!partialRedraws || !skipUnchanged || !software || !keepsFrame || !target->HoldsLastFrame() ||
            cover.found)
            damage.Whole();
        views.clear();
        for (const Camera* c : cameras)
            views.push_back(CameraView::Of(*c));
        NameWhatIsDrawn(damage, views, signatures, *shadows, footprints, uiData);
        areas = damage.End();
        if (areas.empty())
        {
            stats.skipped = true; // what changed is not in sight
            target->Unused();
            return;
        }
        for (const PixelArea& a : areas)
            stats.pixels += a.Pixels();
        // Inside a large opaque UI quad (a window's panel) nothing drawn before it shows: on a
        // software rasteriser, which shades every pixel it is given, the scene and the UI beneath
        // are drawn around it. Only when it hides a quarter of what is redrawn or more: the areas
        // around it cost their own draws. Not multisampled: there a blend clipped to the rows
        // beside the quad was seen to reach a row further.
        UiOccluder occluder =
            software && !cover.found && target->Samples() <= 1 ? occluders.Find(uiData, w, h) : UiOccluder{};
        if (occluder.found)
        {
            long long hidden = 0;
            for (const PixelArea& a : areas)
                hidden += a.Intersect(occluder.box).Pixels();
            occluder.found = hidden * 4 >= stats.pixels;
        }
        beneath.clear();
        if (occluder.found)
            for (const PixelArea& a : areas)
                AddOutside(beneath, a, {occluder.box});
        if (occluder.found) std::swap(areas, beneath); // the scene is drawn into `areas`

        // The first camera usually clears the whole frame itself; clearing before it too would
        // fill every pixel twice (a real cost on a software rasteriser).
        const bool firstClearsAll = !cameras.empty() && cameras[0]->clear == CameraClear::SolidColor &&
                                    cameras[0]->viewport == Rect{0, 0, 1, 1};
        glBindFramebuffer(GL_FRAMEBUFFER, target->DrawFbo());
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        state.SetDepthWrite(true);
        if (!firstClearsAll && !cover.found)
        {
            const Rgba black = sceneFade.Apply(Rgba::Black());
            glClearColor(black.r, black.g, black.b, 1.0f);
            glEnable(GL_SCISSOR_TEST);
            for (const PixelArea& a : areas)
            {
                glScissor(a.x0, a.y0, a.Width(), a.Height());
                glClear(GL_COLOR_BUFFER_BIT | kClearDepth);
            }
            glDisable(GL_SCISSOR_TEST);
        }
        if (target->Samples() > 1) glEnable(GL_MULTISAMPLE);
        warmPixels.clear();
        // The UI pass asks before each step of its warm-up.
        const std::function<bool()> uiWarmUp = [this]
        {
            if (!MayWarmUp()) return false;
            warmedThisFrame = true;
            return true;
        };
        if (!cover.found || warmScene)
            for (Camera* c : cameras)
                RenderCamera(engine, *c, cover.found);
        if (occluder.found) std::swap(areas, beneath);
        if (coverHeld)
        {
            // The UI pass covers its own warm-up pixel again when it drew there.
            if (!holdStill)
            {
                ui->Render(uiData, cover, target->Width(), target->Height(), warmPixels, uiWarmUp, stats);
                warmOwed = !warmedThisFrame;
            }
            presentedLast = false;
            stats.pixels = 0;
            stats.skipped = true;
            target->Unused();
            return;
        }
        ui->Render(uiData, cover, target->Width(), target->Height(), areas,
                   cover.found && frame > 1 ? uiWarmUp : std::function<bool()>(), stats,
                   occluder.found ? &occluder : nullptr, &beneath, &fades);
        if (cover.found && frame > 1) warmOwed = !warmedThisFrame;
        target->Finish(surface.present, surface.drawableSize,
                       software && partialRedraws && !screen.vsync ? surface.presentPart : nullptr, areas);
        presentedLast = true;
        if (frame % 180 == 0) cache.Sweep();
    }
};

GlRenderer::GlRenderer(GlSurface surface) : m(std::make_unique<Impl>())
{
    m->surface = std::move(surface);
    m->ok = m->Init();
    if (m->ok) glFrontFace(GL_CW);
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::Ok() const
{
    return m->ok;
}
const std::string& GlRenderer::Error() const
{
    return m->error;
}
const GlRendererStats& GlRenderer::LastStats() const
{
    return m->stats;
}
int GlRenderer::MsaaSamples() const
{
    return m->target ? m->target->Samples() : 0;
}
bool GlRenderer::Software() const
{
    return m->software;
}
bool GlRenderer::LastFrameDrawn() const
{
    return !m->stats.skipped;
}
bool GlRenderer::LastFrameAnimated() const
{
    return m->signatures.Animating();
}
void GlRenderer::SetSkipUnchangedFrames(bool skip)
{
    m->skipUnchanged = skip;
}
void GlRenderer::SetWarmUpBudget(std::chrono::milliseconds budget)
{
    m->warmUpPerFrame = budget;
}
void GlRenderer::SetWarmUpSteps(int stepsPerFrame)
{
    m->warmStepsPerFrame = std::max(0, stepsPerFrame);
}
GlPrograms& GlRenderer::Programs()
{
    return m->programs;
}
const std::string& GlRenderer::ProgramFailure() const
{
    return m->programs.Failure();
}
int GlRenderer::ProgramsBuilt() const
{
    int n = 0;
    for (int i = 0; i < kProgramCount; ++i)
        n += m->programs.Built(i) ? 1 : 0;
    return n;
}
void GlRenderer::RequestRedraw()
{
    m->drawnOnce = false;
    m->damage.Forget();
}
void GlRenderer::SetFoldFades(bool on)
{
    m->foldFades = on;
}
void GlRenderer::SetPartialRedraws(bool on)
{
    m->partialRedraws = on;
    m->damage.Forget();
}
const std::vector<PixelArea>& GlRenderer::LastAreas() const
{
    return m->areas;
}

void GlRenderer::Render(Engine& engine)
{
    if (!m->ok) return;
    m->Frame(engine);
}

void GlRenderer::SetVsync(bool on)
{
    if (Engine::Exists()) Engine::Get().Screen().vsync = on;
    m->vsyncKnown = false;
}

void GlRenderer::SetMsaa(int samples)
{
    if (Engine::Exists()) Engine::Get().Screen().msaaSamples = samples;
    if (m->target) m->target->wantSamples = samples;
}

void GlRenderer::SetKeepFrames(bool keep)
{
    if (m->target) m->target->keepFrames = keep;
}
void GlRenderer::SetShadowMapSize(int size)
{
    m->shadowSize = std::clamp(size, 0, 8192);
    if (m->shadows) m->shadows->size = m->shadowSize;
}
void GlRenderer::SetShadowStyle(ShadowStyle style)
{
    m->shadowStyle = style;
}
ShadowStyle GlRenderer::EffectiveShadowStyle() const
{
    return m->Style();
}

bool GlRenderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    return m->ok && m->target->Read(rgba, width, height);
}

bool GlRenderer::SaveScreenshot(const std::string& path)
{
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadFrame(px, w, h))
    {
        Log::Error(Cat("Screenshot ", path, ": nothing has been rendered yet"));
        return false;
    }
    Texture2D t(w, h, false);
    t.MutableData() = std::move(px);
    if (!t.SavePng(path))
    {
        Log::Error(Cat("Screenshot: cannot write ", path));
        return false;
    }
    Log::Info(Cat("Screenshot written: ", path, " (", w, "x", h, ")"));
    return true;
}
