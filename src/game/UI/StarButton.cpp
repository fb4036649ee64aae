/*
 * Runs one star's life in the stars bar by switching its two sprites and starting tweens on them.
 * Init brings back the outline, AddStar flies the star in to its place, and RemoveStar flies it
 * out again. Both flights end with a delayed call, made by method name, that hides a sprite once
 * the movement is over; the names are the ones listed in the message table. RemoveStar leaves the
 * earned flag set, and Init is what clears it.
 */
#include "game/UI/StarButton.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/UiTools.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/Screen_Main.h"
#include "game/UI/UiSparkle.h"

using Tollendal::Joinwright::Gameplay::Screw;

void StarButton::Init()
{
    if (UiSprite* s = m_StarSprite.Get()) s->SetEnabled(false);
    if (UiSprite* s = m_IncompleteStar.Get()) s->SetEnabled(true);
    if (TweenAlpha* t = m_IncompleteStarTween.Get())
    {
        t->SetEnabled(false);
        t->ResetToBeginning();
    }
    if (UiSprite* s = m_StarSprite.Get())
    {
        // The lookup by name tells the two position tweens on the same object apart. A failed
        // lookup keeps the handle set earlier.
        if (auto* entry = UiTools::FindTween<TweenPosition>(s->Object(), "Entry")) m_EntryTween = entry;
        if (auto* exit = UiTools::FindTween<TweenPosition>(s->Object(), "Exit")) m_ExitTween = exit;
    }
    // None of these may move the star before AddStar or RemoveStar starts it. Unset handles are
    // skipped.
    for (Tweener* t : std::initializer_list<Tweener*>{m_ExitTween.Get(), m_EntryTween.Get(),
                                                      m_ScaleTween.Get(), m_RotationTween.Get()})
        if (t) t->SetEnabled(false);
    m_IsEarned = false;
    UiTools::Restart(m_IncompleteStarTween.Get());
}

void StarButton::AddStar(Vec3 pos)
{
    UiSprite* star = m_StarSprite.Get();
    m_IsEarned = true;
    if (star)
    {
        star->SetEnabled(true);
        Transform& t = star->GetTransform();
        UiTools::PlaceOverWorld(star->Object(), pos);
        const Vec3 w = t.Position();
        // Placing the star over the board point can give it a depth; z is set to 0 so that the
        // flight starts in the z = 0 plane.
        m_AddStarFromPos = Vec3(w.x, w.y, 0.0f);
        t.SetPosition(m_AddStarFromPos);
        if (TweenPosition* entry = m_EntryTween.Get())
        {
            entry->SetEnabled(true);
            // Read after the world position is set, because the tween works in the parent's space.
            // The end, m_AddStarToPos, is the parent's origin.
            entry->from = t.LocalPosition();
            entry->to = m_AddStarToPos;
            entry->duration = 1.75f;
            entry->ResetToBeginning();
            entry->PlayForward();
        }
    }
    if (TweenScale* scale = m_ScaleTween.Get())
    {
        const float r = Random::Range(1.5f, 2.25f);
        scale->to = Vec3(r);
        UiTools::Restart(scale);
    }
    if (TweenRotation* spin = m_RotationTween.Get())
    {
        spin->duration = Random::Range(0.75f, 2.5f);
        UiTools::Restart(spin);
    }
    Engine::Get().Audio().PlaySound("star_pling");
    // The same 1.75 s as the entry flight: the outline stays until the star lands on it. Change
    // both together.
    Invoke("HideIncomplete", 1.75f);
}

void StarButton::RemoveStar(Vec3 pos)
{
    UiWidget* helper = m_AnimHelperWidget.Get();
    // The helper turns the world position into a local one. The result fits the star only if both
    // share the same parent space.
    if (helper) helper->GetTransform().SetPosition(pos);
    if (TweenPosition* exit = m_ExitTween.Get())
    {
        // Entry and exit move the same object, so a flight still under way has to stop first.
        if (TweenPosition* entry = m_EntryTween.Get()) entry->SetEnabled(false);
        exit->from = m_AddStarToPos;
        // Without a helper the start and the end are equal: the star stays put for 0.5 s and then
        // disappears.
        exit->to = helper ? helper->GetTransform().LocalPosition() : m_AddStarToPos;
        exit->duration = 0.5f;
        UiTools::Restart(exit);
    }
    Invoke("SetInvisible", 0.5f);
}

void StarButton::SetInvisible()
{
    if (UiSprite* s = m_StarSprite.Get()) s->SetEnabled(false);
}

void StarButton::HideIncomplete()
{
    if (UiSprite* s = m_IncompleteStar.Get()) s->SetEnabled(false);
}

const MessageTable& StarButton::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(StarButton, HideIncomplete),
        JW_HANDLER(StarButton, SetInvisible),
    });
    return table;
}
