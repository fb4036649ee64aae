#pragma once
// Camera shake: put it on the camera's object and call Shake(). Each shake is a burst of smooth noise
// on the camera's position (along its own right, up and forward axes) and rotation (pitch, yaw,
// roll) that rises over `fadeIn` seconds and dies away over `fadeOut`. Several shakes add up.
//
// The offset is applied after every per-frame call (LateUpdate) on top of the camera's rest pose and
// taken back before the next one is applied, so code that places the camera (fitting it to the
// screen, say) keeps working: a pose set by someone else during a shake becomes the new rest pose.
// Shakes run on real time and hold still while the game is paused.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

struct CameraShakeSettings
{
    float magnitude = 1.0f;                     ///< overall strength (scales both influences)
    float roughness = 14.0f;                    ///< how fast it wobbles, in noise steps per second
    float fadeIn = 0.03f;                       ///< seconds to full strength
    float fadeOut = 0.45f;                      ///< seconds from full strength to rest
    Vec3 positionInfluence{0.06f, 0.08f, 0.0f}; ///< world units along the camera's right, up, forward
    Vec3 rotationInfluence{0.8f, 0.5f, 1.2f};   ///< degrees of pitch, yaw and roll
};

class CameraShake : public Component
{
public:
    /// The settings Shake() uses (the game's designer-set shake).
    CameraShakeSettings settings;

    void LateUpdate() override;
    void OnDisable() override;

    /// Starts a shake with `settings`.
    void Shake() { Shake(settings); }
    void Shake(const CameraShakeSettings& s);
    /// Ends every shake: at once (camera back to rest now) or by fading them out.
    void StopAll(bool immediately);
    int ActiveShakes() const { return int(m_shakes.size()); }

    /// The offset applied in the last frame, in the camera's own axes (position) and degrees (rotation).
    Vec3 PositionOffset() const { return m_posOffset; }
    Vec3 RotationOffset() const { return m_rotOffset; }
    /// The pose the camera returns to when the shakes end (its parent's frame).
    Vec3 RestPosition() const { return m_restPos; }
    Quat RestRotation() const { return m_restRot; }

private:
    struct Instance
    {
        CameraShakeSettings s;
        float age = 0;
        float fadeOutFrom = -1; ///< age at which a fade-out was requested (-1: the normal envelope)
        uint32_t seed = 0;
    };
    static float Envelope(const Instance& i);
    static float Noise(uint32_t seed, int channel, float t);
    void Restore();

    std::vector<Instance> m_shakes;
    Vec3 m_posOffset{0}, m_rotOffset{0};
    Vec3 m_restPos{0};
    Quat m_restRot{1, 0, 0, 0};
    Vec3 m_appliedPos{0};
    Quat m_appliedRot{1, 0, 0, 0};
    bool m_applied = false;
};
