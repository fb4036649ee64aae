#pragma once
// The handles of the board level editor: Plank_Editor on every placed wood piece (left button drags,
// right button turns in 5 degree steps, middle button flips about the piece's Z), Screw_Editor on
// every screw (the left button drags it, only across its own piece), WoodPiece_Button on each palette
// entry, and EditorPointer, which tells the handles when the pointer enters, leaves or presses them.
//
// All board points come from rays from the main camera through the mouse against the collider of the
// scene object named "Reference". The handles act only while the editor allows editing (its Default
// mode). Per-frame order: EditorPointer (press notifications) first, then LevelEditor, then the handles.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>

/// What the pointer tells a handle under it (nearest collider hit from the main camera).
class IEditorPointerTarget
{
public:
    virtual ~IEditorPointerTarget() = default;
    virtual void OnPointerEnter() = 0;
    virtual void OnPointerExit() = 0;
    /// The left button went down over this handle.
    virtual void OnPointerDown() {}
};

/// Finds the handle under the mouse each frame and notifies enter, leave and press.
class EditorPointer : public Component
{
public:
    /// True while the mouse is over one of the editor's panels: nothing below it is hovered then.
    static std::function<bool()> s_PointerOverPanels;
    int UpdatePriority() const override { return -300; }
    void Update() override;
    void OnDisable() override;

private:
    Handle<Component> m_Hovered;
};

class Plank_Editor : public Component, public IEditorPointerTarget
{
public:
    bool m_MouseOverObject = false;
    bool m_IsBeingDragged = false;
    bool m_IsBeingRotated = false;
    Vec3 m_BoardDragStartPos{0};
    Vec3 m_DragBasePosition{0};
    Vec3 m_RotateMouseStartPosScreen{0};
    float m_RotateBaseRotation = 0;

    void OnPointerEnter() override { m_MouseOverObject = true; }
    void OnPointerExit() override { m_MouseOverObject = false; }
    /// Selects this piece and starts dragging it from the board point under the mouse.
    void StartDraggingBoard();
    /// The name of the mesh of the piece's mesh filter (the wood piece's template name).
    std::string GetPieceName() const;
    /// Flips the piece about its own Z (z below 90 becomes 180, otherwise 0); what is attached to it
    /// keeps its world placement.
    void Flip();
    bool IsBusy() const { return m_IsBeingDragged || m_IsBeingRotated; }
    void Update() override;

    /// Turning: d = dx when |dx| > |dy|, else -dy; steps = d / 10 rounded half to even.
    static int TurnSteps(float dx, float dy);
    /// With Shift held turns snap to 15 degrees instead of 5 (steps of 30 pixels).
    static float s_ShiftSnapDegrees;

private:
    void ListenToMouseButtons();
    bool Get3DPointOnBaseboard(Vec3& localPos) const;
};

class Screw_Editor : public Component, public IEditorPointerTarget
{
public:
    bool m_MouseOverObject = false;
    bool m_IsBeingDragged = false;
    Vec3 m_DragStartPosLocal{0};
    Vec3 m_DragStartPosMouse{0};

    void OnPointerEnter() override { m_MouseOverObject = true; }
    void OnPointerExit() override { m_MouseOverObject = false; }
    void OnPointerDown() override;
    void Update() override;

private:
    bool Get3DPointOnBaseBoard(Vec3& localPos) const;
};

/// One entry of the palette: adds its wood piece to the board attached to the mouse.
class WoodPiece_Button : public Component
{
public:
    /// Asset path of the wood piece's template ("WoodPieces/NAME").
    std::string m_WoodPiece;
    /// Display name (NAME).
    std::string m_Label;
    void OnButtonPressed();
};
