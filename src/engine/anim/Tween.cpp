#include "engine/anim/Tween.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

void Tweener::OnEnable()
{
    Engine::Get().Register(this);
    if (!m_started)
    {
        m_started = true;
        m_delayLeft = delay;
    }
}

void Tweener::OnDisable()
{
    Engine::Get().Unregister(this);
}

void Tweener::ResetToBeginning()
{
    m_factor = m_direction > 0 ? 0.0f : 1.0f;
    m_delayLeft = delay;
    m_restLeft = 0;
    m_sinceShown = 0;
}

void Tweener::Play(bool forward)
{
    m_direction = forward ? 1.0f : -1.0f;
    m_delayLeft = delay;
    SetEnabled(true);
}

void Tweener::Sample(float factor, bool finished)
{
    m_factor = Math::Clamp01(factor);
    OnSample(curve.Empty() ? m_factor : curve.Evaluate(m_factor), finished);
}

float Tweener::QuietFor() const
{
    if (!Paced()) return std::max(m_delayLeft, m_restLeft);
    // Its end is shown when it comes, even between two values.
    const float toEnd = (m_direction > 0 ? 1.0f - m_factor : m_factor) * std::max(duration, 0.0f);
    return std::max(0.0f, std::min(frameStep - m_sinceShown, toEnd));
}

void Tweener::Advance(float gameDelta, float realDelta)
{
    float dt = ignoreTimeScale ? realDelta : gameDelta;
    if (m_delayLeft > 0)
    {
        m_delayLeft -= dt;
        if (m_delayLeft > 0) return;
        dt = -m_delayLeft;
        m_delayLeft = 0;
    }
    if (m_restLeft > 0)
    {
        m_restLeft -= dt;
        if (m_restLeft > 0) return;
        dt = -m_restLeft;
        m_restLeft = 0;
    }
    float step = duration > 0 ? dt / duration : 1e6f;
    float f = m_factor + step * m_direction;
    switch (style)
    {
    case TweenStyle::Once:
        // Only the end it is heading for finishes it (a frame of zero time changes nothing).
        if (m_direction > 0 ? f >= 1 : f <= 0)
        {
            Sample(m_direction > 0 ? 1.0f : 0.0f, true);
            SetEnabled(false);
            auto listeners = m_onFinished;
            for (auto& l : listeners)
                l();
            return;
        }
        break;
    case TweenStyle::Loop:
        if ((f > 1 || f < 0) && loopRest > 0)
        {
            // Back to the start, which it holds for the rest; the time past the end counts
            // towards the rest, and what is left over of that towards the next round.
            const float past = (m_direction > 0 ? f - 1 : -f) * std::max(duration, 1e-6f);
            const float start = m_direction > 0 ? 0.0f : 1.0f;
            m_restLeft = loopRest - past;
            if (m_restLeft > 0)
            {
                Sample(start, false);
                return;
            }
            f = start + m_direction * std::min(1.0f, -m_restLeft / std::max(duration, 1e-6f));
            m_restLeft = 0;
        }
        if (f > 1 || f < 0) f -= std::floor(f);
        break;
    case TweenStyle::PingPong:
        if (f > 1 || f < 0)
        {
            // Position on the 0 -> 1 -> 0 wave of period 2, however many ends this step passed.
            float u = m_direction > 0 ? m_factor : 2.0f - m_factor;
            u = std::fmod(u + step, 2.0f);
            if (u < 0) u += 2.0f;
            f = u <= 1.0f ? u : 2.0f - u;
            m_direction = u < 1.0f ? 1.0f : -1.0f;
        }
        break;
    }
    if (frameStep > 0)
    {
        // A frame a little early still shows the next value, so a 60 Hz screen shows every second one.
        m_sinceShown += dt;
        if (m_sinceShown < 0.75f * frameStep)
        {
            m_factor = Math::Clamp01(f);
            return;
        }
        m_sinceShown = 0;
    }
    Sample(f, false);
}

Tweener* Tweener::Find(const SceneObject& object, std::string_view name)
{
    for (auto& c : object.Components())
        if (auto* t = dynamic_cast<Tweener*>(c.get()))
            if (t->IsAlive() && t->m_TweenName == name) return t;
    return nullptr;
}

std::vector<Tweener*> Tweener::FindAll(const SceneObject& object, std::string_view name)
{
    std::vector<Tweener*> out;
    for (Tweener* t : object.GetComponentsInChildren<Tweener>(true))
        if (t->m_TweenName == name) out.push_back(t);
    return out;
}

void TweenPosition::SetStartToCurrent()
{
    from = worldSpace ? GetTransform().Position() : GetTransform().LocalPosition();
}

void TweenPosition::OnSample(float v, bool)
{
    Vec3 p = from + (to - from) * v;
    if (worldSpace)
        GetTransform().SetPosition(p);
    else
        GetTransform().SetLocalPosition(p);
}

void TweenRotation::OnSample(float v, bool)
{
    GetTransform().SetLocalRotation(Math::Euler(from + (to - from) * v));
}

void TweenScale::OnSample(float v, bool)
{
    GetTransform().SetLocalScale(from + (to - from) * v);
}

void TweenAlpha::OnSample(float v, bool)
{
    float a = from + (to - from) * v;
    for (auto& c : Object().Components())
        if (auto* t = dynamic_cast<IAlphaTarget*>(c.get())) t->SetAlpha(a);
}
