/*
 * Carries a shape from the bar to the board. OnDragDropStart builds a 3D copy, OnDragDropMove
 * places it under the pointer and picks the outline it hovers, Update tilts it each frame, and
 * OnDragDropEnd offers the piece to that outline's plank. The hovered outline is a static shared
 * by the buttons, so a release acts on what the last move chose, not on its own pointer position.
 * m_WoodPiece doubles as the sign that a drag is running: while it is empty, moves and tilting do
 * nothing. A refused drop starts a timed shake, which Update plays and StopRejected undoes.
 */
#include "game/Gameplay/ShapeButton.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiControls.h"
#include "game/GameState.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/Plank.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/TutorialFingers.h"
#include "game/UI/UiEvents.h"

#include <cmath>

namespace Tollendal::Joinwright::UI
{
using Gameplay::ChalkOutline;
using Gameplay::GameController;
using Gameplay::Level;
using Gameplay::Plank;

Handle<ChalkOutline> ShapeButton::s_HoveredOutline;

namespace
{
constexpr float kHoverHeightShare = 0.3f;
constexpr float kTiltLimitDegrees = 30.0f;
constexpr float kTiltFollow = 9.0f;
constexpr float kPopFromScale = 0.25f;
constexpr float kPopSeconds = 0.15f;

// Gives nullptr both for no outline and for an outline without a plank, so callers can pass an
// empty handle's result straight in.
Plank* PlankOf(ChalkOutline* outline)
{
    return outline ? outline->m_ParentPlank.Get() : nullptr;
}
} // namespace

void ShapeButton::Init(int pieceIndex)
{
    m_PieceIndex = pieceIndex;
    auto preview = Level::GetPiecePreviewTexture(pieceIndex);
    m_Texture.Set(preview);
    m_TextureShadow.Set(preview);
}

std::shared_ptr<Material> ShapeButton::CopyMaterial() const
{
    SceneObject* piece = m_DraggedPiece.Get();
    MeshRenderer* r = piece ? piece->GetComponent<MeshRenderer>() : nullptr;
    return r ? r->GetMaterial() : nullptr;
}

void ShapeButton::Tint(Rgba color)
{
    if (auto material = CopyMaterial()) material->SetColor("_bLayerColorA", color);
}

// Leaves s_HoveredOutline as it is; the caller must reset or replace it afterwards, and not
// before, because the plank to notify is found through it.
void ShapeButton::UnhoverPrevious(int pieceIndex)
{
    if (Plank* plank = PlankOf(s_HoveredOutline.Get())) plank->OnShapeHover(false, pieceIndex);
}

void ShapeButton::OnDragDropStart(Vec2 pointer)
{
    TutorialSwipeFinger::sPlayerCompletedMove = true;
    m_InterpolatedMovement = Vec2(0, 0);
    m_LastDelta = Vec2(0, 0);
    m_Accepted = false;
    // A hover left over from an earlier drag would make the first move over the same outline look
    // like "nothing changed" and leave the new copy untinted.
    UnhoverPrevious(m_PieceIndex);
    s_HoveredOutline.Reset();

    if (SceneObject* old = m_WoodPiece.Get()) SceneObject::DestroyImmediate(old);
    SceneObject* root = SceneObject::Create("Active Shape Button Piece", nullptr);
    SceneObject* attach = SceneObject::Create("Attach Point", root);
    // The negated mesh offset sits one level below the root, so moving and tilting the root does
    // not overwrite it.
    attach->GetTransform().SetLocalPosition(-Level::GetPieceMeshOffset(m_PieceIndex));
    SceneObject* piece = SceneObject::Create("Dragged Piece", attach);
    // Takes the piece's local Z to its parent's Y, so a shape laid out in X and Z stands upright.
    piece->GetTransform().SetLocalRotation(Math::AngleAxis(-90.0f, Vec3(1, 0, 0)));
    piece->GetTransform().SetLocalScale(Vec3(m_ObjectScale));
    piece->AddComponent<MeshFilter>()->mesh = Level::GetWoodPieceMesh(m_PieceIndex);
    auto* renderer = piece->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(
        GameController::GetWoodMaterial(SaveGame::EWoodUnlockType(SaveGame::GetCurrentWood())));
    renderer->castShadows = false;
    m_WoodPiece = Handle<SceneObject>(root);
    m_DraggedPiece = Handle<SceneObject>(piece);

    auto* pop = piece->AddComponent<TweenScale>();
    pop->from = Vec3(kPopFromScale);
    // Read back from the transform, so the final scale must be set before this: the pop runs from
    // 0.25 to 0.5 with the default m_ObjectScale.
    pop->to = piece->GetTransform().LocalScale();
    pop->duration = kPopSeconds;
    pop->style = TweenStyle::Once;
    pop->ResetToBeginning();
    pop->PlayForward();

    m_Texture.SetAlpha(0.0f);
    // Comes before the tile is hidden, because it writes back the whole stored colour, alpha
    // included.
    StopRejected();
    if (UiWidget* tile = m_Tile.Get()) tile->SetAlpha(0.0f);
    // The copy appears under the pointer at once rather than at the origin until the first move.
    if (Camera* cam = GameController::ViewCamera())
    {
        const Ray ray = cam->ScreenPointToRay(pointer);
        root->GetTransform().SetPosition(ray.origin + ray.direction * m_DistanceToCamera + m_Offset);
    }
}

void ShapeButton::OnDragDropMove(Vec2 pointer, Vec2 delta)
{
    SceneObject* copy = m_WoodPiece.Get();
    if (!copy) return;
    if (Camera* cam = GameController::ViewCamera())
    {
        const Ray ray = cam->ScreenPointToRay(pointer);
        copy->GetTransform().SetPosition(ray.origin + ray.direction * m_DistanceToCamera + m_Offset);
    }
    m_LastDelta = delta;

    // On a screen 2000 pixels high the pointer has to be above 600; exactly 600 still counts as
    // the bar.
    if (pointer.y > kHoverHeightShare * float(Screen::Height()))
    {
        for (ChalkOutline* outline : Level::GetActiveOutlines())
        {
            Plank* plank = PlankOf(outline);
            // The first outline whose plank can take a drop wins. The pointer is not compared with
            // the outline's place on the board.
            if (!plank || !plank->CanBeDropped()) continue;
            // Still over the same outline: tint and visibility were settled when the hover began.
            if (s_HoveredOutline.Get() == outline) return;
            UnhoverPrevious(m_PieceIndex);
            s_HoveredOutline = Handle<ChalkOutline>(outline);
            plank->OnShapeHover(true, m_PieceIndex);
            const bool matching = m_PieceIndex == plank->m_PieceIndex;
            Tint(matching ? m_PlaceableColor : m_NotPlaceableColor);
            // With snapping on, the copy is hidden over its matching outline; the SetActive(true)
            // at the end of this method brings it back once the hover is lost.
            if (GameController::s_UseSnapping) copy->SetActive(!matching);
            return;
        }
    }
    UnhoverPrevious(m_PieceIndex);
    s_HoveredOutline.Reset();
    Tint(m_NotPlaceableColor);
    copy->SetActive(true);
}

void ShapeButton::OnDragDropEnd(Vec2 pointer, SceneObject* surface)
{
    (void)pointer;
    (void)surface;
    bool accepted = false, offered = false;
    if (Plank* plank = PlankOf(s_HoveredOutline.Get()))
    {
        // Asked before the offer, so it tells the state at the release. A plank that could not
        // take a drop and refuses gives neither flag: the tile comes back without the shake.
        offered = plank->CanBeDropped();
        accepted = plank->OnShapeDropped(m_PieceIndex);
        m_Accepted = accepted;
        m_Rejected = offered && !accepted;
        GameController::SendUIEvent(UiEvents::kPieceDroppedCorrectly);
    }
    else
        m_Accepted = m_Rejected = false;
    if (SceneObject* copy = m_WoodPiece.Get()) SceneObject::DestroyImmediate(copy);
    m_WoodPiece.Reset();
    m_DraggedPiece.Reset();
    m_Texture.SetAlpha(1.0f);
    if (UiWidget* tile = m_Tile.Get()) tile->SetAlpha(accepted ? 0.0f : 1.0f);
    if (accepted)
        SceneObject::Destroy(&Object());
    else if (m_Rejected)
        PlayRejected();
}

void ShapeButton::PlayRejected()
{
    Engine::Get().Audio().PlaySound("shape_wrong");
    Engine::Get().Haptics().PlayImpact(HapticImpact::Light);
    if (UiWidget* tile = m_Tile.Get())
    {
        // Rest colour and position are taken only when no shake is running; a second wrong drop
        // during a shake would otherwise store a reddened, shifted tile as its rest state.
        if (m_RejectTime <= 0)
        {
            m_TileColor = tile->color;
            m_TileRest = tile->GetTransform().LocalPosition();
        }
    }
    m_RejectTime = kRejectSeconds;
}

void ShapeButton::StopRejected()
{
    // Without a running shake the stored colour and position may still be the defaults, so they
    // must not reach the tile.
    if (m_RejectTime <= 0) return;
    m_RejectTime = 0;
    if (UiWidget* tile = m_Tile.Get())
    {
        tile->color = m_TileColor;
        tile->GetTransform().SetLocalPosition(m_TileRest);
    }
}

void ShapeButton::Update()
{
    if (m_RejectTime > 0)
    {
        m_RejectTime -= Time::DeltaTime();
        if (m_RejectTime <= 0)
        {
            m_RejectTime = 1; // so StopRejected restores the tile
            StopRejected();
        }
        else if (UiWidget* tile = m_Tile.Get())
        {
            // Three sideways swings that die out, and a red that fades back to the wood.
            const float u = 1.0f - m_RejectTime / kRejectSeconds;
            // u runs from 0 to 1 over the shake. At 0.0375 s u is 1/12, the sine is at its peak of
            // 1 and the tile is 18 * 11/12 = 16.5 units to the side.
            const float swing = std::sin(u * 3.0f * 6.2831853f) * 18.0f * (1.0f - u);
            tile->GetTransform().SetLocalPosition(m_TileRest + Vec3(swing, 0, 0));
            const float red = 1.0f - u;
            const Rgba no{0.95f, 0.35f, 0.3f, m_TileColor.a};
            // Alpha is taken from the tile as it is now, so the fade changes just the hue.
            // Halfway, a white tile's green is 1 + (0.35 - 1) * 0.5 = 0.675.
            tile->color = Rgba(m_TileColor.r + (no.r - m_TileColor.r) * red,
                               m_TileColor.g + (no.g - m_TileColor.g) * red,
                               m_TileColor.b + (no.b - m_TileColor.b) * red, tile->color.a);
        }
    }
    SceneObject* copy = m_WoodPiece.Get();
    if (!copy) return;
    // A drag ended without a release (its drag item switched off or input cut): the button is
    // whole again and the copy goes.
    if (auto* drag = Object().GetComponent<UiDragDropItem>(); drag && !drag->IsDragging())
    {
        DropCopyWithoutRelease();
        return;
    }
    const float dt = Time::DeltaTime();
    // At 60 frames a second k is 9/60 = 0.15, so the tilt closes 15 % of the gap per frame. The
    // clamp keeps a long frame from overshooting.
    const float k = Math::Clamp01(kTiltFollow * dt);
    m_InterpolatedMovement = m_InterpolatedMovement * (1.0f - k) + m_LastDelta * k;

    Vec3 right(1, 0, 0), up(0, 1, 0);
    if (Camera* cam = GameController::ViewCamera())
    {
        right = cam->GetTransform().Right();
        up = cam->GetTransform().Up();
    }
    // Pixels of movement are used directly as degrees: a smoothed move of (40, 10) gives a pitch
    // of 10 and a yaw of -40, cut to -30.
    const float pitch = Math::Clamp(m_InterpolatedMovement.y, -kTiltLimitDegrees, kTiltLimitDegrees);
    const float yaw = Math::Clamp(-m_InterpolatedMovement.x, -kTiltLimitDegrees, kTiltLimitDegrees);
    copy->GetTransform().SetRotation(Math::AngleAxis(pitch, right) * Math::AngleAxis(yaw, up));
    // A resting pointer may bring no new delta, so the last one fades by itself and the copy
    // slowly levels out.
    m_LastDelta = m_LastDelta * (1.0f - Math::Clamp01(dt));
}

void ShapeButton::DropCopyWithoutRelease()
{
    // Lets OnDisable call this on an idle button without touching its alphas.
    if (!m_WoodPiece.Get()) return;
    SceneObject::DestroyImmediate(m_WoodPiece.Get());
    m_WoodPiece.Reset();
    m_DraggedPiece.Reset();
    m_Texture.SetAlpha(1.0f);
    if (UiWidget* tile = m_Tile.Get()) tile->SetAlpha(1.0f);
}

void ShapeButton::OnDisable()
{
    // A shake cut off here would leave the tile reddened and off its rest position.
    StopRejected();
    DropCopyWithoutRelease();
}

void ShapeButton::OnDestroy()
{
    // A button removed mid-drag takes its copy with it.
    if (SceneObject* copy = m_WoodPiece.Get()) SceneObject::DestroyImmediate(copy);
}
namespace
{
// The hovered outline belongs to no single button, so it is cleared through this registered reset
// and not by a button's end.
const GameStateReset kStaticsReset("ShapeButton", GameStateKind::Play,
                                   [] { ShapeButton::s_HoveredOutline.Reset(); });
} // namespace

} // namespace Tollendal::Joinwright::UI
