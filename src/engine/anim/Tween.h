#pragma once
// Value tweens: a component that moves one value of its object from `from` to `to` over `duration`
// along `curve`, once, looping or ping-pong. Set up in templates, restarted by code:
//
//   Tweener* t = Tweener::Find(obj, "Intro");   // by reference name
//   t->ResetToBeginning(); t->PlayForward();     // rewind, then play (enables the tween)
//
// Tweens advance in the frame's tween phase, after routines. A tween playing once disables itself
// at its end and calls its finished listeners.
#include "engine/anim/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

enum class TweenStyle : uint8_t
{
    Once,
    Loop,
    PingPong
};

/// Something whose alpha a TweenAlpha can drive (UI widgets, fading renderers).
class IAlphaTarget
{
public:
    virtual ~IAlphaTarget() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

class Tweener : public Component
{
public:
    std::string m_TweenName; ///< the reference name ("Intro", "Remove", …)
    float duration = 1;
    float delay = 0;
    TweenStyle style = TweenStyle::Once;
    /// Loop only: seconds the tween rests at its start between two rounds (a hint that pauses
    /// between its repeats). 0: the next round follows at once.
    float loopRest = 0;
    /// Seconds between two values it shows while it plays (0: every frame). A hint that loops on a
    /// still screen moves at a gentler rate, and the frames in between have nothing to redraw; its
    /// clock keeps running, and the ends and rests are shown when they come.
    float frameStep = 0;
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
    bool ignoreTimeScale = true;

    void OnEnable() override;
    void OnDisable() override;

    /// Goes back to the start of the current direction without sampling.
    void ResetToBeginning();
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    /// Enables the tween and plays it in the given direction from where it is.
    void Play(bool forward);
    /// Jumps to the start (0) or the end (1) and applies that value.
    void Sample(float factor, bool finished = false);
    float Factor() const { return m_factor; }
    bool IsPlayingForward() const { return m_direction > 0; }

    /// Listeners called when a Once tween reaches its end.
    void AddOnFinished(std::function<void()> f) { m_onFinished.push_back(std::move(f)); }
    void ClearOnFinished() { m_onFinished.clear(); }

    /// Tween with this reference name on `object` (not its children), or nullptr.
    static Tweener* Find(const SceneObject& object, std::string_view name);
    /// Every tween with this reference name on `object` and its descendants.
    static std::vector<Tweener*> FindAll(const SceneObject& object, std::string_view name);

    /// Engine tween phase.
    void Advance(float gameDelta, float realDelta);
    /// Seconds, on the tween's own clock (real time when it ignores the time scale, else game
    /// time), before it moves its value again: what is left of its delay or its rest between
    /// rounds; while it plays with a `frameStep`, until its next value or its end, whichever
    /// comes first; else 0 while it plays.
    float QuietFor() const;
    /// True while it plays with a `frameStep` (not in its delay or rest): between two of its
    /// values the screen need not change even though it plays.
    bool Paced() const { return frameStep > 0 && m_delayLeft <= 0 && m_restLeft <= 0; }

protected:
    /// Applies the curve-mapped factor to the value.
    virtual void OnSample(float value, bool finished) = 0;

private:
    float m_factor = 0;
    float m_delayLeft = 0;
    float m_restLeft = 0;
    float m_direction = 1;
    float m_sinceShown = 0; ///< seconds since the value last shown, with `frameStep`
    bool m_started = false;
    std::vector<std::function<void()>> m_onFinished;
};

class TweenPosition : public Tweener
{
public:
    Vec3 from{0}, to{0};
    bool worldSpace = false;
    void SetStartToCurrent();

protected:
    void OnSample(float v, bool) override;
};

class TweenRotation : public Tweener
{
public:
    Vec3 from{0}, to{0}; ///< local Euler angles in degrees, interpolated per angle
protected:
    void OnSample(float v, bool) override;
};

class TweenScale : public Tweener
{
public:
    Vec3 from{1}, to{1};

protected:
    void OnSample(float v, bool) override;
};

class TweenAlpha : public Tweener
{
public:
    float from = 1, to = 1;

protected:
    void OnSample(float v, bool) override;
};
