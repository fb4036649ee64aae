#pragma once
// The three tutorial hands. Each kind has a flag the game sets once the player has done the move the
// hand shows; every live hand of that kind then removes itself on its next frame. A new hand clears
// its kind's flag (the tap and hold hands before their first frame, the swipe hand when enabled).
// The screen system creates them under the UI camera from their templates.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Camera;
class SceneObject;
class TweenPosition;
class TweenScale;
class UiProgressBar;
class UiSprite;

/// Taps a button (the screw button, the shop button, the shop's screw unlock button).
class TutorialTapFinger : public Component
{
public:
    /// Set when the tapped action was done; cleared by each new tap finger.
    static inline bool sPlayerCompletedMove = false;

    Handle<UiSprite> m_Sprite;
    /// Local position under the UI camera's object, in UI units.
    Vec3 m_FingerPosition{0};
    /// Rotation of the hand about the screen's z axis, in degrees.
    float m_FingerRotation = 0;

    void Start() override;
    void Update() override;

private:
    Routine _AnimateFinger();
    Handle<TweenScale> m_UpTween;
    Handle<TweenScale> m_DownTween;
    RoutineRef m_AnimationRoutine;
};

/// Shows dragging a shape from the shapes bar to its outline (the swipe itself is the template's
/// animation).
class TutorialSwipeFinger : public Component
{
public:
    /// Set when the player starts dragging any shape.
    static inline bool sPlayerCompletedMove = false;

    /// World position where the swipe starts (a shape button's position).
    Vec3 m_FingerPosition{0};
    /// Where the swipe ends: the middle of this object's mesh (the active chalk outline) where
    /// `m_TargetCamera` shows it on the screen. Without them the hand moves straight up.
    Handle<SceneObject> m_Target;
    Handle<Camera> m_TargetCamera;

    void OnEnable() override;
    void Start() override;
    /// Follows the target's place on the screen (the board may still be sliding in).
    void Update() override;
    /// The end of the swipe in the finger's own UI frame, or false without a target on screen.
    bool SwipeEnd(Vec3& end) const;

private:
    Handle<TweenPosition> m_Swipe; ///< the hand's "Swipe" tween, found once
};

/// Shows pressing and holding, with a bar that fills while the hand holds.
class TutorialHoldFinger : public Component
{
public:
    /// Set when a screw has been driven fully in.
    static inline bool sPlayerCompletedMove = false;

    Handle<UiProgressBar> m_ProgressBar;

    void Start() override;
    void Update() override;

private:
    Routine _AnimateFinger();
    Handle<TweenScale> m_UpTween;
    Handle<TweenScale> m_DownTween;
    RoutineRef m_AnimationRoutine;
    bool m_AnimateProgress = false;
    float m_Progress = 0;
};
