#pragma once
// A camera component: looks along its own +z (left-handed), perspective or orthographic, drawing
// into a normalised viewport rectangle of the screen the layers in its culling mask.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <vector>

enum class CameraClear : uint8_t
{
    SolidColor,
    DepthOnly,
    Nothing
};

class Camera : public Component
{
public:
    float fieldOfView = 60; ///< vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    bool orthographic = false;
    float orthographicSize = 5; ///< half the view height in world units
    Rect viewport{0, 0, 1, 1};  ///< normalised
    float depth = 0;            ///< cameras draw in increasing depth
    uint32_t cullingMask = 0xFFFFFFFFu;
    CameraClear clear = CameraClear::SolidColor;
    Rgba background = Rgba::Hex(0x303a48);
    bool isMain = false; ///< answered by Camera::Main()

    void OnEnable() override;
    void OnDisable() override;

    /// Pixel rectangle of the viewport on the current screen.
    Rect PixelRect() const;
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    /// Ray from the camera through a screen point in pixels (origin bottom-left).
    Ray ScreenPointToRay(Vec2 screenPixels) const;
    /// Screen pixels (x, y) and the distance in front of the camera (z) of a world point.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// World point at screen pixels (x, y) and distance z in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// Viewport coordinates (0-1) of a world point, z the distance.
    Vec3 WorldToViewportPoint(Vec3 world) const;

    /// The first enabled camera marked isMain, else nullptr.
    static Camera* Main();
    /// Enabled cameras in drawing order (by depth, then enabling order).
    static std::vector<Camera*> AllCameras();
};
