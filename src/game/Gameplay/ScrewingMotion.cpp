// The active plank's motion while its screws go in: it hinges about one of its other screws (or the
// middle of two of them) and levels out, as if the screws pulled it down, then snaps to its resting
// pose, sinks briefly into the board and reports the finished piece.
#include "engine/anim/Tween.h"
#include "engine/render/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Gameplay/Plank.h"
#include "game/UI/UiEvents.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace Tollendal::Joinwright::Gameplay
{
namespace
{
/// Share of the overall progress over which the hinge pose of two or three screws blends into the
/// end pose.
constexpr float kEndBlendFrom = 0.75f;

/// k / (k - p + 1): the share of the remaining travel covered by a step of k ending at progress p.
float ShareOfRemaining(float delta, float progress)
{
    // With a gain of 0.1 that ends at 0.6, 0.5 was left before the step, so the share is 0.2.
    // Applying such shares to the current pose frame after frame gives even travel, and a step
    // that ends at 1 covers all that is left. A denominator near zero means nothing was left,
    // hence the full share.
    const float den = delta - progress + 1.0f;
    return den > 1e-9f ? delta / den : 1.0f;
}
} // namespace

void Plank::Update()
{
    if (m_Finished || !m_IsPlaced) return;
    int active = -1;
    // Several screws can move in the same frame, since a plank passes its request to all of them.
    // Counting down makes the highest index the active one; the others still count through the
    // mean progress.
    for (int i = int(m_Screws.size()) - 1; i >= 0; --i)
    {
        const Gameplay::Screw* s = m_Screws[size_t(i)].Get();
        if (s && s->ScrewingThisFrame() && s->ProgressLastFrame() > 0.0f)
        {
            active = i;
            break;
        }
    }
    if (active < 0) return;
    const float p = GetOverallProgressValue();
    // Tested before the handlers run, so they work with a progress below 1 and the exact resting
    // pose is set in one place, Finish.
    if (p >= 1.0f)
    {
        Finish();
        return;
    }
    // A plank without screws has no active screw and has returned above, so the default case means
    // four or more.
    switch (m_Screws.size())
    {
    case 1:
        HandleSingleScrew(p);
        break;
    case 2:
        HandleTwoScrews(active, p);
        break;
    case 3:
        HandleThreeScrews(active, p);
        break;
    default:
        HandleArbitraryScrewAmount(active, p);
        break;
    }
    // The hinge steps and the blends turn the plank about points above the board, which can swing
    // one end of a long piece into the wood; screws never pull wood through the board.
    if (KeepAboveBoard() && p < kEndBlendFrom)
    {
        // The blend into the end pose starts from the lifted pose, not from below the board.
        m_HelperPos = GetTransform().LocalPosition();
        // Saved only below the threshold: the two- and three-screw blends measure their share from
        // this fixed start, and moving it in mid-blend would make the plank jump.
        m_HelperRot = GetTransform().LocalRotation();
    }
}

bool Plank::KeepAboveBoard()
{
    Transform& t = GetTransform();
    if (!m_WoodPointsTaken)
    {
        // Set before the mesh is looked up, so a plank without one tries once; its point list
        // stays empty and later calls return false.
        m_WoodPointsTaken = true;
        const MeshRenderer* r = m_Renderer.Get();
        const MeshFilter* filter = r ? r->Object().GetComponent<MeshFilter>() : nullptr;
        if (!filter || !filter->mesh) return false;
        // Into the plank's own frame (its local scale is applied with its pose below).
        const Mat4 toPlank =
            glm::scale(Mat4(1.0f), t.LocalScale()) * t.WorldToLocal() * r->GetTransform().LocalToWorld();
        m_WoodPoints.reserve(filter->mesh->Vertices().size());
        for (const Vec3& v : filter->mesh->Vertices())
            m_WoodPoints.push_back(Math::MultiplyPoint3x4(toPlank, v));
        // std::unique removes only equal neighbours, so the points are sorted first. Fewer points
        // matter because the list is walked on each motion step.
        std::sort(m_WoodPoints.begin(), m_WoodPoints.end(),
                  [](Vec3 a, Vec3 b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
        m_WoodPoints.erase(std::unique(m_WoodPoints.begin(), m_WoodPoints.end()), m_WoodPoints.end());
        // The floor uses the same position-plus-rotation formula as the current pose below, so the
        // two heights can be subtracted directly.
        m_RestFloor = std::numeric_limits<float>::max();
        for (const Vec3& v : m_WoodPoints)
            m_RestFloor = std::min(m_RestFloor, (m_EndPosition + m_EndRotation * v).y);
    }
    if (m_WoodPoints.empty()) return false;
    const Vec3 pos = t.LocalPosition();
    const Quat rot = t.LocalRotation();
    float lowest = std::numeric_limits<float>::max();
    for (const Vec3& v : m_WoodPoints)
        lowest = std::min(lowest, (pos + rot * v).y);
    // A floor of 0.02 and a lowest point at -0.03 give a lift of 0.05. The negated test also turns
    // away a NaN, which would otherwise end up in the pose.
    const float lift = m_RestFloor - lowest;
    if (!(lift > 0.0f)) return false;
    t.SetLocalPosition(pos + Vec3(0.0f, lift, 0.0f));
    // The hinge rises with the plank, or the next turn would swing it about a point that no longer
    // fits its position. The lift is a board-space height, so it is converted to world space
    // first.
    if (Transform* hinge = m_RotationHelper.Get())
    {
        const Transform* board = Board();
        hinge->SetPosition(hinge->Position() +
                           (board ? board->TransformVector(Vec3(0.0f, lift, 0.0f)) : Vec3(0.0f, lift, 0.0f)));
    }
    return true;
}

float Plank::StepFraction(int screwIndex) const
{
    // Uses the screw's own progress, not the plank's mean: a gain of 0.05 that reaches 0.8 gives
    // 0.2. A missing screw gives 0, so no turn.
    const Gameplay::Screw* s = m_Screws[size_t(screwIndex)].Get();
    return s ? ShareOfRemaining(s->ProgressLastFrame(), s->GetScrewProgress()) : 0.0f;
}

void Plank::BlendTowardsEnd(float k)
{
    // Starts from the current pose, so k is a share of what is left and not an absolute position
    // along the path.
    Transform& t = GetTransform();
    t.SetLocalPose(Math::Lerp(t.LocalPosition(), m_EndPosition, k),
                   Math::Lerp(t.LocalRotation(), m_EndRotation, k));
}

void Plank::RotatePlankAbout(Vec3 point, Vec3 axis, float degrees, bool alsoHinge)
{
    // The cross product of parallel vectors is near zero and has no direction to turn about, so
    // the step is skipped.
    if (glm::length(axis) <= 1e-6f || degrees == 0.0f) return;
    const Quat q = Math::AngleAxis(degrees, axis);
    if (alsoHinge)
        if (Transform* hinge = m_RotationHelper.Get())
            hinge->SetRotation(Math::Normalize(q * hinge->Rotation()));
    Transform& t = GetTransform();
    // Rotating the offset from the point keeps that point fixed in world space. Normalising stops
    // rounding errors from building up in the rotation over many frames.
    t.SetPositionAndRotation(point + q * (t.Position() - point), Math::Normalize(q * t.Rotation()));
}

void Plank::HandleSingleScrew(float overallProgress)
{
    const Gameplay::Screw* s = m_Screws[0].Get();
    if (!s) return;
    // With one screw the mean equals its own progress, so its gain can be used undivided.
    BlendTowardsEnd(ShareOfRemaining(s->ProgressLastFrame(), overallProgress));
}

void Plank::HandleTwoScrews(int activeScrewIndex, float overallProgress)
{
    // With two screws, 1 - index is the other one: 0 gives 1 and 1 gives 0.
    const Gameplay::Screw* other = m_Screws[size_t(1 - activeScrewIndex)].Get();
    if (overallProgress < kEndBlendFrom)
    {
        if (other) AlignScrewAroundPivot(activeScrewIndex, other->GetTransform().Position());
        return;
    }
    // Runs from 0 at three quarters to 1 at the end; a progress of 0.9 gives 0.6. The start is the
    // last pose saved by AlignScrewAroundPivot or by the lift in Update.
    const float k = (overallProgress - kEndBlendFrom) / (1.0f - kEndBlendFrom);
    GetTransform().SetLocalPose(Math::Lerp(m_HelperPos, m_EndPosition, k),
                                Math::Lerp(m_HelperRot, m_EndRotation, k));
}

void Plank::HandleThreeScrews(int activeScrewIndex, float overallProgress)
{
    const Gameplay::Screw* others[2] = {nullptr, nullptr};
    for (int j = 0, k = 0; j < 3; ++j)
        if (j != activeScrewIndex) others[k++] = m_Screws[size_t(j)].Get();
    if (!others[0] || !others[1]) return;
    const int finished = int(others[0]->IsCompleted()) + int(others[1]->IsCompleted());
    // Once both other screws are in, this blend is skipped at any progress and the last branch
    // below closes the remaining distance from the current pose.
    if (finished < 2 && overallProgress >= kEndBlendFrom)
    {
        // As with two screws, the last quarter blends from the last hinge pose into the end pose:
        // hinging about the raised middle of the other two up to the end tipped the plank away and
        // then snapped it flat in one frame.
        const float k = (overallProgress - kEndBlendFrom) / (1.0f - kEndBlendFrom);
        GetTransform().SetLocalPose(Math::Lerp(m_HelperPos, m_EndPosition, k),
                                    Math::Lerp(m_HelperRot, m_EndRotation, k));
        return;
    }
    if (finished == 0)
        AlignScrewAroundPivot(activeScrewIndex,
                              (others[0]->GetTransform().Position() + others[1]->GetTransform().Position()) *
                                  0.5f);
    else if (finished == 1)
        AlignScrewAroundPivot(activeScrewIndex,
                              (others[0]->IsCompleted() ? others[0] : others[1])->GetTransform().Position());
    else
    {
        // One screw of three adds a third of its gain to the mean. A gain of 0.03 counts as 0.01,
        // and at a mean of 0.9 the step covers 0.01 / 0.11, about 9 percent of the way left.
        const float share = m_Screws[size_t(activeScrewIndex)]->ProgressLastFrame() / 3.0f;
        BlendTowardsEnd(ShareOfRemaining(share, overallProgress));
    }
}

void Plank::HandleArbitraryScrewAmount(int activeScrewIndex, float overallProgress)
{
    // The number of other screws already in picks the motion: none lowers the active screw by
    // height, one hinges about a chosen pivot, and two or more blend straight into the end pose.
    int finished = 0;
    for (int j = 0; j < int(m_Screws.size()); ++j)
        if (j != activeScrewIndex && m_Screws[size_t(j)] && m_Screws[size_t(j)]->IsCompleted()) ++finished;
    if (finished == 0)
        HandleArbitraryScrewAmount_Old(activeScrewIndex, overallProgress);
    else if (finished == 1)
    {
        // The pivot is picked by height and distance, so it need not be the finished screw.
        const int pivot = ChoosePivotScrew(activeScrewIndex);
        if (pivot >= 0)
            AlignScrewAroundPivot(activeScrewIndex, m_Screws[size_t(pivot)]->GetTransform().Position());
    }
    else
    {
        const float share = m_Screws[size_t(activeScrewIndex)]->ProgressLastFrame() / float(m_Screws.size());
        BlendTowardsEnd(ShareOfRemaining(share, overallProgress));
    }
}

int Plank::ChoosePivotScrew(int activeScrewIndex) const
{
    const Transform* board = Board();
    const Gameplay::Screw* active = m_Screws[size_t(activeScrewIndex)].Get();
    if (!active) return -1;
    const Vec3 activePos = active->GetTransform().Position();
    float lowest = 10000.0f;
    float firstDistance = -1.0f;
    int pivot = -1;
    for (int j = 0; j < int(m_Screws.size()); ++j)
    {
        const Gameplay::Screw* s = m_Screws[size_t(j)].Get();
        if (j == activeScrewIndex || !s) continue;
        const Vec3 pos = s->GetTransform().Position();
        const float h = board ? board->InverseTransformPoint(pos).y : pos.y;
        // Screws 0.1 or more above the lowest height accepted so far are passed over: with 0.3 as
        // the lowest, one at 0.45 is skipped and one at 0.35 still competes. The large starting
        // value lets the first candidate in.
        if (h >= lowest + 0.1f) continue;
        const float distance = glm::length(pos - activePos);
        if (pivot < 0)
        {
            pivot = j;
            firstDistance = distance;
            lowest = h;
        }
        else if (distance > firstDistance)
        {
            pivot = j;
            lowest = std::min(lowest, h);
        }
    }
    return pivot;
}

void Plank::AlignScrewAroundPivot(int activeScrewIndex, Vec3 referencePosition)
{
    const Gameplay::Screw* a = m_Screws[size_t(activeScrewIndex)].Get();
    Transform* hinge = m_RotationHelper.Get();
    if (!a || !hinge) return;
    const Transform* board = Board();
    const Vec3 up = BoardUp();
    const Vec3 r = referencePosition;
    const Vec3 finalLocal = m_ScrewFinalPositionsLocalToBoard[size_t(activeScrewIndex)];
    // dc points from the reference to the screw as it is now, df to where it has to end; the angle
    // between them is what the hinge has to close.
    const Vec3 dc = Math::Normalize(a->GetTransform().Position() - r);
    const Vec3 finalWorld = board ? board->TransformPoint(finalLocal) : finalLocal;
    const Vec3 df = Math::Normalize(finalWorld - r);

    // The hinge is placed only when the active screw changes and keeps its point while that screw
    // goes in, even though the reference is passed in anew each frame. Its forward axis is
    // perpendicular to both directions.
    if (activeScrewIndex != m_LastUpdatedScrew)
    {
        m_LastUpdatedScrew = activeScrewIndex;
        hinge->SetPositionAndRotation(r, Math::LookRotation(Math::Normalize(glm::cross(df, dc)), up));
    }

    float alpha = Math::Angle(dc, df);
    // Folds the angle into 0-90 degrees: 120 becomes -60 and then 60. The direction of the turn
    // comes from the hinge axis and the minus sign below.
    if (alpha > 90.0f) alpha -= 180.0f;
    alpha = std::abs(alpha);
    const float t = StepFraction(activeScrewIndex);
    const Vec3 hingePoint = hinge->Position();
    // Closes only 70 percent of the share due in this step: 10 degrees at a fraction of 0.2 turn
    // the plank by 1.4 degrees.
    RotatePlankAbout(hingePoint, hinge->Forward(), -0.7f * alpha * t, true);

    // Levelling: the screw's axis turns half-way towards the board's up axis made perpendicular to df.
    const Vec3 c = Math::Normalize(glm::cross(df, up));
    // The double cross product leaves the up axis without its part along df, so levelling aims at
    // an axis square to the line towards the final place.
    const Vec3 m = Math::Normalize(glm::cross(c, df));
    const Vec3 s = a->GetTransform().Up();
    const float beta = Math::Angle(m, s);
    RotatePlankAbout(hingePoint, glm::cross(s, m), 0.5f * beta * t, true);

    // Saved after both turns, as the start of the last-quarter blend with two or three screws.
    m_HelperRot = GetTransform().LocalRotation();
    m_HelperPos = GetTransform().LocalPosition();
}

void Plank::HandleArbitraryScrewAmount_Old(int activeScrewIndex, float overallProgress)
{
    const Gameplay::Screw* a = m_Screws[size_t(activeScrewIndex)].Get();
    const int pivotIndex = ChoosePivotScrew(activeScrewIndex);
    if (!a || pivotIndex < 0) return;
    const Transform* board = Board();
    const Vec3 up = BoardUp();
    const Vec3 q = m_Screws[size_t(pivotIndex)]->GetTransform().Position();
    const Vec3 aPos = a->GetTransform().Position();
    const Vec3 d = Math::Normalize(aPos - q);
    // Perpendicular to the up axis and to the line between the screws, so turning about it raises
    // or lowers the active screw.
    const Vec3 hingeAxis = Math::Normalize(glm::cross(up, d));

    if (activeScrewIndex != m_LastUpdatedScrew)
    {
        m_LastUpdatedScrew = activeScrewIndex;
        if (Transform* hinge = m_RotationHelper.Get())
            hinge->SetPositionAndRotation(q, Math::LookRotation(hingeAxis, up));
    }

    // The screw where it is now, brought down to its final height.
    Vec3 local = board ? board->InverseTransformPoint(aPos) : aPos;
    // Only the height is replaced; sideways error is left to the yaw and end blends below.
    local.y = m_ScrewFinalPositionsLocalToBoard[size_t(activeScrewIndex)].y;
    const Vec3 target = board ? board->TransformPoint(local) : local;
    const Vec3 e = Math::Normalize(target - q);
    float gamma = Math::Angle(d, e);
    // The angle carries no sign, so the cross product tells whether the turn from d to e runs with
    // or against the hinge axis.
    if (glm::dot(hingeAxis, glm::cross(d, e)) < 0.0f) gamma = -gamma;
    RotatePlankAbout(q, hingeAxis, gamma * StepFraction(activeScrewIndex), false);

    // Yaw blend from the waiting pose's yaw to the end pose's, the short way round.
    Transform& t = GetTransform();
    const float n = float(m_Screws.size());
    const float f = 1.0f / n;
    // With four screws the yaw starts at a progress of 0.125 and is complete at 0.625; 0.375 gives
    // one half.
    const float u = Math::Clamp01((overallProgress - f * 0.5f) / (2.0f * f));
    float ys = Math::EulerAngles(m_StartRotation).y;
    float ye = Math::EulerAngles(m_EndRotation).y;
    // From 350 to 10 degrees the end becomes 370, so the yaw covers 20 degrees instead of going
    // back through 340.
    if (ys - ye > 180.0f) ye += 360.0f;
    if (ye - ys > 180.0f) ys += 360.0f;
    const Vec3 current = Math::EulerAngles(t.LocalRotation());
    // The yaw is set outright from the two stored poses, while x and z keep the tilt that the
    // hinge step has just produced.
    t.SetLocalRotation(Math::Euler(current.x, ys + u * (ye - ys), current.z));

    // With four screws this is 0 at a progress of 0.5 and 0.5 at 0.75, and it pulls position and
    // tilt along with the yaw.
    const float g = (overallProgress - (1.0f - 2.0f * f)) / (2.0f * f);
    BlendTowardsEnd(g);
}

void Plank::Finish()
{
    Transform& t = GetTransform();
    // The pose has to be set before the animation starts, because the tween takes its starting
    // point from the current local position.
    t.SetLocalPose(m_EndPosition + Vec3(0.0f, -0.02f, 0.0f), m_EndRotation);
    // From here Update returns at once, so no hinge step competes with the tween for the plank's
    // position.
    m_Finished = true;
    PlayFinishedAnimation();
    GameController::SendUIEvent(UiEvents::kOnPieceCompleted, t.Position());
}

void Plank::PlayFinishedAnimation()
{
    TweenPosition* tween = Object().AddComponent<TweenPosition>();
    tween->m_TweenName = "Sink";
    // Both ends are local positions, so the tween must not treat them as world positions. The
    // lower end lies 0.22 below the resting place: 0.02 from Finish and 0.2 from here.
    tween->worldSpace = false;
    tween->from = GetTransform().LocalPosition();
    tween->to = tween->from + Vec3(0.0f, -0.2f, 0.0f);
    tween->duration = 0.25f;
    tween->style = TweenStyle::Once;
    tween->curve = LevelLoader::GetPlankAnimationCurve();
    tween->ResetToBeginning();
    tween->PlayForward();
}
} // namespace Tollendal::Joinwright::Gameplay
