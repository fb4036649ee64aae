#pragma once
// Simple CPU particle effects: camera-facing sprites emitted at a rate and in timed bursts from a
// point, a sphere or a cone, moving under gravity and drag, fading and shrinking over their life.
// Particles live in world space, so moving the emitter leaves the live ones behind.
//
//   ParticleSystem* p = object->AddComponent<ParticleSystem>();
//   p->bursts = {{0.0f, 60}};       // burst mode: 60 sprites at once, no continuous emission
//   p->Play();                      // starts (or restarts) the effect
//   p->Stop();                      // no new particles; live ones fade out
//
// The renderer draws it as a transparent object with its first material ("Particles" shader:
// alpha blended; "Particles/Additive": added light) and the material's "_MainTex" (a soft dot when
// none is set). Its own random source is seeded from the engine's at each Play, so a run is
// reproducible for a given --seed.
#include "engine/core/Random.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"

#include <memory>
#include <vector>

class Texture2D;

enum class ParticleShape : uint8_t
{
    Point,
    Sphere,
    Cone
};

struct ParticleBurst
{
    float time = 0; ///< seconds after Play
    int count = 10;
};

struct Particle
{
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    float rotation = 0;      ///< degrees, in the screen plane
    float rotationSpeed = 0; ///< degrees per second
    Rgba color = Rgba::White();
};

/// One corner of a drawn sprite.
struct ParticleVertex
{
    Vec3 position;
    Vec2 uv;
    Rgba color;
};

class ParticleSystem : public Renderer
{
public:
    ParticleSystem();

    // Settings (set before Play; changing them while playing is fine too)
    float duration = 1;       ///< seconds of one emission cycle
    bool looping = false;     ///< start a new cycle when one ends
    bool playOnAwake = false; ///< starts by itself before its first frame
    float emissionRate = 0;   ///< particles per second while a cycle runs
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.1f;
    float coneAngle = 25; ///< degrees from the emitter's +y, for the cone
    float lifetimeMin = 0.8f, lifetimeMax = 1.4f;
    float speedMin = 1, speedMax = 3;
    float sizeMin = 0.05f, sizeMax = 0.15f;
    float sizeAtEnd = 0.2f;      ///< size factor at the end of a particle's life
    Rgba colorA = Rgba::White(); ///< start colours are drawn between A and B
    Rgba colorB = Rgba::White();
    float fadeIn = 0.05f;         ///< fraction of the life spent fading in
    float fadeOut = 0.5f;         ///< fraction of the life spent fading out
    Vec3 gravity{0, -2, 0};       ///< world units per second squared
    float drag = 0.5f;            ///< fraction of speed lost per second
    float rotationSpeedMax = 180; ///< sprites spin at up to this rate either way
    bool unscaledTime = false;    ///< run on real time (keeps playing while the game is paused)

    void Start() override;
    void Update() override;

    /// Starts a new cycle from the beginning (bursts fire again); live particles stay.
    void Play();
    /// Ends emission; live particles finish their lives, or vanish when `clear`.
    void Stop(bool clear = false);
    /// Emits `count` particles now, whether playing or not.
    void Emit(int count);
    /// Advances the simulation (Update calls this with the frame time).
    void Simulate(float dt);

    bool IsPlaying() const { return m_playing; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    int ParticleCount() const { return int(m_particles.size()); }
    const std::vector<Particle>& Particles() const { return m_particles; }
    float CycleTime() const { return m_time; }

    /// World box around the live particles (empty box at the emitter when none).
    Bounds WorldBounds() const;
    /// Appends four vertices per particle (quads: 0-1-2, 0-2-3, clockwise seen by the camera)
    /// facing a camera with the given world right and up axes.
    void AppendQuads(Vec3 cameraRight, Vec3 cameraUp, std::vector<ParticleVertex>& out) const;

    /// A shared soft round sprite (white, alpha falls off to the rim).
    static std::shared_ptr<Texture2D> SoftDotTexture();
    /// A shared four-pointed sparkle sprite.
    static std::shared_ptr<Texture2D> SparkleTexture();

private:
    void Spawn();
    std::vector<Particle> m_particles;
    RandomSource m_random;
    float m_time = 0;
    float m_emitDebt = 0;
    size_t m_nextBurst = 0;
    bool m_playing = false;
};
