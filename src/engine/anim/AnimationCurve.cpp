/*
 * Keeps key frames sorted by time and interpolates between the two around a requested time. The
 * constructors sort and AddKey inserts in place, which lets Evaluate find its segment by binary
 * search. The static builders make two-key curves through the same sorting constructor.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys))
{
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys))
{
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(Keyframe k)
{
    // A key whose time is already taken goes after its equals, matching the stable sort.
    auto it = std::upper_bound(m_keys.begin(), m_keys.end(), k.time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    m_keys.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const
{
    if (m_keys.empty()) return 0;
    if (m_keys.size() == 1 || t <= m_keys.front().time) return m_keys.front().value;
    if (t >= m_keys.back().time) return m_keys.back().value;
    // Here t lies strictly between the first and last times, so both neighbours exist.
    auto it = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                               [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // A key's infinite tangent means a step (as designer tools treat "constant" keys).
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    // Tangents are slopes per unit of time, hence the factor dt below. Flat keys (0, 0) and (2,
    // 10) at t = 0.5 give s = 0.25, h01 = 0.15625 and a result of 1.5625.
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value)
{
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1)
{
    // Equal times get slope 0 instead of a division by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1)
{
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}
