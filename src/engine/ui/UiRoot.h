#pragma once
// The UI root and the UI camera.
//
// UiRoot defines UI space: its object's local frame, in UI units, origin at the screen centre, y up.
// The active height is 1920 units (1080 wide in portrait); on a screen narrower than 9:16 the active
// height grows so that 1080 units still fit across. The root scales to any window.
//
// UiCamera renders every widget under its root (the root on its object or above it) into the
// engine's UI draw data, and delivers pointer and touch input to the widgets; its input can be
// switched off (then no widget receives any touch, and presses in progress are released). It also
// answers the touch service whether a screen point is over the UI.
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiDrawData.h"
#include "engine/ui/UiWidget.h"

#include <map>
#include <vector>

class UiRoot : public Component
{
public:
    float manualHeight = 1920;
    float minimumWidth = 1080;

    /// UI units from the bottom to the top of the screen.
    float ActiveHeight() const;
    /// Screen pixels per UI unit.
    float PixelsPerUnit() const;
    /// Width and height of the screen in UI units.
    Vec2 UiSize() const;

    /// The root an object's UI belongs to (on it or above it), or nullptr.
    static UiRoot* Of(const SceneObject& object);
};

class UiCamera : public Component, public IUiDrawSource
{
public:
    /// Pixels a pressed pointer must move before a drag starts.
    float dragThreshold = 8;

    bool IsInputEnabled() const { return m_inputEnabled; }
    void SetInputEnabled(bool enabled);

    /// The root this camera draws (its own object's or the nearest above it), or nullptr.
    UiRoot* Root() const;
    /// Screen pixels (origin bottom-left) <-> UI space (the root's local frame).
    Vec2 ScreenToUi(Vec2 screen) const;
    Vec2 UiToScreen(Vec2 ui) const;
    /// The world position at which a UI element shows over `worldPos` of the 3D scene as
    /// `gameCamera` sees it (with world z 0).
    Vec3 OverlayPosition(const Camera& gameCamera, Vec3 worldPos) const;

    /// The topmost object taking touches at a screen point (ignoring the input switch), skipping
    /// `exclude` and everything under it.
    SceneObject* HitTest(Vec2 screen, const SceneObject* exclude = nullptr) const;
    /// Builds this camera's draw data for the current frame.
    const UiDrawData* BuildDrawData() override;
    /// Widgets drawn and quads emitted by the last build.
    size_t LastWidgetCount() const { return m_lastWidgets; }
    size_t LastQuadCount() const { return m_lastQuads; }

    /// Enabled UI cameras, in enabling order.
    static const std::vector<UiCamera*>& All();
    /// The UI camera whose root holds `object`, or nullptr.
    static UiCamera* For(const SceneObject& object);

    int UpdatePriority() const override { return -1000; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Press
    {
        Handle<SceneObject> target;
        Vec2 start{0}, last{0};
        bool dragging = false;
    };
    void ReleaseAll();
    void Deliver(SceneObject* target, const std::function<void(IUiPointerHandler&)>& f) const;
    Mat4 RootToScreen() const;

    bool m_inputEnabled = true;
    std::map<int, Press> m_presses;
    UiDrawData m_data;
    size_t m_lastWidgets = 0, m_lastQuads = 0;
};
