#pragma once
// Small feedback pieces of the UI: the rating word over the board, the level-completed banner and the
// coin reward popup that pays its coins. Each lives on its own template and drives the value tweens
// set up there. The stars bar's star and the star circle's slot have files of their own (included
// here for the files that found them here).
#include "engine/anim/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/Gameplay/Screw.h"
#include "game/UI/StarButton.h"
#include "game/UI/StarCircleButton.h"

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
