#pragma once
// Colliders and ray queries: nearest hit, all hits, maximum distance, layer mask.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

class Mesh;

class Collider : public Component
{
public:
    void OnEnable() override;
    void OnDisable() override;
    /// Distance along the world ray to this collider, with the world hit normal; false when missed.
    virtual bool IntersectRay(const Ray& worldRay, float maxDistance, float& distance,
                              Vec3& normal) const = 0;
};

/// Box given by centre and size in the object's local frame.
class BoxCollider : public Collider
{
public:
    Vec3 center{0};
    Vec3 size{1};
    bool IntersectRay(const Ray& worldRay, float maxDistance, float& distance, Vec3& normal) const override;
};

/// Triangles of a mesh in the object's local frame (both sides hit).
class MeshCollider : public Collider
{
public:
    std::shared_ptr<Mesh> mesh;
    bool IntersectRay(const Ray& worldRay, float maxDistance, float& distance, Vec3& normal) const override;

private:
    /// Box around the mesh's vertices, remade when the mesh or its version changes (the mesh's own
    /// bounds are only as fresh as its last RecalculateBounds).
    const Bounds& VertexBounds() const;
    mutable std::weak_ptr<const Mesh> m_boundsOf;
    mutable uint64_t m_boundsVersion = 0;
    mutable Bounds m_bounds;
};

struct RaycastHit
{
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    SceneObject* Object() const;
};

namespace Physics
{
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
/// The nearest hit of enabled colliders on objects whose layer is in `layerMask`.
std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                  uint32_t layerMask = 0xFFFFFFFFu);
/// Every hit, nearest first.
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                   uint32_t layerMask = 0xFFFFFFFFu);
} // namespace Physics
