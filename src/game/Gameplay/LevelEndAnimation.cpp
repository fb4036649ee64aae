/*
 * Plays the closing reveal of a board as overlapping coroutines. StartLevelEndAnimation regroups
 * the children under a new attach point, prepares a hidden master object and starts
 * _RunLevelEndAnimation, which waits between stages while the move, rotate, scale and spin
 * routines run beside it. Lift, tilt and squash act on the component's own object, the gather on
 * the pieces and the spins on the attach point, so the motions combine through the hierarchy. The
 * stages share the handles filled in before the sequence starts, and a routine whose target has
 * gone simply ends.
 */
#include "game/Gameplay/LevelEndAnimation.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/Gameplay/GameController.h"

using Tollendal::Joinwright::Gameplay::GameController;

namespace
{
constexpr float kLiftSeconds = 1.0f;
constexpr float kGatherSeconds = 0.25f;
// Counted from the start of the gather: at 0.1625 s of its 0.25 s the pieces are still closing in
// when the spin begins.
constexpr float kSpinDelay = 0.1625f;
// Counted from the start of the spins: 1.14 s is 0.39 s into the second one (0.75 + 0.39), so the
// swap of meshes happens in mid-turn.
constexpr float kRevealDelay = 1.14f;
const Vec3 kLiftPosition{0.0f, 5.0f, -2.5f};
constexpr float kTiltDegrees = -25.0f;
const Vec3 kSquashScale{0.75f, 1.0f, 0.75f};

struct SpinPhase
{
    float duration;
    AnimationCurve curve;
};
} // namespace

Transform* LevelEndAnimation::AttachPoint() const
{
    SceneObject* o = m_AttachPoint.Get();
    return o ? &o->GetTransform() : nullptr;
}

void LevelEndAnimation::StartLevelEndAnimation()
{
    SceneObject& self = Object();
    // Collected before the master object exists, so its renderer is not in the list that the
    // reveal switches off.
    for (MeshRenderer* r : self.GetComponentsInChildren<MeshRenderer>())
        if (r->IsActiveAndEnabled()) m_PieceRenderers.emplace_back(r);

    SceneObject* attach = SceneObject::Create("AttachPoint", &self);
    m_AttachPoint = Handle<SceneObject>(attach);
    // "AttachPoint" was created last, so it is the one child that stays.
    while (self.ChildCount() >= 2)
        self.Child(0)->SetParent(attach, true);

    SceneObject* master = SceneObject::Create("Master Object", attach);
    master->AddComponent<MeshFilter>()->mesh = m_MasterMesh;
    auto* masterRenderer = master->AddComponent<MeshRenderer>();
    if (!m_PieceRenderers.empty() && m_PieceRenderers.front())
        masterRenderer->SetSharedMaterial(m_PieceRenderers.front()->SharedMaterial());
    else
        Log::Warning(Cat("LevelEndAnimation: no wood piece under '", self.Name(),
                         "'; the finished object has no material to show"));
    // Inactive until the reveal; as a child of the attach point it then takes over the spin
    // already under way.
    master->SetActive(false);
    m_MasterMeshObject = Handle<SceneObject>(master);

    StartRoutine(_RunLevelEndAnimation());
}

Routine LevelEndAnimation::_RunLevelEndAnimation()
{
    Handle<SceneObject> self(&Object());
    Engine::Get().Audio().PlaySound("finalpiece_reveal");
    StartRoutine(MoveObjectToLocalPosition(self, kLiftPosition, kLiftSeconds));
    StartRoutine(RotateObjectToLocalRotation(self, Math::Euler(kTiltDegrees, 0.0f, 0.0f), kLiftSeconds));
    co_await WaitSeconds{kLiftSeconds};

    if (SceneObject* attach = m_AttachPoint.Get())
    {
        std::vector<Handle<SceneObject>> pieces;
        // The master object shares the attach point with the pieces and is left out, so the gather
        // does not move it.
        for (int i = 0; i < attach->ChildCount(); ++i)
            if (attach->Child(i) != m_MasterMeshObject.Get()) pieces.emplace_back(attach->Child(i));
        for (const auto& piece : pieces)
            StartRoutine(MoveObjectToLocalPosition(piece, Vec3(0.0f), kGatherSeconds));
    }
    StartRoutine(ScaleObjectToLocalScale(self, kSquashScale, kGatherSeconds));
    co_await WaitSeconds{kSpinDelay};

    StartRoutine(SpinAroundZ(m_AttachPoint));
    // Parented to the board object rather than the attach point, so the effect follows the board
    // but does not spin with the pieces.
    SceneObject* fx = Templates::Instantiate("FX/FX_FinalPieceUnlock", &Object());
    ParticleSystem* burst =
        (fx && fx->ChildCount() > 0) ? fx->Child(0)->GetComponent<ParticleSystem>() : nullptr;
    if (burst)
        burst->Play();
    else
        Log::Warning(
            "LevelEndAnimation: \"FX/FX_FinalPieceUnlock\" is missing or has no particle system on its "
            "first child; the reveal goes on without it");
    co_await WaitSeconds{kRevealDelay};

    for (const auto& r : m_PieceRenderers)
        if (r) r->SetEnabled(false);
    if (SceneObject* master = m_MasterMeshObject.Get()) master->SetActive(true);
    // Set while the spins still run: they last 2.25 s from 1.1625 s, so they end at about 3.41 s,
    // after this flag turns true.
    m_Finished = true;
}

