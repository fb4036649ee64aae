/*
 * Switches one slot between the full and the empty star and plays its pulse. Both run as short
 * routines when the slot is active; a hidden slot still takes its new state, but its pulse is
 * dropped.
 */
#include "game/UI/StarCircleButton.h"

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

void StarCircleButton::UpdateState(bool bFilled)
{
    m_IsFilled = bFilled;
    // A slot of a hidden circle runs no routines: it shows its state at once.
    if (Object().ActiveInHierarchy())
        StartRoutine(_UpdateState(bFilled));
    else
        ApplyState(bFilled);
}

Routine StarCircleButton::_UpdateState(bool bFilled)
{
    // The pulse waits the same 0.1 s, so one asked for along with a fill keeps in step with the
    // new sprite.
    co_await WaitSeconds{0.1f};
    ApplyState(bFilled);
}

void StarCircleButton::ApplyState(bool bFilled)
{
    UiSprite* sprite = m_StarSprite.Get();
    if (bFilled)
    {
        if (sprite) sprite->SetSprite("star_full");
        return;
    }
    // Emptying also ends the sparkle and the pulse, which would otherwise go on over an empty
    // star. Filling starts neither; that is left to PlayScaleAnimation.
    if (UiSparkle* fx = m_FX.Get()) fx->Stop();
    if (sprite) sprite->SetSprite("star_empty");
    if (TweenScale* t = m_TweenScale.Get()) t->SetEnabled(false);
}

void StarCircleButton::PlayScaleAnimation()
{
    if (Object().ActiveInHierarchy()) StartRoutine(_PlayScaleAnimation());
}

Routine StarCircleButton::_PlayScaleAnimation()
{
    co_await WaitSeconds{0.1f};
    Engine::Get().Audio().PlaySound("star_pling");
    if (UiSparkle* fx = m_FX.Get()) fx->Play();
    if (TweenScale* t = m_TweenScale.Get())
    {
        t->duration = 0.75f;
        UiTools::Restart(t);
    }
}

void StarCircleButton::ResetScale()
{
    // Rewinds the pulse without switching the tween on or off.
    if (TweenScale* t = m_TweenScale.Get()) t->ResetToBeginning();
}
