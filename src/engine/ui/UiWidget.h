#pragma once
// Widgets: components on UI scene objects. A widget's object Transform holds its local position (UI
// units) in its parent's frame; the widget adds a size, a pivot, a colour and a depth.
//
// Drawing order: panels by depth (ties in tree order), then inside a panel widgets by depth (ties in
// tree order). A widget belongs to the nearest panel above it (or the root's implicit panel of depth
// 0). Alpha multiplies down the tree: what a widget draws has its own alpha times the alpha of every
// panel and widget above it.
//
// Input: an object receives pointer events when it has an enabled pointer handler (button, toggle,
// drag item, event listener, touch blocker) and, if it has a UiCollider, that collider is enabled. The
// hit area is the collider's box, else the widget's rectangle. The topmost such object under the
// pointer takes the touch; a touch blocker takes it and does nothing with it.
#include "engine/anim/Tween.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <memory>

class Texture2D;
class SceneObject;

/// Collects quads into UI draw batches, merging neighbours that share texture, kind and clip.
class UiGeometry
{
public:
    explicit UiGeometry(UiDrawData& out) : m_out(out) {}
    /// Corners in screen pixels: bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const std::shared_ptr<Texture2D>& texture, bool coverage, const Vec2 p[4], const Vec2 uv[4],
                 const Rgba c[4]);
    void AddQuad(const std::shared_ptr<Texture2D>& texture, bool coverage, const Vec2 p[4], const Vec2 uv[4],
                 Rgba c)
    {
        const Rgba cs[4] = {c, c, c, c};
        AddQuad(texture, coverage, p, uv, cs);
    }
    void SetClip(const Rect* clip) { m_clip = clip; }
    size_t QuadCount() const { return m_quads; }

private:
    UiDrawData& m_out;
    const Rect* m_clip = nullptr;
    size_t m_quads = 0;
};

/// What a widget needs to draw itself this frame.
struct UiDrawContext
{
    UiGeometry& geometry;
    Mat4 toScreen;   ///< widget-local UI units -> screen pixels
    float alpha = 1; ///< product of the alphas above the widget
    float pixelsPerUnit = 1;

    Vec2 ToScreen(Vec2 local) const
    {
        return {toScreen[0][0] * local.x + toScreen[1][0] * local.y + toScreen[3][0],
                toScreen[0][1] * local.x + toScreen[1][1] * local.y + toScreen[3][1]};
    }
};

class UiWidget : public Component, public IAlphaTarget
{
public:
    Vec2 size{100, 100};    ///< UI units
    Vec2 pivot{0.5f, 0.5f}; ///< 0-1 within the rectangle; (0.5, 0.5) is the centre
    Rgba color = Rgba::White();
    int depth = 0;

    float GetAlpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = Math::Clamp01(alpha); }
    void SetColor(Rgba c) { color = c; }
    void SetSize(Vec2 s) { size = {std::max(0.0f, s.x), std::max(0.0f, s.y)}; }
    float Width() const { return size.x; }
    float Height() const { return size.y; }
    /// The rectangle in the widget's own frame (UI units).
    Rect LocalRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
    /// Its four corners in world space (bottom-left, bottom-right, top-right, top-left).
    void WorldCorners(Vec3 out[4]) const;

    /// The product of this widget's alpha and every panel and widget alpha above it.
    float FinalAlpha() const;

    /// Appends this widget's geometry (the base widget draws nothing: a container).
    virtual void Fill(UiDrawContext& ctx) { (void)ctx; }
};

class UiPanel : public Component, public IAlphaTarget
{
public:
    int depth = 0;
    float alpha = 1;
    /// Cut what this panel draws to `clipRect` (panel-local UI units).
    bool clipping = false;
    Rect clipRect{0, 0, 0, 0};

    float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = Math::Clamp01(a); }
    int GetDepth() const { return depth; }
    void SetDepth(int d) { depth = d; }
};

/// Optional hit box of an object; while disabled the object takes no touches.
class UiCollider : public Component
{
public:
    Vec2 center{0};
    Vec2 size{0}; ///< zero: the widget's rectangle on the same object
};

/// Receives the pointer events of the object it is on (see the input rules above).
class IUiPointerHandler
{
public:
    virtual ~IUiPointerHandler() = default;
    /// true at the press, false at the release (also when the release is elsewhere).
    virtual void OnUiPress(bool down) { (void)down; }
    /// A press and release on this object without a drag.
    virtual void OnUiClick() {}
    /// Whether moving the pressed pointer drags this object.
    virtual bool WantsDrag() const { return false; }
    virtual void OnUiDragStart(Vec2 pointer) { (void)pointer; }
    virtual void OnUiDrag(Vec2 pointer, Vec2 delta) { (void)pointer, (void)delta; }
    /// `surface`: the object under the pointer at the release (the dragged one excluded), or nullptr.
    virtual void OnUiDragEnd(Vec2 pointer, SceneObject* surface) { (void)pointer, (void)surface; }
    /// Something dragged was released over this object.
    virtual void OnUiDrop(SceneObject* dragged) { (void)dragged; }
};

/// Takes the touches on its area so that nothing below it gets them.
class UiTouchBlocker : public Component, public IUiPointerHandler
{
};
