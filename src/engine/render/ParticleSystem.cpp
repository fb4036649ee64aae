/*
 * Simulates world-space sprites on the CPU and turns them into camera-facing quads. Update picks a
 * time step for Simulate, which ages, moves and removes the live particles, then emits new ones
 * from the bursts and the continuous rate through Emit, which calls Spawn up to the particle cap.
 * Play resets the cycle clock, the emission remainder and the burst cursor that Simulate then
 * advances. WorldBounds and AppendQuads only read the particles, so they reflect whatever the last
 * step or emission left.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

ParticleSystem::ParticleSystem()
{
    castShadows = false;
    receiveShadows = false;
    auto m = std::make_shared<Material>("Particles");
    m->name = "Particles";
    m->renderQueue = RenderQueue::Transparent;
    m->SetTexture("_MainTex", SoftDotTexture());
    sharedMaterials.push_back(std::move(m));
}

void ParticleSystem::Start()
{
    if (playOnAwake && !m_playing) Play();
}

void ParticleSystem::Update()
{
    const TimeState& t = Engine::Get().Time();
    // With unscaledTime a paused clock gives a step of 0, which Simulate ignores, so the particles
    // freeze in place.
    Simulate(unscaledTime ? (t.paused ? 0.0f : t.unscaledDeltaTime) : t.deltaTime);
}

void ParticleSystem::Play()
{
    // Two 32-bit draws make the 64-bit seed, so each Play also advances the engine's shared source
    // for its other users.
    m_random.Seed(Random::Source().NextU32() | (uint64_t(Random::Source().NextU32()) << 32));
    // The burst cursor only moves forward and stops at the first burst not yet due, so the list
    // must be in time order. The stable sort keeps bursts of equal time in the order they were
    // set.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    m_time = 0;
    m_emitDebt = 0;
    m_nextBurst = 0;
    m_playing = true;
    // Bursts at time 0 appear in the frame of the call, not one frame later.
    while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= 0)
        Emit(bursts[m_nextBurst++].count);
}

void ParticleSystem::Stop(bool clear)
{
    m_playing = false;
    if (clear) m_particles.clear();
}

void ParticleSystem::Emit(int count)
{
    // Whatever exceeds maxParticles is dropped, not postponed: with 990 alive and a cap of 1000,
    // Emit(60) adds 10. A zero or negative count adds nothing.
    for (int i = 0; i < count && int(m_particles.size()) < maxParticles; ++i)
        Spawn();
}

void ParticleSystem::Spawn()
{
    const Transform& tr = GetTransform();
    Particle p;
    Vec3 dir{0, 1, 0};
    Vec3 offset{0};
    switch (shape)
    {
    case ParticleShape::Point:
    case ParticleShape::Sphere:
    {
        // Uniform direction on the sphere.
        float z = m_random.Range(-1.0f, 1.0f);
        // A uniform height with a uniform angle covers the sphere evenly, because slices of equal
        // height have equal area. The max below keeps rounding from feeding sqrt a negative
        // number.
        float a = m_random.Range(0.0f, 2.0f * Math::kPi);
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = {r * std::cos(a), z, r * std::sin(a)};
        // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a draw
        // of 0.125 lands at half the radius. Point uses the same directions without the offset.
        if (shape == ParticleShape::Sphere) offset = dir * (shapeRadius * std::cbrt(m_random.Value()));
        break;
    }
    case ParticleShape::Cone:
    {
        float maxA = Math::Clamp(coneAngle, 0.0f, 180.0f) * Math::kDeg2Rad;
        // Drawing the cosine rather than the angle spreads directions evenly over the cap. At 25
        // degrees it lies between about 0.906 and 1; at 180 degrees the cap is the whole sphere.
        float cosA = m_random.Range(std::cos(maxA), 1.0f);
        float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        float phi = m_random.Range(0.0f, 2.0f * Math::kPi);
        dir = {sinA * std::cos(phi), cosA, sinA * std::sin(phi)};
        // Area grows with the square of the radius, so the square root fills the base disc evenly.
        // Reusing phi makes each particle lean outwards from the axis on the side where it starts.
        float rr = shapeRadius * std::sqrt(m_random.Value());
        offset = {rr * std::cos(phi), 0, rr * std::sin(phi)};
        break;
    }
    }
    p.position = tr.TransformPoint(offset);
    // Normalizing keeps the speed within speedMin to speedMax whatever length the transformed
    // direction has.
    p.velocity = Math::Normalize(tr.TransformDirection(dir)) * m_random.Range(speedMin, speedMax);
    // The floor keeps the lifetime above zero, as age is later divided by it.
    p.lifetime = std::max(0.01f, m_random.Range(lifetimeMin, lifetimeMax));
    p.size = m_random.Range(sizeMin, sizeMax);
    p.rotation = m_random.Range(0.0f, 360.0f);
    p.rotationSpeed = m_random.Range(-rotationSpeedMax, rotationSpeedMax);
    p.color = Math::Lerp(colorA, colorB, m_random.Value());
    m_particles.push_back(p);
}

void ParticleSystem::Simulate(float dt)
{
    if (dt <= 0) return;
    // Age and move the live ones first, so particles born this step start at the emitter.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : m_particles)
    {
        p.age += dt;
        // Position uses the velocity already updated in this step. The factor is clamped at 0, so
        // a large drag or a long step stops a particle instead of reversing it; drag 0.5 over 0.1
        // s keeps 0.95 of the speed.
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
    }
    // Removing the expired before emitting frees their places under maxParticles for this step's
    // new particles.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.age >= p.lifetime; }),
                      m_particles.end());
    // A stopped system gets this far, so its live particles still move and expire.
    if (!m_playing) return;

    m_time += dt;
    while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= m_time)
        Emit(bursts[m_nextBurst++].count);
    if (emissionRate > 0)
    {
        // The fraction is carried over so that low rates hold at any frame rate: 10 per second
        // over 0.16 s gives 1.6, so one is emitted and 0.6 stays for the next step.
        m_emitDebt += emissionRate * dt;
        int n = int(m_emitDebt);
        m_emitDebt -= float(n);
        Emit(n);
    }
    if (m_time >= duration)
    {
        if (looping)
        {
            // The overshoot carries into the next cycle, so loops do not drift: with duration 1, a
            // time of 1.05 becomes 0.05. The lower limit avoids fmod by zero, which would give
            // NaN.
            m_time = std::fmod(m_time, std::max(duration, 1e-3f));
            m_nextBurst = 0;
            // Bursts that fall within the carried-over time fire now instead of a step late.
            while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= m_time)
                Emit(bursts[m_nextBurst++].count);
        }
        else
            m_playing = false;
    }
}

Bounds ParticleSystem::WorldBounds() const
{
    if (m_particles.empty()) return {GetTransform().Position(), Vec3(0)};
    Vec3 mn = m_particles[0].position, mx = mn;
    float s = 0;
    for (const Particle& p : m_particles)
    {
        mn = glm::min(mn, p.position);
        mx = glm::max(mx, p.position);
        // A full size is used as margin although a quad reaches only about 0.71 of it from its
        // centre, at the corners, so any rotation fits. A sizeAtEnd above 1 widens it for growing
        // sprites.
        s = std::max(s, p.size * std::max(1.0f, sizeAtEnd));
    }
    return Bounds::FromMinMax(mn - Vec3(s), mx + Vec3(s));
}

void ParticleSystem::AppendQuads(Vec3 right, Vec3 up, std::vector<ParticleVertex>& out) const
{
    out.reserve(out.size() + m_particles.size() * 4);
    for (const Particle& p : m_particles)
    {
        float t = p.lifetime > 0 ? Math::Clamp01(p.age / p.lifetime) : 1.0f;
        float alpha = 1;
        if (fadeIn > 0 && t < fadeIn) alpha = t / fadeIn;
        // Where the two fades overlap the lower alpha wins. With fadeOut 0.5, a particle at 0.75
        // of its life has alpha 0.5.
        if (fadeOut > 0 && t > 1 - fadeOut) alpha = std::min(alpha, (1 - t) / fadeOut);
        float half = 0.5f * p.size * Math::LerpUnclamped(1.0f, sizeAtEnd, t);
        float a = p.rotation * Math::kDeg2Rad;
        // Both axes turn by the same angle, so the sprite stays square and in the camera's plane.
        Vec3 r = (right * std::cos(a) + up * std::sin(a)) * half;
        Vec3 u = (up * std::cos(a) - right * std::sin(a)) * half;
        Rgba c = p.color;
        c.a *= alpha;
        // Clockwise as the camera sees it: bottom-left, top-left, top-right, bottom-right.
        out.push_back({p.position - r - u, {0, 0}, c});
        out.push_back({p.position - r + u, {0, 1}, c});
        out.push_back({p.position + r + u, {1, 1}, c});
        out.push_back({p.position + r - u, {1, 0}, c});
    }
}

namespace
{
std::shared_ptr<Texture2D> MakeSprite(const char* name, float (*shape)(float, float))
{
    const int n = 64;
    auto t = std::make_shared<Texture2D>(n, n, true, true);
    t->name = name;
    t->wrap = TextureWrap::Clamp;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Samples pixel centres mapped to -1..1, so column 0 gives -0.984 and column 63 gives
            // 0.984, and the sprite is symmetric.
            float u = (float(x) + 0.5f) / float(n) * 2 - 1, v = (float(y) + 0.5f) / float(n) * 2 - 1;
            t->SetPixel(x, y, {1, 1, 1, Math::Clamp01(shape(u, v))});
        }
    t->Apply();
    return t;
}
} // namespace

std::shared_ptr<Texture2D> ParticleSystem::SoftDotTexture()
{
    static std::shared_ptr<Texture2D> t = MakeSprite("SoftDot",
                                                     [](float u, float v)
                                                     {
                                                         float d = std::sqrt(u * u + v * v);
                                                         // Falls from 1 at the centre to 0 at distance 1 and
                                                         // stays 0 in the corners; the cubic then flattens
                                                         // both ends so no rim shows.
                                                         float k = Math::Clamp01(1 - d);
                                                         return k * k * (3 - 2 * k);
                                                     });
    return t;
}

std::shared_ptr<Texture2D> ParticleSystem::SparkleTexture()
{
    static std::shared_ptr<Texture2D> t =
        MakeSprite("Sparkle",
                   [](float u, float v)
                   {
                       float d = std::sqrt(u * u + v * v);
                       // The core ends at about 0.45 of the half width; squaring below sharpens
                       // the falloff, and max keeps the overlap with the rays from exceeding 1.
                       float core = Math::Clamp01(1 - d * 2.2f);
                       // Two thin rays along the axes, fading towards the tips.
                       float rays =
                           std::max(Math::Clamp01(1 - std::abs(u) * 9) * Math::Clamp01(1 - std::abs(v)),
                                    Math::Clamp01(1 - std::abs(v) * 9) * Math::Clamp01(1 - std::abs(u)));
                       return std::max(core * core, rays * rays);
                   });
    return t;
}
