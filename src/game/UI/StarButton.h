#pragma once
// One star of the stars bar (template "UserInterface/StarButton").
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class TweenAlpha;
class TweenPosition;
class TweenRotation;
class TweenScale;
class UiSprite;
class UiWidget;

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
