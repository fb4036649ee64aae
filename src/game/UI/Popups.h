#pragma once
// Small feedback pieces of the UI: the rating word over the board, the level-completed banner, the
// coin reward popup that pays its coins, one star of the stars bar and one slot of the star circle.
// Each lives on its own template and drives the value tweens set up there.
#include "engine/anim/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/Gameplay/Screw.h"

#include <string>

class TweenAlpha;
class TweenPosition;
class TweenRotation;
class TweenScale;
class UiLabel;
class UiSprite;
class UiWidget;
class UiSparkle;

/// A rating or praise word shown over a point of the 3D scene; it removes itself when its fade ends.
class TextPopUp : public Component
{
public:
    Handle<UiLabel> m_Label;
    Handle<TweenAlpha> m_FadeTween;
    Handle<TweenPosition> m_PositionTween;
    Handle<TweenScale> m_ScaleTween;
    AnimationCurve m_CurveNice, m_CurveGood, m_CurveGreat, m_CurveExcellent, m_CurvePerfect;

    void Spawn(const std::string& sText, Vec3 worldPos,
               Tollendal::Joinwright::Gameplay::Screw::ESCREWPRECISION precision);
    void DeletePopUp();
    const std::string& Text() const;
};

/// The "completed" banner at the end of a level.
class LevelCompletedPopUp : public Component
{
public:
    Handle<UiLabel> m_Label;
    Handle<TweenAlpha> m_FadeTween;
    Handle<TweenPosition> m_PositionTween;
    Handle<TweenScale> m_ScaleTween;

    void Spawn(const std::string& sText);
    void DeletePopUp();
};

/// Shows a coin amount, flies toward the coin counter and adds the coins 2.9 s after it appears.
class PopupCoinReward : public Component
{
public:
    Handle<TweenAlpha> m_AlphaTween_Label;
    Handle<TweenPosition> m_PositionTween;
    Handle<UiLabel> m_LabelAmount;

    void Spawn(int iAmount);
    /// Called by the template when the removal animation ends; the popup goes once its coins are in.
    void FadedOut();
    bool CoinsAdded() const { return m_CoinsAdded; }

private:
    Routine _AnimateCoin();
    Handle<TweenScale> m_ScaleTween_Intro;
    Handle<TweenScale> m_ScaleTween_Remove;
    int m_Amount = 0;
    bool m_CoinsAdded = false;
    bool m_FadedOut = false;
};

/// One star of the stars bar: an outline until earned, then a star that flies in from the finished
/// plank and later out into the star circle.
class StarButton : public Component
{
public:
    Handle<UiSprite> m_StarSprite;
    Handle<TweenPosition> m_ExitTween;
    Handle<TweenPosition> m_EntryTween;
    Handle<TweenScale> m_ScaleTween;
    Handle<TweenRotation> m_RotationTween;
    Handle<UiSprite> m_IncompleteStar;
    Handle<TweenAlpha> m_IncompleteStarTween;
    Handle<UiWidget> m_AnimHelperWidget;

    void Init();
    void AddStar(Vec3 pos);
    void RemoveStar(Vec3 pos);
    void SetInvisible();
    bool IsEarned() const { return m_IsEarned; }
    Vec3 AddStarFromPos() const { return m_AddStarFromPos; }

    JW_MESSAGE_TABLE();

private:
    void HideIncomplete();
    Vec3 m_AddStarFromPos{-100, 600, 0};
    Vec3 m_AddStarToPos{0, 0, 0};
    bool m_IsEarned = false;
};

/// One slot of the star circle.
class StarCircleButton : public Component
{
public:
    Handle<UiSprite> m_StarSprite;
    Handle<TweenScale> m_TweenScale;
    Handle<UiSparkle> m_FX;

    bool IsFilled() const { return m_IsFilled; }
    /// The flag changes at once; the sprite follows 0.1 s later.
    void UpdateState(bool bFilled);
    /// 0.1 s later: the pulse, the sparkle and "star_pling".
    void PlayScaleAnimation();
    void ResetScale();

private:
    Routine _UpdateState(bool bFilled);
    Routine _PlayScaleAnimation();
    void ApplyState(bool bFilled);
    bool m_IsFilled = false;
};
