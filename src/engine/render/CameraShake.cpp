#include "engine/render/CameraShake.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace
{
uint32_t Hash(uint32_t x)
{
    return HashU32(x);
}

/// -1..1 for lattice point k of a channel.
float Lattice(uint32_t seed, int channel, int k)
{
    uint32_t h = Hash(seed ^ Hash(uint32_t(channel) * 0x9E3779B9u + uint32_t(k)));
    return float(h & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
}
} // namespace

float CameraShake::Noise(uint32_t seed, int channel, float t)
{
    // Smoothly interpolated value noise: one random value per step, eased between steps.
    float f = std::floor(t);
    int k = int(f);
    float u = t - f;
    u = u * u * (3 - 2 * u);
    return Math::LerpUnclamped(Lattice(seed, channel, k), Lattice(seed, channel, k + 1), u);
}

float CameraShake::Envelope(const Instance& i)
{
    const CameraShakeSettings& s = i.s;
    float in = s.fadeIn > 0 ? Math::Clamp01(i.age / s.fadeIn) : 1.0f;
    float start = i.fadeOutFrom >= 0 ? i.fadeOutFrom : std::max(0.0f, s.fadeIn);
    float out = 1.0f;
    if (i.age > start) out = s.fadeOut > 0 ? Math::Clamp01(1.0f - (i.age - start) / s.fadeOut) : 0.0f;
    return in * out * out; // eased tail: a thump, then a quick settle
}

void CameraShake::Shake(const CameraShakeSettings& s)
{
    Instance i;
    i.s = s;
    i.seed = Random::Source().NextU32();
    m_shakes.push_back(i);
}

void CameraShake::StopAll(bool immediately)
{
    if (immediately)
    {
        m_shakes.clear();
        Restore();
        return;
    }
    for (Instance& i : m_shakes)
        if (i.fadeOutFrom < 0 || i.fadeOutFrom > i.age) i.fadeOutFrom = std::max(i.age, 0.0f);
}

void CameraShake::Restore()
{
    Transform& t = GetTransform();
    if (m_applied)
    {
        // The camera still holds the shaken pose exactly as it was stored: put the rest pose back.
        // Someone else placed the camera after the shake did: their pose is the new rest pose.
        if (t.LocalPosition() == m_appliedPos) t.SetLocalPosition(m_restPos);
        if (t.LocalRotation() == m_appliedRot) t.SetLocalRotation(m_restRot);
    }
    m_applied = false;
    m_posOffset = m_rotOffset = Vec3(0);
}

void CameraShake::OnDisable()
{
    Restore();
}

void CameraShake::LateUpdate()
{
    const TimeState& time = Engine::Get().Time();
    const float dt = time.paused ? 0.0f : time.unscaledDeltaTime;
    Transform& t = GetTransform();
    Restore();
    if (m_shakes.empty()) return;

    for (Instance& i : m_shakes)
        i.age += dt;
    m_shakes.erase(std::remove_if(m_shakes.begin(), m_shakes.end(),
                                  [](const Instance& i)
                                  {
                                      float start =
                                          i.fadeOutFrom >= 0 ? i.fadeOutFrom : std::max(0.0f, i.s.fadeIn);
                                      return i.age >= start + std::max(0.0f, i.s.fadeOut);
                                  }),
                   m_shakes.end());
    if (m_shakes.empty()) return;

    for (const Instance& i : m_shakes)
    {
        float k = Envelope(i) * i.s.magnitude;
        float n = i.age * i.s.roughness;
        Vec3 p{Noise(i.seed, 0, n), Noise(i.seed, 1, n), Noise(i.seed, 2, n)};
        Vec3 r{Noise(i.seed, 3, n), Noise(i.seed, 4, n), Noise(i.seed, 5, n)};
        m_posOffset += p * i.s.positionInfluence * k;
        m_rotOffset += r * i.s.rotationInfluence * k;
    }
    m_restPos = t.LocalPosition();
    m_restRot = t.LocalRotation();
    m_appliedPos = m_restPos + m_restRot * m_posOffset;
    m_appliedRot = Math::Normalize(m_restRot * Math::Euler(m_rotOffset));
    t.SetLocalPosition(m_appliedPos);
    t.SetLocalRotation(m_appliedRot);
    // Keep the pose as the transform stored it (it normalises rotations once more), so the next
    // frame recognises its own offset bit for bit and takes exactly that back; comparing with the
    // value handed in let a shaken pose now and then pass for someone else's and become the rest.
    m_appliedPos = t.LocalPosition();
    m_appliedRot = t.LocalRotation();
    m_applied = true;
}
