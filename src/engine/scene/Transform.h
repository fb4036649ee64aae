#pragma once
// Pose of a scene object in its parent's frame, and the hierarchy: parent, children, sibling order.
// The world matrix is cached and recomputed lazily after any change above it.
#include "engine/math/Math.h"

#include <memory>
#include <string_view>
#include <vector>

class SceneObject;

class Transform
{
public:
    explicit Transform(SceneObject* owner) : m_owner(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *m_owner; }
    const std::shared_ptr<struct LifeToken>& Life() const;
    bool IsAlive() const;

    // Local pose
    Vec3 LocalPosition() const { return m_localPosition; }
    Quat LocalRotation() const { return m_localRotation; }
    Vec3 LocalScale() const { return m_localScale; }
    Vec3 LocalEulerAngles() const { return Math::EulerAngles(m_localRotation); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Math::Euler(e)); }
    void SetLocalPose(Vec3 p, Quat r);

    // World pose
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return Math::EulerAngles(Rotation()); }
    /// Approximate world scale (the product of the local scales up the tree).
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    void SetEulerAngles(Vec3 e) { SetRotation(Math::Euler(e)); }
    void SetPositionAndRotation(Vec3 p, Quat r);

    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vec3 TransformPoint(Vec3 p) const { return Math::MultiplyPoint3x4(LocalToWorld(), p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return Math::MultiplyPoint3x4(WorldToLocal(), p); }
    Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return Math::Inverse(Rotation()) * d; }
    Vec3 TransformVector(Vec3 v) const { return Math::MultiplyVector(LocalToWorld(), v); }

    /// Rotates by Euler angles (degrees) in local space (or world space when `world`).
    void Rotate(Vec3 eulerDegrees, bool world = false);
    void Rotate(Vec3 axis, float degrees, bool world = false);
    void Translate(Vec3 delta, bool world = false);

    // Hierarchy
    Transform* Parent() const;
    /// Reparents (nullptr: a root of the same scene). With `keepWorldPose` the world pose stays and the
    /// local pose is recomputed; otherwise the local values stay. Refused (with an error) when
    /// `parent` is this object or one of its descendants.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    int ChildCount() const { return int(m_children.size()); }
    Transform* GetChild(int index) const;
    /// Direct child by name, or a path of names separated by '/'; nullptr if none.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const Transform* ancestor) const;
    Transform* Root();

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    void MarkDirty();
    void Recompute() const;
    static std::vector<std::unique_ptr<SceneObject>>* SiblingList(SceneObject* o);
    static void SetSceneRecursive(SceneObject* o, class Scene* s);

    SceneObject* m_owner;
    SceneObject* m_parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    Vec3 m_localPosition{0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1};
    mutable Mat4 m_world{1};
    mutable Quat m_worldRotation{1, 0, 0, 0};
    mutable bool m_dirty = true;
};