Routine LevelEndAnimation::SpinAroundZ(Handle<SceneObject> trans)
{
    // The curves are copied now: the controller may be gone by the time a later phase starts.
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 1);
    GameController* gc = GameController::Instance();
    const SpinPhase phases[3] = {
        {0.75f, gc ? gc->m_EndPieceRotationCurve_Intro : linear},
        {0.5f, gc ? gc->m_EndPieceRotationCurve_Middle : linear},
        {1.0f, gc ? gc->m_EndPieceRotationCurve_End : linear},
    };
    for (int i = 0; i < 3; ++i)
    {
        // Looked up again for each phase, because the object may have been destroyed during the
        // wait before it.
        SceneObject* target = trans.Get();
        if (!target) co_return;
        auto* tween = target->AddComponent<TweenRotation>();
        tween->style = TweenStyle::Once;
        tween->ignoreTimeScale = false;
        tween->from = Vec3(0.0f);
        // A full turn ends in the orientation it started from, so the next phase can begin at 0
        // again without a jump.
        tween->to = Vec3(0.0f, 0.0f, -360.0f);
        tween->duration = phases[i].duration;
        tween->curve = phases[i].curve.Empty() ? linear : phases[i].curve;
        tween->ResetToBeginning();
        tween->PlayForward();
        if (i < 2) co_await WaitSeconds{phases[i].duration};
    }
}

// Steps by game time and rechecks the handle after every frame. With 0.1 s frames a 0.25 s move is
// drawn at fractions 0, 0.4 and 0.8; the timer then reaches 0.3 and the loop ends, so the last
// assignment is what lands it exactly on the target. A duration of 0 skips the loop, and with it
// the division.
Routine LevelEndAnimation::MoveObjectToLocalPosition(Handle<SceneObject> go, Vec3 targetPos,
                                                     float animDuration)
{
    if (!go) co_return;
    const Vec3 start = go->GetTransform().LocalPosition();
    for (float timer = 0.0f; timer < animDuration;)
    {
        if (!go) co_return;
        go->GetTransform().SetLocalPosition(Math::Slerp(start, targetPos, timer / animDuration));
        timer += Time::DeltaTime();
        co_await NextFrame{};
    }
    if (go) go->GetTransform().SetLocalPosition(targetPos);
}

Routine LevelEndAnimation::RotateObjectToLocalRotation(Handle<SceneObject> go, Quat targetRot,
                                                       float animDuration)
{
    if (!go) co_return;
    const Quat start = go->GetTransform().LocalRotation();
    // The start rotation is read once before the loop; reading it per frame would compound the
    // easing.
    for (float timer = 0.0f; timer < animDuration;)
    {
        if (!go) co_return;
        go->GetTransform().SetLocalRotation(Math::Slerp(start, targetRot, timer / animDuration));
        timer += Time::DeltaTime();
        co_await NextFrame{};
    }
    if (go) go->GetTransform().SetLocalRotation(targetRot);
}

Routine LevelEndAnimation::ScaleObjectToLocalScale(Handle<SceneObject> go, Vec3 targetScale,
                                                   float animDuration)
{
    if (!go) co_return;
    const Vec3 start = go->GetTransform().LocalScale();
    for (float timer = 0.0f; timer < animDuration;)
    {
        if (!go) co_return;
        go->GetTransform().SetLocalScale(Math::Slerp(start, targetScale, timer / animDuration));
        timer += Time::DeltaTime();
        co_await NextFrame{};
    }
    // The last loop step stays below fraction 1, so the exact scale is set here.
    if (go) go->GetTransform().SetLocalScale(targetScale);
}
