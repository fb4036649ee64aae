/*
 * Animates the three tutorial hands and removes them once their kind's flag is set, which each
 * Update polls. The tap and hold hands repeat a routine that scales the hand down and up, started
 * again whenever the last run has ended. The swipe hand leaves the movement to its tween and keeps
 * correcting where that tween ends. The flags are static, so a reset at the end of the file clears
 * them between games.
 */
#include "game/UI/TutorialFingers.h"

#include "engine/anim/Tween.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiTools.h"
#include "game/GameState.h"
#include "game/UI/ScreenSystem.h"

// ---- tap ----

void TutorialTapFinger::Start()
{
    // Press and release are two scale tweens on one object, told apart by name.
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
        // Leaving right after this keeps the line below from starting a new routine on an object
        // being destroyed.
        StopRoutine(m_AnimationRoutine);
        SceneObject::Destroy(&Object());
        return;
    }
    // One run is a single tap of about 1.25 s (0.75 s wait, press, 0.5 s, release). Starting it
    // again when it ends makes the loop.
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
    // Sets the swipe's end at once instead of a frame later. It has to follow SetPosition, since
    // the end is worked out relative to the finger's own place.
    Update();
}

// Carries the point through a chain of spaces: mesh centre to world, to the board camera's screen,
// to UI units, to world under the UI root, to the finger's local frame. `end` is written only on
// success.
bool TutorialSwipeFinger::SwipeEnd(Vec3& end) const
{
    const SceneObject* target = m_Target.Get();
    const Camera* cam = m_TargetCamera.Get();
    const UiCamera* ui = UiCamera::For(Object());
    if (!target || !cam || !ui || !ui->Root()) return false;
    // The object's own position serves when no mesh is found.
    Vec3 world = target->GetTransform().Position();
    const MeshFilter* filter = target->GetComponent<MeshFilter>();
    if (!filter) filter = target->GetComponentInChildren<MeshFilter>(true);
    if (filter && filter->mesh)
        world = filter->GetTransform().TransformPoint(filter->mesh->GetBounds().center);
    const Vec3 screen = cam->WorldToScreenPoint(world);
    // Written as a negated test so that a NaN depth is refused too.
    if (!(screen.z > 0.0f)) return false; // behind the camera
    const Vec2 uiPoint = ui->ScreenToUi({screen.x, screen.y});
    const Vec3 uiWorld = ui->Root()->GetTransform().TransformPoint(Vec3(uiPoint, 0.0f));
    end = GetTransform().InverseTransformPoint(uiWorld);
    end.z = 0.0f;
    return true;
}

void TutorialSwipeFinger::Update()
{
    if (sPlayerCompletedMove)
    {
        SceneObject::Destroy(&Object());
        return;
    }
    TweenPosition* swipe = m_Swipe.Get();
    // Looked up again on each update until it is found.
    if (!swipe) m_Swipe = swipe = UiTools::FindTween<TweenPosition>(Object(), "Swipe");
    if (!swipe) return;
    // Under a window the board takes no drag: the hand waits out of sight (and the screen holds
    // still), then starts its swipe afresh when the window has gone.
    SceneObject& hand = swipe->Object();
    const bool covered = Tollendal::Joinwright::UI::ScreenSystem::IsAnyWindowOpen();
    // True just when the hand's state has to change: covered but still active, or uncovered but
    // hidden. Otherwise the running tweens are left alone.
    if (covered == hand.ActiveSelf())
    {
        hand.SetActive(!covered);
        if (!covered)
            for (Tweener* t : hand.GetComponents<Tweener>())
            {
                t->ResetToBeginning();
                t->Sample(0);
            }
    }
    Vec3 end;
    // When no end can be worked out, the tween keeps the last one.
    if (!covered && SwipeEnd(end)) swipe->to = end;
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
        // With a fixed step of 0.02 s each update adds 0.01, so the bar drops back to 0 after
        // about 90 updates. Clearing the flag here lets the waiting routine go on.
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
    // Hands over to Update, which fills the bar and clears the flag; the release follows on a
    // later frame.
    m_AnimateProgress = true;
    while (m_AnimateProgress)
        co_await NextFrame{};
    UiTools::Restart(m_UpTween.Get());
}

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
// Without this, a move done in an earlier game could leave its flag set for the next one.
const GameStateReset kStaticsReset("TutorialFingers", GameStateKind::Play,
                                   []
                                   {
                                       TutorialTapFinger::sPlayerCompletedMove = false;
                                       TutorialSwipeFinger::sPlayerCompletedMove = false;
                                       TutorialHoldFinger::sPlayerCompletedMove = false;
                                   });
} // namespace
