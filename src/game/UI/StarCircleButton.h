#pragma once
// One slot of the star circle of the level-end sequence.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class TweenScale;
class UiSparkle;
class UiSprite;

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
