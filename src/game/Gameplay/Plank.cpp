/*
 * Carries one wooden piece from its hidden waiting pose to being ready for screwing.
 * InitializePlank works out the waiting and resting poses and creates the chalk outline; an
 * accepted OnShapeDropped then starts _DropInPlank, which drops the piece from above, springs it
 * back to the waiting pose, lets _CreateScrews fill the markers and only then makes it the level's
 * active plank. From there Screw passes on the requests and GetOverallProgressValue averages the
 * result. The poses are local to the parent, the board, so they stay valid when the board moves.
 */
#include "game/Gameplay/Plank.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Screen_Main.h"
#include "game/templates/GameTemplates.h"

namespace Tollendal::Joinwright::Gameplay
{
Transform* Plank::Board() const
{
    return GetTransform().Parent();
}

Vec3 Plank::BoardUp() const
{
    // World up stands in when the plank has no parent.
    const Transform* board = Board();
    return board ? board->Up() : Vec3(0, 1, 0);
}

void Plank::InitializePlank()
{
    m_Finished = false;
    if (!m_Renderer)
    {
        // Only direct children are searched, and the first one with a renderer wins; a renderer
        // assigned beforehand is kept.
        for (int i = 0; i < Object().ChildCount(); ++i)
            if (MeshRenderer* r = Object().Child(i)->GetComponent<MeshRenderer>())
            {
                m_Renderer = r;
                break;
            }
    }
    if (!m_RotationHelper)
    {
        SceneObject* helper = SceneObject::Create(Object().Name() + "_RotationHelper");
        m_RotationHelper = &helper->GetTransform();
    }
    // Has to come before the helper pose and the outline, which both read the poses computed here.
    CalculateStartingAndEndingLocations();
    // Until the first hinge step the last pivot pose is the waiting pose.
    m_HelperPos = m_StartPosition;
    m_HelperRot = m_StartRotation;
    CreateOutline();
    // The piece stays invisible until _DropInPlank has moved it up into the sky.
    if (MeshRenderer* r = m_Renderer.Get()) r->SetEnabled(false);
    m_IsPlaced = false;
}

void Plank::CalculateStartingAndEndingLocations()
{
    Transform& t = GetTransform();
    const float h = Random::Range(m_MinHeightOffset, m_MaxHeightOffset);
    if (!m_AlreadyOffset)
    {
        // The current local pose is taken as the resting one, so it must be read before the lift
        // and tilt below; a height draw of 0.5 then raises the piece by 0.7.
        m_EndPosition = t.LocalPosition();
        m_EndRotation = t.LocalRotation();
        Vec3 p = t.LocalPosition();
        p.y += h + 0.2f;
        t.SetLocalPosition(p);
        const float ax = Random::Range(-m_AngleRandomRange.x, m_AngleRandomRange.x);
        const float ay = Random::Range(-m_AngleRandomRange.y, m_AngleRandomRange.y);
        const float az = Random::Range(-m_AngleRandomRange.z, m_AngleRandomRange.z);
        // Multiplied from the left, so the random tilt turns about the board's axes, not the
        // piece's own.
        t.SetLocalRotation(Math::Euler(ax, ay, az) * t.LocalRotation());
        m_StartPosition = t.LocalPosition();
        m_StartRotation = t.LocalRotation();
        return;
    }
    // Here the piece already sits in its waiting pose, so the resting pose is derived instead:
    // same x and z, height 0.2, and yaw snapped to a quarter turn. A yaw of 276 is within 10 of
    // 270 and gives -90, the same direction; a yaw of 3 matches neither case and gives 0.
    m_StartPosition = t.LocalPosition();
    m_StartRotation = t.LocalRotation();
    m_EndPosition = Vec3(m_StartPosition.x, 0.2f, m_StartPosition.z);
    const float yaw = Math::EulerAngles(m_StartRotation).y;
    float turn = 0.0f;
    if (std::abs(yaw - 270.0f) < 10.0f)
        turn = -90.0f;
    else if (std::abs(yaw - 90.0f) < 10.0f)
        turn = 90.0f;
    m_EndRotation = Math::AngleAxis(turn, Vec3(0, 1, 0));
}

void Plank::CreateOutline()
{
    m_Outline.Reset();
    std::shared_ptr<Mesh> mesh;
    if (PuzzleLevel* level = m_PuzzleLevel.Get()) mesh = level->GetOutlineForPiece(m_PieceIndex);
    Transform* board = Board();
    SceneObject* instance =
        Templates::Instantiate(GameplayTemplates::kOutlineTemplate, board ? &board->Object() : nullptr);
    if (!instance)
    {
        Log::Error(Cat("Plank '", Object().Name(), "': the outline template \"",
                       GameplayTemplates::kOutlineTemplate,
                       "\" is missing, so this piece has no outline and cannot be placed."));
        return;
    }
    // Lies almost flat on the board under the resting pose, showing where the piece will end up.
    instance->GetTransform().SetLocalPose(Vec3(m_EndPosition.x, 0.02f, m_EndPosition.z), m_EndRotation);
    MeshFilter* filter = instance->GetComponent<MeshFilter>();
    if (!filter) filter = instance->GetComponentInChildren<MeshFilter>(true);
    if (filter) filter->mesh = mesh;
    ChalkOutline* outline = instance->AddComponent<ChalkOutline>();
    outline->m_ParentPlank = this;
    m_Outline = outline;
    // Hidden until ActivateOutline, which sets the flag and the object's state together.
    instance->SetActive(false);
    m_OutlineActivated = false;
}

void Plank::ActivateOutline()
{
    m_OutlineActivated = true;
    if (ChalkOutline* o = m_Outline.Get()) o->Object().SetActive(true);
}

ChalkOutline* Plank::GetOutline() const
{
    return m_Outline.Get();
}

bool Plank::HasOutline() const
{
    return bool(m_Outline);
}

// Only an unplaced piece with the matching index gets the hover tint; every other combination
// restores the standard colour.
void Plank::OnShapeHover(bool isHovered, int pieceIndex)
{
    const Rgba tint =
        (isHovered && !m_IsPlaced && pieceIndex == m_PieceIndex) ? kOutlineHoverTint : standardColor;
    if (ChalkOutline* o = m_Outline.Get()) o->SetOutlineColor(tint);
}

bool Plank::OnShapeDropped(int pieceIndex)
{
    if (m_IsPlaced) return false;
    // Clears the hover tint before the index check, so a rejected drop does not leave the outline
    // highlighted.
    OnShapeHover(false, pieceIndex);
    if (pieceIndex != m_PieceIndex) return false;
    // Set before the routine starts, so a second drop during the fall is refused.
    m_IsPlaced = true;
    // The waiting pose is raised and tilted at random; a long piece tilted by a few degrees can
    // still reach into the board with one end. It waits just clear of the board instead.
    if (KeepAboveBoard())
    {
        // _CreateScrews returns the piece to m_StartPosition, so the corrected height must be
        // stored or the piece would jump.
        m_StartPosition = GetTransform().LocalPosition();
        m_HelperPos = m_StartPosition;
    }
    StartRoutine(_DropInPlank());
    return true;
}

Routine Plank::_DropInPlank()
{
    UI::Screen_Main::m_HideShapesBar = true;
    const float duration = 0.55f;
    UI::ScreenSystem::ShakeScreen(0.85f * duration); // the moment the plank lands
    if (ChalkOutline* o = m_Outline.Get()) o->FadeOut();

    Transform& t = GetTransform();
    // Saved before the lift of 8 units, because the spring further down has to return here.
    const Vec3 waitPos = t.LocalPosition();
    const Quat waitRot = t.LocalRotation();
    t.Translate(BoardUp() * 8.0f, true);
    if (MeshRenderer* r = m_Renderer.Get()) r->SetEnabled(true);
    const Vec3 skyPos = t.LocalPosition();
    const Quat skyRot = t.LocalRotation();
    co_await NextFrame{};

    const GameController* controller = GameController::Instance();
    // Copied by value, so the fall does not depend on the controller surviving the waits.
    const AnimationCurve fallCurve =
        controller ? controller->m_PlankPieceFallCurveY : GameplayCurves::PlankFall();
    float time = 0.0f;
    do
    {
        // Unscaled time keeps the drop running at any time scale. The last step may pass 1: 0.1 s
        // frames add 0.18 each and stop after six, at 1.09.
        time += Time::UnscaledDeltaTime() / duration;
        const float c = fallCurve.Evaluate(time);
        // The clamp stops a curve value above 1 from carrying the piece beyond its resting
        // position.
        t.SetLocalPose(skyPos + (m_EndPosition - skyPos) * Math::Clamp01(c),
                       Math::Lerp(skyRot, m_EndRotation, c));
        co_await NextFrame{};
    } while (time < 1.0f);

    const float springDuration = 0.21f;
    float u = 0.0f;
    do
    {
        u += Time::UnscaledDeltaTime() / springDuration;
        float k = Math::Clamp01(u);
        // Smoothstep, slow at both ends: 0.25 becomes 0.1875 - 0.03125 = 0.156.
        k = 3.0f * k * k - 2.0f * k * k * k;
        t.SetLocalPose(m_EndPosition + (waitPos - m_EndPosition) * k, Math::Lerp(m_EndRotation, waitRot, k));
        co_await NextFrame{};
    } while (u < 1.0f);
    t.SetLocalPose(waitPos, waitRot);

    // Awaited in full, so the plank becomes active only after its screws have been created.
    co_await _CreateScrews();
    Level::SetActivePlank(this);
    co_await NextFrame{};
    UI::Screen_Main::m_ShowScrewButtonBar = true;
}

Routine Plank::_CreateScrews()
{
    Transform& t = GetTransform();
    for (size_t i = 0; i < m_ScrewPositions.size(); ++i)
    {
        Transform* marker = m_ScrewPositions[i].Get();
        if (!marker) continue;
        SceneObject* instance = Templates::Instantiate(GameplayTemplates::kScrewTemplate);
        if (!instance)
        {
            Log::Error(Cat("Plank '", Object().Name(), "': the screw template \"",
                           GameplayTemplates::kScrewTemplate,
                           "\" is missing, so this piece cannot be screwed in."));
            co_return;
        }
        // Hung under the marker, so the screw follows every later movement of the plank.
        instance->SetParent(&marker->Object(), true);
        instance->GetTransform().SetPositionAndRotation(marker->Position(), marker->Rotation());
        if (Gameplay::Screw* screw = instance->GetComponent<Gameplay::Screw>()) m_Screws.emplace_back(screw);

        // Where the marker will be once the plank rests, in the board's frame; not seen by the player.
        t.SetLocalPose(m_EndPosition, m_EndRotation);
        const Transform* board = Board();
        m_ScrewFinalPositionsLocalToBoard.push_back(board ? board->InverseTransformPoint(marker->Position())
                                                          : marker->Position());
        t.SetLocalPose(m_StartPosition, m_StartRotation);

        // Staggers the screws in real time; four of them take between 0.2 and 1.2 s in total.
        co_await WaitRealSeconds{Random::Range(0.05f, 0.3f)};
    }
}

// Tries a random screw, then a random marker for the time before screws exist, and falls back to
// the origin.
Vec3 Plank::GetTutorialScrewPosition() const
{
    if (!m_Screws.empty())
    {
        const Gameplay::Screw* screw = m_Screws[size_t(Random::Range(0, int(m_Screws.size())))].Get();
        if (screw) return screw->GetTransform().Position() + screw->GetTransform().Up();
    }
    if (!m_ScrewPositions.empty())
        if (const Transform* marker =
                m_ScrewPositions[size_t(Random::Range(0, int(m_ScrewPositions.size())))].Get())
            return marker->Position() + marker->Up();
    return Vec3(0.0f);
}

void Plank::UpdateWoodMaterial()
{
    if (MeshRenderer* r = m_Renderer.Get())
        r->SetSharedMaterial(
            GameController::GetWoodMaterial(SaveGame::EWoodUnlockType(SaveGame::GetCurrentWood())));
}

void Plank::UpdateScrewHeads()
{
    for (const auto& s : m_Screws)
        if (Gameplay::Screw* screw = s.Get()) screw->UpdateScrewHeadAndMaterial();
}

float Plank::GetOverallProgressValue() const
{
    // Avoids dividing by zero before the screws exist.
    if (m_Screws.empty()) return 0.0f;
    float sum = 0.0f;
    for (const auto& s : m_Screws)
        if (const Gameplay::Screw* screw = s.Get()) sum += screw->GetScrewProgress();
    // Divides by the full list, so a destroyed screw counts as 0: progress of 1, 1, 0.5 and 0
    // gives 0.625.
    return sum / float(m_Screws.size());
}

// Every living screw gets the same request in one call. Inside this class the plain name Screw
// means this method, hence the qualified type name.
void Plank::Screw(Gameplay::Screw::ESCREWPRECISION screwPrecision)
{
    for (const auto& s : m_Screws)
        if (Gameplay::Screw* screw = s.Get()) screw->UpdateScrewing(screwPrecision);
}

bool Plank::CanEverFinish() const
{
    if (m_Finished) return true;
    if (!HasScrews()) return false;
    if (!m_IsPlaced && !HasOutline()) return false;
    // Screws still to be created are no obstacle as long as their template exists.
    if (m_Screws.size() < m_ScrewPositions.size() && !Templates::Exists(GameplayTemplates::kScrewTemplate))
        return false;
    for (const auto& s : m_Screws)
        if (!s || !s->CanBeDriven()) return false;
    return true;
}

void Plank::OnDestroy()
{
    // The helper was created without the plank as parent, so it would outlive the plank if not
    // destroyed here.
    if (Transform* helper = m_RotationHelper.Get()) SceneObject::Destroy(&helper->Object());
}
} // namespace Tollendal::Joinwright::Gameplay
