/*
 * Tells a FrameDamage which pixels each renderer, the shadows and the UI occupy this frame. A
 * renderer's world box is projected through the cameras that show its layer, and the union of the
 * results is passed on with its key. Shadow footprints take the same path through every camera,
 * but only when the shadows were redrawn; otherwise their part is held.
 */
#include "engine/render/gl/DamageNames.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"

#include <cstdint>

void NameWhatIsDrawn(FrameDamage& damage, const std::vector<CameraView>& views,
                     const FrameSignature& signatures, const GlShadows& shadows,
                     std::vector<GlShadows::Footprint>& footprints, const UiDrawData* uiData)
{
    // The pixels `world` covers through the cameras that show `layer` (-1: all of them).
    auto box = [&views](const Bounds& world, int layer, Vec2& lo, Vec2& hi)
    {
        // Starts inverted, so the first box replaces it and it stays empty when no camera
        // contributes.
        lo = Vec2(3.0e38f);
        hi = Vec2(-3.0e38f);
        for (const CameraView& v : views)
        {
            // The range test comes first because shifting a 32-bit value by 32 or more is
            // undefined.
            if (layer >= 0 && (layer > 31 || !(v.cullingMask & (1u << uint32_t(layer))))) continue;
            Vec2 a, b;
            if (!FrameDamage::Project(v.viewProjection, v.pixels, world, a, b))
            {
                // When the box cannot be projected, the camera's whole pixel rectangle is assumed.
                a = Vec2(v.pixels.x, v.pixels.y);
                b = a + Vec2(v.pixels.width, v.pixels.height);
            }
            // Written as a negation so that NaN corners are skipped along with inverted boxes.
            if (!(a.x <= b.x && a.y <= b.y)) continue;
            lo = glm::min(lo, a);
            hi = glm::max(hi, b);
        }
    };
    for (const FrameSignature::RendererKey& rk : signatures.Renderers())
    {
        const Renderer& r = *rk.renderer;
        Bounds world;
        bool any = false;
        if (const auto* ps = dynamic_cast<const ParticleSystem*>(&r))
        {
            any = ps->ParticleCount() > 0;
            if (any) world = ps->WorldBounds();
        }
        else if (const auto* f = r.Object().GetComponent<MeshFilter>();
                 f && f->mesh && f->mesh->VertexCount())
        {
            any = true;
            world = TransformBounds(r.GetTransform().LocalToWorld(), f->mesh->GetBounds());
        }
        // A renderer with nothing to show is still named, with an inverted box (1 > 0).
        Vec2 lo(1), hi(0);
        if (any) box(world, r.Object().Layer(), lo, hi);
        damage.Item(FrameDamage::kScene, uint64_t(uintptr_t(&r)), rk.key, lo, hi);
    }
    if (shadows.Redrew())
    {
        shadows.Footprints(footprints);
        for (const GlShadows::Footprint& f : footprints)
        {
            Vec2 lo, hi;
            box(f.world, -1, lo, hi);
            damage.Item(FrameDamage::kShadows, uint64_t(uintptr_t(f.caster)), f.key, lo, hi);
        }
    }
    else
        damage.Hold(FrameDamage::kShadows);
    damage.Ui(uiData);
}
