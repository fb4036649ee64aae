/*
 * Builds the scene's materials and screw meshes in code and hands them out as shared instances,
 * and fills the particle template for the final piece. The getters create their object on first
 * request and keep it in a function-local static, with indices clamped to the valid range. Since
 * callers share one instance, a change made to it shows on each object using it; variants such as
 * the drag copies are therefore cloned before they are altered.
 */
#include "game/Looks/GameLooks.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "game/Looks/ScrewMeshes.h"
#include "game/Looks/WoodTextures.h"

#include <array>

namespace GameLooks
{
namespace
{
// An index out of range takes the nearest end, so it can never leave a table: with n = 6, -1 gives
// 0 and 9 gives 5.
int Clamp(int i, int n)
{
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

std::shared_ptr<Material> Make(const char* name, const char* shader, Rgba color,
                               int queue = RenderQueue::Geometry)
{
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->SetColor(color);
    m->renderQueue = queue;
    return m;
}

// Wood textures repeat every few board units: a piece shows a stretch of grain, not a pattern.
constexpr float kWoodTiling = 0.3f;

/// How each finish catches the light.
struct WoodLook
{
    Rgba swatch; ///< the finish's colour at a glance (shop buttons, icons)
    float glossiness;
    float specular;
};
// Row order must match WoodName and the Finish values, as one index selects from all three.
constexpr std::array<WoodLook, kWoodCount> kWoodLooks{{
    {Rgba::Hex(0xd9c27a), 0.45f, 0.14f}, // Bamboo: waxy culm
    {Rgba::Hex(0x9c7b5b), 0.15f, 0.05f}, // Distressed: dry, dull
    {Rgba::Hex(0x4f8fc0), 0.55f, 0.22f}, // Painted: satin paint
    {Rgba::Hex(0xc08a4f), 0.38f, 0.12f}, // Oak: oiled
    {Rgba::Hex(0xe0c49a), 0.25f, 0.08f}, // Plywood: raw veneer
    {Rgba::Hex(0xe85d5d), 0.78f, 0.45f}, // Plastic: moulded gloss
}};

std::shared_ptr<Texture2D> WoodTexture(int i)
{
    static std::array<std::shared_ptr<Texture2D>, kWoodCount> cache;
    auto& t = cache[size_t(Clamp(i, kWoodCount))];
    // The index is cast straight to a Finish, so reordering that enum would put the wrong grain on
    // a finish.
    if (!t) t = MakeWoodTexture(Finish(Clamp(i, kWoodCount)));
    return t;
}
} // namespace

// These names also become the names of the wood materials and, with a prefix, of the drag copies.
const char* WoodName(int i)
{
    static const std::array<const char*, kWoodCount> names{"Bamboo", "Distressed", "Painted",
                                                           "Oak",    "Plywood",    "Plastic"};
    return names[size_t(Clamp(i, kWoodCount))];
}

const char* ScrewName(int i)
{
    static const std::array<const char*, kScrewCount> names{"Type1", "Type2", "Type3",
                                                            "Type4", "Type5", "Type6"};
    return names[size_t(Clamp(i, kScrewCount))];
}

Rgba WoodSwatchColor(int i)
{
    return kWoodLooks[size_t(Clamp(i, kWoodCount))].swatch;
}

std::shared_ptr<Material> WoodMaterial(int i)
{
    static std::array<std::shared_ptr<Material>, kWoodCount> cache;
    const int k = Clamp(i, kWoodCount);
    // A reference to the slot, so the assignment below fills the cache itself.
    auto& m = cache[size_t(k)];
    if (!m)
    {
        m = Make(WoodName(k), "Wood", Rgba::White());
        m->SetTexture("_MainTex", WoodTexture(k));
        // Scale in the first two components, no offset in the others.
        m->SetColor("_MainTex_ST", Rgba(kWoodTiling, kWoodTiling, 0, 0));
        m->SetColor("_SwatchColor", kWoodLooks[size_t(k)].swatch);
        m->SetFloat("_Glossiness", kWoodLooks[size_t(k)].glossiness);
        m->SetFloat("_Specular", kWoodLooks[size_t(k)].specular);
    }
    return m;
}

std::shared_ptr<Mesh> ScrewHeadMesh(int i, ScrewDetail detail)
{
    static std::array<std::shared_ptr<Mesh>, kScrewCount * 2> cache;
    const int k = Clamp(i, kScrewCount);
    // Two slots per kind, board first and close-up second: kind 2 in close-up uses slot 5, and
    // kind 5 uses 10 and 11, the last of the 12.
    auto& m = cache[size_t(k * 2 + (detail == ScrewDetail::Close ? 1 : 0))];
    if (!m) m = BuildScrewHead(ScrewHead(k), detail);
    return m;
}

std::shared_ptr<Material> ScrewMaterial(int i)
{
    // The rows follow the order of ScrewName; the colour is a packed hex value that Rgba::Hex
    // unpacks.
    struct MetalLook
    {
        uint32_t color;
        float glossiness, metallic;
    };
    // Zinc steel, brass, black oxide, copper, blue anodised, chrome.
    static const std::array<MetalLook, kScrewCount> looks{{{0xb8bcc2, 0.75f, 1.0f},
                                                           {0xd4af37, 0.8f, 1.0f},
                                                           {0x3a3d42, 0.55f, 0.6f},
                                                           {0xc7814a, 0.75f, 1.0f},
                                                           {0x5fa6d6, 0.7f, 0.8f},
                                                           {0xe6e8ea, 0.95f, 1.0f}}};
    static std::array<std::shared_ptr<Material>, kScrewCount> cache;
    const int k = Clamp(i, kScrewCount);
    auto& m = cache[size_t(k)];
    if (!m)
    {
        m = Make(ScrewName(k), "Metal", Rgba::Hex(looks[size_t(k)].color));
        m->SetFloat("_Glossiness", looks[size_t(k)].glossiness);
        m->SetFloat("_Metallic", looks[size_t(k)].metallic);
    }
    return m;
}

std::shared_ptr<Mesh> ScrewHeadShadowMesh()
{
    // The static's initialiser runs once, on the first call, and later calls share the mesh.
    static std::shared_ptr<Mesh> m = BuildScrewHeadShadow();
    return m;
}

std::shared_ptr<Mesh> ScrewBodyShadowMesh()
{
    static std::shared_ptr<Mesh> m = BuildScrewBodyShadow();
    return m;
}

std::shared_ptr<Mesh> ScrewBodyMesh(ScrewDetail detail)
{
    // Both versions are built on the first call, whichever one is asked for.
    static std::shared_ptr<Mesh> board = BuildScrewBody(ScrewDetail::Board);
    static std::shared_ptr<Mesh> close = BuildScrewBody(ScrewDetail::Close);
    return detail == ScrewDetail::Close ? close : board;
}

std::shared_ptr<Material> ChalkMaterial()
{
    static auto m = []
    {
        // In the transparent queue because its alpha is below 1. The colour's 0.9 is separate from
        // "_TintColor", so fading the tint leaves it as it is.
        auto mat = Make("Chalk", "Chalk", Rgba(1, 1, 1, 0.9f), RenderQueue::Transparent);
        mat->SetColor("_TintColor", Rgba(1, 1, 1, 1));
        mat->SetTexture("_MainTex", MakeChalkTexture());
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> BoardMaterial()
{
    static auto m = []
    {
        auto mat = Make("Board", "Matte", Rgba::White()); // large and flat: lit without highlights
        mat->SetTexture("_MainTex", MakeWoodTexture(Finish::Board));
        // A smaller scale than the pieces' 0.3, so for equal texture coordinates the grain comes
        // out nearly twice as large (0.3 / 0.16 = 1.875).
        mat->SetColor("_MainTex_ST", Rgba(0.16f, 0.16f, 0, 0));
        mat->SetColor("_SwatchColor", Rgba::Hex(0x5a3e2b));
        mat->SetFloat("_Glossiness", 0.3f);
        mat->SetFloat("_Specular", 0.08f);
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> BackgroundMaterial()
{
    static auto m = []
    {
        auto mat = Make("Background", "Unlit", Rgba::White(), RenderQueue::Background);
        mat->SetTexture("_MainTex", MakeBackdropTexture());
        mat->SetColor("_SwatchColor", Rgba::Hex(0xf3e6d3));
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> DragCopyMaterial()
{
    static auto m = []
    {
        // Cloned from Oak, because changing the queue and tint on the shared material would turn
        // the placed oak pieces see-through as well.
        auto mat = WoodMaterial(3)->Clone();
        mat->name = "DragCopy";
        mat->renderQueue = RenderQueue::Transparent;
        mat->SetColor("_bLayerColorA", Rgba(1, 1, 1, 0.6f));
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> DragCopyMaterial(int wood)
{
    // One clone per finish, kept so that repeated drags do not create new materials.
    static std::array<std::shared_ptr<Material>, kWoodCount> cache;
    const int k = Clamp(wood, kWoodCount);
    auto& m = cache[size_t(k)];
    if (!m)
    {
        m = WoodMaterial(k)->Clone();
        m->name = std::string("DragCopy_") + WoodName(k);
        m->renderQueue = RenderQueue::Transparent;
        // Taken from the plain drag copy so the tint is defined in one place. It is read when the
        // clone is made; a later change there does not reach clones already cached.
        m->SetColor("_bLayerColorA", DragCopyMaterial()->GetColor("_bLayerColorA"));
    }
    return m;
}

void BuildFinalPieceUnlockFx(SceneObject& root)
{
    // The template's first child carries the particle system (the level end starts it).
    SceneObject* burst = SceneObject::Create("Burst", &root);
    auto* ps = burst->AddComponent<ParticleSystem>();
    // Two bursts, 70 sparks at once and 40 more after 0.12 seconds, 110 in all. Both fall within
    // the half-second duration; with lifetimes up to 1.5 the last spark is gone after about 1.6
    // seconds.
    ps->bursts = {{0.0f, 70}, {0.12f, 40}};
    ps->duration = 0.5f;
    ps->looping = false;
    ps->shape = ParticleShape::Sphere;
    ps->shapeRadius = 0.6f;
    ps->speedMin = 2.5f;
    ps->speedMax = 6.5f;
    ps->lifetimeMin = 0.7f;
    ps->lifetimeMax = 1.5f;
    ps->sizeMin = 0.18f;
    ps->sizeMax = 0.42f;
    // Below the starting sizes, so the sparks shrink as they die; the glow further down ends large
    // instead.
    ps->sizeAtEnd = 0.15f;
    ps->gravity = {0, -4.5f, 0};
    ps->drag = 1.6f;
    ps->colorA = Rgba::Hex(0xffe27a);
    ps->colorB = Rgba::Hex(0xfff6dc);
    ps->fadeOut = 0.6f;
    ps->sortingOrder = 10;
    ps->castShadows = false; // light, not matter: sparks neither cast nor take shadows
    ps->receiveShadows = false;
    // The shader and texture are changed on a clone, since the component's shared material may
    // serve other particle systems too.
    auto mat = ps->SharedMaterial()->Clone();
    mat->SetShader("Particles/Additive");
    mat->SetTexture("_MainTex", ParticleSystem::SparkleTexture());
    ps->SetSharedMaterial(mat);

    // Soft confetti-like glow puffs behind the sparkles.
    SceneObject* glow = SceneObject::Create("Glow", &root);
    auto* g = glow->AddComponent<ParticleSystem>();
    // One burst of fewer, larger and slower particles than the sparkles, with no gravity, so they
    // hang around the centre while the sparks fly out and fall.
    g->bursts = {{0.0f, 24}};
    g->duration = 0.3f;
    g->shape = ParticleShape::Sphere;
    g->shapeRadius = 0.4f;
    g->speedMin = 0.5f;
    g->speedMax = 2.0f;
    g->lifetimeMin = 0.5f;
    g->lifetimeMax = 0.9f;
    g->sizeMin = 0.8f;
    g->sizeMax = 1.6f;
    g->sizeAtEnd = 1.6f;
    g->gravity = {0, 0, 0};
    g->colorA = Rgba(1.0f, 0.93f, 0.7f, 0.45f);
    g->colorB = Rgba(1.0f, 0.98f, 0.9f, 0.35f);
    g->fadeIn = 0.1f;
    g->fadeOut = 0.7f;
    // Nothing else has to start the glow. It must stay the second child, because the level end
    // looks for the burst in the first.
    g->playOnAwake = true;
    g->castShadows = false;
    g->receiveShadows = false;
}
} // namespace GameLooks
