#pragma once
// One button of the shapes bar: the player drags it up to the board. While dragging, a small 3D copy
// of the wooden piece follows the pointer, tilting with the drag's speed, green over the active
// outline when it is the right piece and red otherwise. Released over the active outline, the shape
// is offered to the outline's plank; an accepted shape removes its button.
//
// The UI toolkit's drag-and-drop item drives the button through IDragDropHandler (after running its
// own behaviour of moving the widget and returning it on release). Any pointer above the lowest 30 %
// of the screen counts as hovering the active outline.
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiWidget.h"

#include <functional>
#include <memory>

namespace Tollendal::Joinwright::Gameplay
{
class ChalkOutline;
}

namespace Tollendal::Joinwright::UI
{
/// What a drag-and-drop item of the UI toolkit calls. Positions are screen pixels, origin
/// bottom-left; `delta` is the pointer's move since the previous call.
class IDragDropHandler
{
public:
    virtual ~IDragDropHandler() = default;
    virtual void OnDragDropStart(Vec2 pointer) = 0;
    virtual void OnDragDropMove(Vec2 pointer, Vec2 delta) = 0;
    /// `surface` is the UI object under the pointer at the release, or nullptr.
    virtual void OnDragDropEnd(Vec2 pointer, SceneObject* surface) = 0;
};

/// A picture of the button as the UI toolkit shows it; `onChanged` is the widget's binding.
struct ShapeButtonPicture
{
    std::shared_ptr<Texture2D> texture;
    float alpha = 1;
    std::function<void(const ShapeButtonPicture&)> onChanged;
    void Set(std::shared_ptr<Texture2D> t)
    {
        texture = std::move(t);
        if (onChanged) onChanged(*this);
    }
    void SetAlpha(float a)
    {
        alpha = a;
        if (onChanged) onChanged(*this);
    }
};

class ShapeButton : public Component, public IDragDropHandler
{
public:
    ShapeButtonPicture m_Texture;
    ShapeButtonPicture m_TextureShadow;
    /// The piece this button stands for (set by Init).
    int m_PieceIndex = -1;
    /// The visible tile (background, shadow and picture; set by the template): hidden while its
    /// shape is dragged, so nothing of the button covers the 3D copy or the outline, and shaken
    /// after a wrong drop.
    Handle<UiWidget> m_Tile;

    /// The outline the dragged shape is hovering; shared by all buttons; kept after a release.
    static Handle<Gameplay::ChalkOutline> s_HoveredOutline;

    /// Binds the button to a piece of the running level and shows its preview picture.
    void Init(int pieceIndex);

    void OnDragDropStart(Vec2 pointer) override;
    void OnDragDropMove(Vec2 pointer, Vec2 delta) override;
    void OnDragDropEnd(Vec2 pointer, SceneObject* surface) override;

    /// Tilt of the copy while a drag runs.
    void Update() override;
    void OnDestroy() override;
    /// A button switched off mid-drag (its bar hidden or paged away) drops its copy and shows its
    /// tile again, so it is whole when it comes back.
    void OnDisable() override;

    /// Root of the 3D copy while a drag runs ("Active Shape Button Piece"), else nullptr.
    SceneObject* DraggedCopy() const { return m_WoodPiece.Get(); }
    /// The copy's own material (its tint is "_bLayerColorA"), or nullptr outside a drag.
    std::shared_ptr<Material> CopyMaterial() const;
    /// Whether the last release was accepted by a plank (the button is then destroyed).
    bool WasAccepted() const { return m_Accepted; }
    /// Whether the last release was over the active outline and refused (not the outline's piece).
    bool WasRejected() const { return m_Rejected; }
    /// The short "no" of a wrong drop: a sound, a light tap of the vibration, the tile tinted red
    /// and shaken sideways for `kRejectSeconds`. The button stays for another try.
    void PlayRejected();
    bool IsRejectPlaying() const { return m_RejectTime > 0; }
    static constexpr float kRejectSeconds = 0.45f;

    static constexpr Rgba kPlaceableColor{0.26f, 0.75f, 0.0f, 1.0f};
    static constexpr Rgba kNotPlaceableColor{0.749f, 0.0f, 0.05f, 1.0f};

private:
    void Tint(Rgba color);
    void StopRejected();
    void DropCopyWithoutRelease();
    static void UnhoverPrevious(int pieceIndex);

    Handle<SceneObject> m_WoodPiece;
    Handle<SceneObject> m_DraggedPiece;
    float m_DistanceToCamera = 10;
    float m_ObjectScale = 0.5f;
    Vec3 m_Offset{-0.5f, 0.5f, 0.0f};
    Rgba m_PlaceableColor = kPlaceableColor;
    Rgba m_NotPlaceableColor = kNotPlaceableColor;
    Vec2 m_InterpolatedMovement{0, 0};
    Vec2 m_LastDelta{0, 0};
    bool m_Accepted = false;
    bool m_Rejected = false;
    float m_RejectTime = 0;
    Rgba m_TileColor = Rgba::White();
    Vec3 m_TileRest{0};
};
} // namespace Tollendal::Joinwright::UI
