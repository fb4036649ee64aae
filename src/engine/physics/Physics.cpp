/*
 * Answers ray queries against the colliders registered with the engine. Enabling a collider
 * registers it and disabling takes it out, so RaycastAll walks just the enabled ones, filters them
 * by layer, asks each for its hit and sorts the results by distance; Raycast takes the first of
 * those. Both collider shapes move the world ray into their own frame, intersect there, then turn
 * distance and normal back to world space. The world ray must have unit direction for the
 * distances to be right, which RaycastAll sees to.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

void Collider::OnEnable()
{
    Engine::Get().Register(this);
}
void Collider::OnDisable()
{
    Engine::Get().Unregister(this);
}

SceneObject* RaycastHit::Object() const
{
    return collider ? &collider->Object() : nullptr;
}

namespace
{
// The ray in the collider's local frame; `scale` converts local distances back to world ones.
Ray ToLocal(const Transform& t, const Ray& world, float& scale)
{
    Mat4 inv = t.WorldToLocal();
    Vec3 o = Math::MultiplyPoint3x4(inv, world.origin);
    Vec3 d = Math::MultiplyVector(inv, world.direction);
    // The inverse matrix changes the direction's length, so that length is the local distance per
    // world unit. An object scaled by 2 gives length 0.5 and scale 2, and a local hit at 3 is then
    // 6 away in the world. A direction that collapses to zero gives scale 0, which both callers
    // take as a miss.
    float len = glm::length(d);
    scale = len > 0 ? 1.0f / len : 0.0f;
    return Ray{o, len > 0 ? d / len : d};
}

// A local surface normal in world space: the inverse transpose keeps it perpendicular to the
// surface under non-uniform scale.
Vec3 NormalToWorld(const Transform& t, Vec3 localNormal)
{
    glm::mat3 worldToLocal(t.WorldToLocal());
    return Math::Normalize(glm::transpose(worldToLocal) * localNormal);
}
} // namespace

const Bounds& MeshCollider::VertexBounds() const
{
    // The weak pointer does not keep the mesh alive; once the old mesh is gone, lock() gives null
    // and the box is rebuilt. Needs a mesh with at least one vertex because of front(), so
    // IntersectRay checks for that first.
    if (m_boundsOf.lock() != mesh || m_boundsVersion != mesh->Version())
    {
        const auto& v = mesh->Vertices();
        Vec3 mn = v.front(), mx = v.front();
        for (const Vec3& p : v)
        {
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        m_bounds = Bounds::FromMinMax(mn, mx);
        m_boundsOf = mesh;
        m_boundsVersion = mesh->Version();
    }
    return m_bounds;
}

bool BoxCollider::IntersectRay(const Ray& worldRay, float maxDistance, float& distance, Vec3& normal) const
{
    float toWorld = 0;
    Ray r = ToLocal(GetTransform(), worldRay, toWorld);
    if (toWorld == 0) return false;
    Vec3 mn = center - size * 0.5f, mx = center + size * 0.5f;
    // Slab test: [tmin, tmax] is the stretch of the ray inside the slabs handled so far, and an
    // empty stretch is a miss. For a unit box at the origin and a ray from z = -5 along +z, the z
    // slab gives 4.5 to 5.5, so the hit is at 4.5 with normal -z.
    float tmin = -INFINITY, tmax = INFINITY;
    int axis = -1;
    float sign = 1;
    for (int i = 0; i < 3; ++i)
    {
        if (std::abs(r.direction[i]) < 1e-12f)
        {
            // A ray parallel to this slab never crosses its faces: it misses when it starts
            // outside and is not limited by this axis otherwise.
            if (r.origin[i] < mn[i] || r.origin[i] > mx[i]) return false;
            continue;
        }
        float inv = 1.0f / r.direction[i];
        float t1 = (mn[i] - r.origin[i]) * inv, t2 = (mx[i] - r.origin[i]) * inv;
        // The ray enters through the low face, whose normal is negative, unless the swap shows
        // that it travels towards negative values.
        float s = -1;
        if (t1 > t2)
        {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin)
        {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // The whole box lies behind the origin.
    if (tmax < 0) return false;
    float tLocal = tmin >= 0 ? tmin : 0.0f; // origin inside: hit at distance 0
    float d = tLocal * toWorld;
    if (d > maxDistance) return false;
    distance = d;
    Vec3 n(0);
    if (axis >= 0 && tmin >= 0) n[axis] = sign;
    // From inside there is no entry face, so the normal simply faces back along the ray.
    normal = tmin >= 0 ? NormalToWorld(GetTransform(), n) : -worldRay.direction;
    return true;
}

bool MeshCollider::IntersectRay(const Ray& worldRay, float maxDistance, float& distance, Vec3& normal) const
{
    if (!mesh || mesh->VertexCount() == 0) return false;
    float toWorld = 0;
    Ray r = ToLocal(GetTransform(), worldRay, toWorld);
    if (toWorld == 0) return false;
    // Quick reject against the bounds.
    {
        const Bounds& b = VertexBounds();
        // The small margin gives a flat mesh's box some thickness, so rounding does not reject
        // rays that hit it.
        Vec3 mn = b.Min() - Vec3(1e-4f), mx = b.Max() + Vec3(1e-4f);
        float tmin = -INFINITY, tmax = INFINITY;
        for (int i = 0; i < 3; ++i)
        {
            if (std::abs(r.direction[i]) < 1e-12f)
            {
                if (r.origin[i] < mn[i] || r.origin[i] > mx[i]) return false;
                continue;
            }
            float t1 = (mn[i] - r.origin[i]) / r.direction[i], t2 = (mx[i] - r.origin[i]) / r.direction[i];
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return false;
        }
        if (tmax < 0) return false;
    }
    const auto& v = mesh->Vertices();
    float best = INFINITY;
    Vec3 bestN(0);
    for (int sm = 0; sm < mesh->SubmeshCount(); ++sm)
    {
        const auto& tris = mesh->Triangles(sm);
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
        {
            // Triangles with an index past the vertex array are skipped rather than read out of
            // bounds.
            if (tris[i] >= v.size() || tris[i + 1] >= v.size() || tris[i + 2] >= v.size()) continue;
            const Vec3 &a = v[tris[i]], &b = v[tris[i + 1]], &c = v[tris[i + 2]];
            Vec3 e1 = b - a, e2 = c - a;
            // Möller-Trumbore test: u and w are the hit's barycentric weights for b and c, and the
            // hit is inside while both are at least 0 and their sum is at most 1.
            Vec3 p = glm::cross(r.direction, e2);
            float det = glm::dot(e1, p);
            // The ray runs parallel to the triangle's plane, or the triangle has no area. The sign
            // of det is ignored, so both sides count.
            if (std::abs(det) < 1e-12f) continue;
            float inv = 1.0f / det;
            Vec3 s = r.origin - a;
            float u = glm::dot(s, p) * inv;
            if (u < 0 || u > 1) continue;
            Vec3 q = glm::cross(s, e1);
            float w = glm::dot(r.direction, q) * inv;
            if (w < 0 || u + w > 1) continue;
            float t = glm::dot(e2, q) * inv;
            if (t >= 0 && t < best)
            {
                best = t;
                bestN = glm::cross(e1, e2);
            }
        }
    }
    if (!std::isfinite(best)) return false;
    float d = best * toWorld;
    if (d > maxDistance) return false;
    distance = d;
    Vec3 n = NormalToWorld(GetTransform(), bestN);
    // Either side can be hit, so the normal is flipped to face the ray's origin whatever the
    // winding.
    normal = glm::dot(n, worldRay.direction) > 0 ? -n : n;
    return true;
}

namespace Physics
{
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask)
{
    std::vector<RaycastHit> hits;
    Ray r{ray.origin, Math::Normalize(ray.direction)};
    // Normalize returns zero for a direction too short to use, and such a ray hits nothing.
    if (r.direction == Vec3(0)) return hits;
    for (Collider* c : Engine::Get().Colliders())
    {
        int layer = c->Object().Layer();
        // The range check comes first because shifting a 32-bit value by a negative count or by
        // more than 31 is undefined.
        if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
        float d = 0;
        Vec3 n;
        if (c->IntersectRay(r, maxDistance, d, n)) hits.push_back({r.GetPoint(d), n, d, c});
    }
    // Stable, so hits at equal distance stay in the order of the engine's collider list.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, uint32_t layerMask)
{
    auto hits = RaycastAll(ray, maxDistance, layerMask);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}
} // namespace Physics
