/*
 * Builds a camera's matrices from its transform and settings, and converts points between world,
 * viewport and screen pixels with them. Nothing is cached: each call reads the transform and the
 * current screen size again. The camera list that Main and AllCameras search is the engine's,
 * which OnEnable and OnDisable join and leave.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

void Camera::OnEnable()
{
    Engine::Get().Register(this);
}
void Camera::OnDisable()
{
    Engine::Get().Unregister(this);
}

Rect Camera::PixelRect() const
{
    const ScreenState& s = Engine::Get().Screen();
    return {viewport.x * float(s.width), viewport.y * float(s.height), viewport.width * float(s.width),
            viewport.height * float(s.height)};
}

float Camera::Aspect() const
{
    Rect r = PixelRect();
    // A viewport without height would divide by zero, so it counts as square.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::ViewMatrix() const
{
    const Transform& t = GetTransform();
    // World to camera without scale: the inverse of the camera's rotation and position.
    Mat4 rt = Math::TRS(t.Position(), t.Rotation(), Vec3(1));
    return glm::inverse(rt);
}

Mat4 Camera::ProjectionMatrix() const
{
    if (orthographic)
    {
        float h = orthographicSize, w = h * Aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(fieldOfView * Math::kDeg2Rad, Aspect(), nearClip, farClip);
}

Ray Camera::ScreenPointToRay(Vec2 p) const
{
    Rect r = PixelRect();
    float nx = r.width > 0 ? ((p.x - r.x) / r.width) * 2.0f - 1.0f : 0.0f;
    float ny = r.height > 0 ? ((p.y - r.y) / r.height) * 2.0f - 1.0f : 0.0f;
    // Unprojects the pixel at both ends of the -1 to 1 depth range, so the ray starts on the near
    // plane, not at the camera.
    Mat4 inv = glm::inverse(ViewProjection());
    Vec3 a = Math::MultiplyPoint(inv, {nx, ny, -1.0f});
    Vec3 b = Math::MultiplyPoint(inv, {nx, ny, 1.0f});
    return Ray{a, Math::Normalize(b - a)};
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const
{
    Vec4 clip = ViewProjection() * Vec4(w, 1.0f);
    Vec3 camSpace = Math::MultiplyPoint3x4(ViewMatrix(), w);
    // In perspective, w is 0 for points level with the camera, where the divide has no result.
    if (clip.w == 0) return {0, 0, camSpace.z};
    Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, camSpace.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const
{
    Vec3 v = WorldToViewportPoint(w);
    Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const
{
    Ray ray = ScreenPointToRay({s.x, s.y});
    // Distance along the camera's forward axis, as the z of WorldToScreenPoint.
    Vec3 fwd = GetTransform().Forward();
    float along = glm::dot(ray.direction, fwd);
    Vec3 camPos = GetTransform().Position();
    float startZ = glm::dot(ray.origin - camPos, fwd);
    // With startZ 0.3, a wanted depth of 10 and along 0.8, d is 9.7 / 0.8 = 12.125.
    float d = along != 0 ? (s.z - startZ) / along : 0.0f;
    return ray.GetPoint(d);
}

Camera* Camera::Main()
{
    for (Camera* c : Engine::Get().Cameras())
        if (c->isMain) return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras()
{
    std::vector<Camera*> v = Engine::Get().Cameras();
    // Sorts a copy; stability keeps cameras of equal depth in the engine's order.
    std::stable_sort(v.begin(), v.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return v;
}
