#include "game/UI/TutorialFingers.h"

#include "engine/anim/Tween.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiTools.h"
#include "game/GameState.h"

// ---- tap ----

void TutorialTapFinger::Start()
{
    m_UpTween = UiTools::FindTween<TweenScale>(Object(), "Up");
    m_DownTween = UiTools::FindTween<TweenScale>(Object(), "Down");
    sPlayerCompletedMove = false;
    if (UiSprite* sprite = m_Sprite.Get())
        sprite->GetTransform().SetRotation(Math::AngleAxis(m_FingerRotation, Vec3(0, 0, 1)));
    GetTransform().SetLocalPosition(m_FingerPosition);
}

void TutorialTapFinger::Update()
{
    if (sPlayerCompletedMove)
    {
        StopRoutine(m_AnimationRoutine);
        SceneObject::Destroy(&Object());
        return;
    }
    if (!m_AnimationRoutine.IsRunning()) m_AnimationRoutine = StartRoutine(_AnimateFinger());
}

Routine TutorialTapFinger::_AnimateFinger()
{
    co_await WaitSeconds{0.75f};
    UiTools::Restart(m_DownTween.Get());
    co_await WaitSeconds{0.5f};
    UiTools::Restart(m_UpTween.Get());
}

// ---- swipe ----

void TutorialSwipeFinger::OnEnable()
{
    sPlayerCompletedMove = false;
}

void TutorialSwipeFinger::Start()
{
    GetTransform().SetPosition(m_FingerPosition);
}

void TutorialSwipeFinger::Update()
{
    if (sPlayerCompletedMove) SceneObject::Destroy(&Object());
}

// ---- hold ----

void TutorialHoldFinger::Start()
{
    m_UpTween = UiTools::FindTween<TweenScale>(Object(), "Up");
    m_DownTween = UiTools::FindTween<TweenScale>(Object(), "Down");
    sPlayerCompletedMove = false;
    if (UiProgressBar* bar = m_ProgressBar.Get()) bar->SetValue(0);
}

void TutorialHoldFinger::Update()
{
    if (m_AnimateProgress)
    {
        m_Progress += 0.5f * Time::State().fixedDeltaTime;
        if (m_Progress >= 0.9f)
        {
            m_Progress = 0;
            m_AnimateProgress = false;
        }
    }
    if (UiProgressBar* bar = m_ProgressBar.Get()) bar->SetValue(m_Progress);
    if (sPlayerCompletedMove)
    {
        StopRoutine(m_AnimationRoutine);
        SceneObject::Destroy(&Object());
        return;
    }
    if (!m_AnimationRoutine.IsRunning()) m_AnimationRoutine = StartRoutine(_AnimateFinger());
}

Routine TutorialHoldFinger::_AnimateFinger()
{
    co_await WaitSeconds{0.75f};
    UiTools::Restart(m_DownTween.Get());
    co_await WaitSeconds{0.5f};
    m_AnimateProgress = true;
    while (m_AnimateProgress)
        co_await NextFrame{};
    UiTools::Restart(m_UpTween.Get());
}

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
const GameStateReset kStaticsReset("TutorialFingers", GameStateKind::Play,
                                   []
                                   {
                                       TutorialTapFinger::sPlayerCompletedMove = false;
                                       TutorialSwipeFinger::sPlayerCompletedMove = false;
                                       TutorialHoldFinger::sPlayerCompletedMove = false;
                                   });
} // namespace
