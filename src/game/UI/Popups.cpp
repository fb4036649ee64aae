#include "game/UI/Popups.h"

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

// ---- rating word ----

void TextPopUp::Spawn(const std::string& sText, Vec3 worldPos, Screw::ESCREWPRECISION precision)
{
    UiTools::PlaceOverWorld(Object(), worldPos);
    if (UiLabel* l = m_Label.Get()) l->SetText(sText);
    UiTools::Restart(m_FadeTween.Get());
    UiTools::Restart(m_PositionTween.Get());
    if (TweenScale* scale = m_ScaleTween.Get())
    {
        switch (precision)
        {
        case Screw::NICE:
            scale->curve = m_CurveNice;
            break;
        case Screw::GOOD:
            scale->curve = m_CurveGood;
            break;
        case Screw::GREAT:
            scale->curve = m_CurveGreat;
            break;
        case Screw::EXCELLENT:
            scale->curve = m_CurveExcellent;
            break;
        case Screw::PERFECT:
            scale->curve = m_CurvePerfect;
            break;
        }
        UiTools::Restart(scale);
    }
}

void TextPopUp::DeletePopUp()
{
    SceneObject::Destroy(&Object());
}

const std::string& TextPopUp::Text() const
{
    static const std::string none;
    return m_Label ? m_Label->Text() : none;
}

// ---- level completed ----

void LevelCompletedPopUp::Spawn(const std::string& sText)
{
    if (UiLabel* l = m_Label.Get()) l->SetText(sText);
    UiTools::Restart(m_FadeTween.Get());
    UiTools::Restart(m_PositionTween.Get());
    UiTools::Restart(m_ScaleTween.Get());
}

void LevelCompletedPopUp::DeletePopUp()
{
    SceneObject::Destroy(&Object());
}

// ---- coin reward ----

void PopupCoinReward::Spawn(int iAmount)
{
    m_ScaleTween_Intro = UiTools::FindTween<TweenScale>(Object(), "Intro");
    m_ScaleTween_Remove = UiTools::FindTween<TweenScale>(Object(), "Remove");
    m_Amount = iAmount;
    StartRoutine(_AnimateCoin());
}

Routine PopupCoinReward::_AnimateCoin()
{
    UiTools::Restart(m_ScaleTween_Intro.Get());
    if (UiLabel* l = m_LabelAmount.Get()) l->SetText(Cat(m_Amount));
    co_await WaitSeconds{2.0f};
    UiTools::Restart(m_ScaleTween_Remove.Get());
    UiTools::Restart(m_AlphaTween_Label.Get());
    UiTools::Restart(m_PositionTween.Get());
    co_await WaitSeconds{0.9f};
    Tollendal::Joinwright::UI::Screen_Main::m_TweenCoinsNow = true;
    SaveGame::AddRewardCoins(m_Amount); // the coins and one waiting circle reward fewer, in one save
    SaveGame::Save();
    m_CoinsAdded = true;
    if (m_FadedOut) SceneObject::Destroy(&Object());
}

void PopupCoinReward::FadedOut()
{
    // A removal animation shorter than the wait must not take the coins with it.
    m_FadedOut = true;
    if (m_CoinsAdded) SceneObject::Destroy(&Object());
}

// ---- star of the stars bar ----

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
        if (auto* entry = UiTools::FindTween<TweenPosition>(s->Object(), "Entry")) m_EntryTween = entry;
        if (auto* exit = UiTools::FindTween<TweenPosition>(s->Object(), "Exit")) m_ExitTween = exit;
    }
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
        m_AddStarFromPos = Vec3(w.x, w.y, 0.0f);
        t.SetPosition(m_AddStarFromPos);
        if (TweenPosition* entry = m_EntryTween.Get())
        {
            entry->SetEnabled(true);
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
    Invoke("HideIncomplete", 1.75f);
}

void StarButton::RemoveStar(Vec3 pos)
{
    UiWidget* helper = m_AnimHelperWidget.Get();
    if (helper) helper->GetTransform().SetPosition(pos);
    if (TweenPosition* exit = m_ExitTween.Get())
    {
        if (TweenPosition* entry = m_EntryTween.Get()) entry->SetEnabled(false);
        exit->from = m_AddStarToPos;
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

// ---- slot of the star circle ----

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
    if (TweenScale* t = m_TweenScale.Get()) t->ResetToBeginning();
}
