#pragma once
// One screw of a plank. It drops into its hole when it is created; on every frame in which its plank
// is being screwed it turns and sinks at a speed set by the player's rating, with a looping sound and
// a vibration that stops 0.15 s after the player lets go. Its depth gives its progress 0-1.
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/services/Audio.h"

class SceneObject;

namespace Tollendal::Joinwright::Gameplay
{
class Screw : public Component
{
public:
    /// Rating of a screw press; the closer to the meter's centre, the better.
    enum ESCREWPRECISION : int
    {
        NICE = 0,
        GOOD = 1,
        GREAT = 2,
        EXCELLENT = 3,
        PERFECT = 4,
    };

    /// Seconds to drive the screw fully in at factor 1.0 (PERFECT).
    float m_ScrewDuration = 1.0f;
    /// The moving part: turns about its own up axis and sinks along its parent's y axis.
    Handle<SceneObject> m_Screw;
    /// Holds the head mesh of the current screw kind.
    Handle<MeshFilter> m_ScrewHead;
    Handle<Renderer> m_ScrewBodyRenderer;
    /// Renderer of the head (every material slot takes the screw material).
    Handle<Renderer> m_ScrewHeadRenderer;
    /// Distance the moving part sinks.
    float m_ScrewDepth = 0.1f;
    /// Turning speed at factor 1.0, degrees per second.
    float m_RotationSpeed = 360.0f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Speed factor of a rating (1.0 for a value outside NICE-PERFECT).
    static float SpeedFactor(ESCREWPRECISION precision);
    /// Looping sound event of a rating, or nullptr for a value outside NICE-PERFECT.
    static const char* SoundEvent(ESCREWPRECISION precision);

    /// (start y - y of the moving part) / depth, clamped to 0-1; 1 once the screw is in (even at a
    /// depth of 0); 0 without a moving part.
    float GetScrewProgress() const;
    bool IsCompleted() const { return m_IsFinished; }
    /// False when the screw has no moving part and so can never go in.
    bool CanBeDriven() const { return bool(m_Screw); }
    /// One screw request for this frame. A request made while a window is open waits for it to close.
    void UpdateScrewing(ESCREWPRECISION screwPrecision);
    /// Applies the selected screw kind's head mesh and material.
    void UpdateScrewHeadAndMaterial();

    /// The screw moved in this frame.
    bool ScrewingThisFrame() const { return m_ScrewingThisFrame; }
    /// Progress gained in this frame (0 when it did not move).
    float ProgressLastFrame() const { return m_ProgressLastFrame; }

    JW_MESSAGE_TABLE();

    /// Stops the continuous vibration; scheduled by name 0.15 s after the last request.
    void StopHapticsDelayed();

private:
    friend struct ScrewTestAccess;
    Routine _DropScrewIn();
    void StopSound();

    Vec3 m_ScrewPosition{0.0f};
    float m_ScrewStartY = 0.0f;
    float m_ScrewEndY = 0.0f;
    bool m_IsFinished = false;
    bool m_ScrewingThisFrame = false;
    float m_ProgressLastFrame = 0.0f;
    bool m_IsHapticActive = false;
    AudioHandle m_AudioHandle = 0;
    bool m_ActivelyScrewing = false;
    bool m_SetUp = false;
    ESCREWPRECISION m_ScrewPrecision = NICE;
};
} // namespace Tollendal::Joinwright::Gameplay
