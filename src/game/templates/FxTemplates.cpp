#include "game/templates/FxTemplates.h"

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"

#include <memory>

namespace
{
std::shared_ptr<Material> SparkMaterial()
{
    static std::shared_ptr<Material> material = []
    {
        auto m = std::make_shared<Material>("Particles/Additive");
        m->name = "FinalPieceSparks";
        m->renderQueue = RenderQueue::Transparent;
        m->SetTexture("_MainTex", ParticleSystem::SparkleTexture());
        return m;
    }();
    return material;
}

void BuildFinalPieceUnlock(SceneObject& root)
{
    // Sparks and golden dust bursting out around the finished object while it spins, then settling.
    SceneObject* burst = SceneObject::Create("Burst", &root);
    auto* fx = burst->AddComponent<ParticleSystem>();
    fx->duration = 1.2f;
    fx->looping = false;
    fx->playOnAwake = false;
    fx->emissionRate = 0;
    fx->bursts = {{0.0f, 70}, {0.35f, 30}};
    fx->maxParticles = 200;
    fx->shape = ParticleShape::Sphere;
    fx->shapeRadius = 1.2f;
    fx->lifetimeMin = 0.7f;
    fx->lifetimeMax = 1.5f;
    fx->speedMin = 1.5f;
    fx->speedMax = 4.0f;
    fx->sizeMin = 0.08f;
    fx->sizeMax = 0.22f;
    fx->sizeAtEnd = 0.2f;
    fx->colorA = Rgba(1.0f, 0.84f, 0.42f, 1.0f);
    fx->colorB = Rgba(1.0f, 1.0f, 0.92f, 1.0f);
    fx->gravity = Vec3(0.0f, -3.0f, 0.0f);
    fx->drag = 1.2f;
    fx->castShadows = false;
    fx->receiveShadows = false;
    fx->SetSharedMaterial(SparkMaterial());
}
} // namespace

void RegisterFxTemplates()
{
    if (!Templates::Exists("FX/FX_FinalPieceUnlock"))
        Templates::Register("FX/FX_FinalPieceUnlock", BuildFinalPieceUnlock);
}
