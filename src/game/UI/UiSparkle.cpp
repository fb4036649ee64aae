/*
 * Moves a ring of sprites by hand, without a particle system. Play creates the sprites, Update
 * places them all from one shared age, and Clear destroys them. m_Sparks and m_Directions run in
 * parallel: the same index means the same sparkle.
 */
#include "game/UI/UiSparkle.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSprite.h"

#include <algorithm>
#include <cmath>

void UiSparkle::Play()
{
    // Playing again during a burst replaces it, so sparkles don't pile up.
    Clear();
    m_Playing = true;
    m_Age = 0;
    // Turns the whole ring at random so that bursts differ; the spacing stays even, 45 degrees for
    // 8 sparkles.
    const float turn = Random::Range(0.0f, 6.2831853f);
    for (int i = 0; i < count; ++i)
    {
        const float a = turn + 6.2831853f * float(i) / float(std::max(1, count));
        SceneObject* o = SceneObject::Create("Sparkle", &Object());
        auto* s = o->AddComponent<UiSprite>();
        s->SetSprite(sprite);
        s->SetSize({size, size});
        s->color = color;
        s->depth = depth;
        m_Sparks.emplace_back(s);
        m_Directions.push_back({std::cos(a), std::sin(a)});
    }
}

void UiSparkle::Stop()
{
    m_Playing = false;
    Clear();
}

// A burst cut off by disabling doesn't resume when the object is enabled again.
void UiSparkle::OnDisable()
{
    Stop();
}

void UiSparkle::Clear()
{
    for (auto& h : m_Sparks)
        if (UiSprite* s = h.Get()) SceneObject::Destroy(&s->Object());
    m_Sparks.clear();
    m_Directions.clear();
}

void UiSparkle::Update()
{
    if (!m_Playing) return;
    m_Age += Time::DeltaTime();
    // A lifetime of 0 or less ends the burst at once instead of dividing by it.
    const float t = lifetime > 0 ? m_Age / lifetime : 1.0f;
    if (t >= 1.0f)
    {
        if (looping)
            Play();
        else
            Stop();
        // Play and Stop have both changed the lists, so this frame's placing is skipped.
        return;
    }
    // Fast at first, then slowing. With the defaults, at t = 0.5 a sparkle is at 0.75 of the
    // radius (82.5 units), its size is 28 and its alpha 0.75.
    const float ease = 1.0f - (1.0f - t) * (1.0f - t);
    for (size_t i = 0; i < m_Sparks.size(); ++i)
        if (UiSprite* s = m_Sparks[i].Get())
        {
            s->GetTransform().SetLocalPosition(Vec3(m_Directions[i] * (radius * ease), 0.0f));
            s->GetTransform().SetLocalEulerAngles({0, 0, 180.0f * t});
            const float k = 1.0f - 0.6f * t;
            s->SetSize({size * k, size * k});
            s->SetAlpha(1.0f - t * t);
        }
}
