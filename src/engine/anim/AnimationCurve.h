#pragma once
// Key frames with in and out tangents, evaluated as cubic Hermite segments the way designer
// tools do; clamped to the first and last key outside their range.
#include <vector>

struct Keyframe
{
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve
{
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float t) const;
    const std::vector<Keyframe>& Keys() const { return m_keys; }
    void AddKey(Keyframe k);
    int Length() const { return int(m_keys.size()); }
    bool Empty() const { return m_keys.empty(); }

    /// A curve that holds `value` everywhere.
    static AnimationCurve Constant(float t0, float t1, float value);
    /// A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// Starts and ends with zero slope.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

private:
    std::vector<Keyframe> m_keys; // sorted by time
};
