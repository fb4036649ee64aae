/*
 * Fills in popup labels, restarts their tweens and pays out coin rewards. The two text popups only
 * start their animations and wait for DeletePopUp to remove them. The coin reward runs a timed
 * routine instead, and its removal depends on two events that may come in either order.
 */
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
    // The curve is chosen before the restart, so the scale tween plays with the one for this
    // rating from its beginning.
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
    // A reference is returned, so the empty text has to outlive the call.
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
    // Both scale tweens sit on the same object and are told apart by name. They are looked up
    // before the routine starts, because it restarts them.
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
    // Raised before the balance changes, so the main screen can already see it when the new amount
    // arrives.
    Tollendal::Joinwright::UI::Screen_Main::m_TweenCoinsNow = true;
    SaveGame::AddRewardCoins(m_Amount); // the coins and one waiting circle reward fewer, in one save
    SaveGame::Save();
    m_CoinsAdded = true;
    // Whichever comes second, the payment here or FadedOut, destroys the popup. Destroying it
    // earlier would end the routine before the coins are added.
    if (m_FadedOut) SceneObject::Destroy(&Object());
}

void PopupCoinReward::FadedOut()
{
    // A removal animation shorter than the wait must not take the coins with it.
    m_FadedOut = true;
    if (m_CoinsAdded) SceneObject::Destroy(&Object());
}
