/*
 * Turns a flat outline into a bevelled slab lying in the x/z plane, and into a simpler shadow mesh
 * of the same piece. A slab of n points is nine rings of n vertices: the front face, three bevel
 * levels, the middle of the side wall, then mirrored copies of the first four. Each new ring is
 * joined to the last n vertices in the list, so the rings must be added in that order. The static
 * builders keep no state; GenerateMesh uses the component's stored points and puts the result on
 * its object's MeshFilter.
 */
#include "game/Levels/MeshGenerator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/Levels/EarClipping.h"

namespace
{
// The same 0.3 is written in LevelCheck as kBevelInset, for the clearance of screws. Change both
// together, or records would be judged against another front face than the one built here.
constexpr float kBevel = 0.3f;
constexpr float kThickness = 0.75f;
constexpr float kBevelDepth = 0.2f; // the bevel's foot below the front face
const Vec3 kUp{0, 1, 0};

// Joins the ring of n vertices added before the last n to the last n: two triangles per edge.
void JoinRings(std::vector<uint32_t>& triangles, uint32_t prevStart, uint32_t newStart, uint32_t n)
{
    size_t at = triangles.size();
    triangles.resize(at + 6 * size_t(n));
    // Taken after the resize, which may move the array.
    uint32_t* t = triangles.data() + at;
    for (uint32_t i = 0; i < n; ++i, t += 6)
    {
        // The last vertex joins back to the first and closes the ring. With n = 4 and i = 3, j is
        // 0, and the triangles are prev 3, prev 0, new 3 and new 3, prev 0, new 0.
        const uint32_t j = i + 1 < n ? i + 1 : 0;
        t[0] = prevStart + i;
        t[1] = prevStart + j;
        t[2] = newStart + i;
        t[3] = newStart + i;
        t[4] = prevStart + j;
        t[5] = newStart + j;
    }
}
} // namespace

// Averages the directions of the two edges at a corner and turns the result a quarter turn
// clockwise, which points outwards only for a counter-clockwise outline. In a unit square the
// corner (1, 0) has edges (1, 0) and (0, 1), giving (0.71, -0.71). The normals have length 1 along
// the corner's bisector, so moving that square's corners by 0.3 moves its edges by about 0.21.
std::vector<Vec2> MeshGenerator::CalculateOutwardNormals(const std::vector<Vec2>& points)
{
    const size_t n = points.size();
    std::vector<Vec2> out(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Adding n before taking 1 away keeps the unsigned index from wrapping below zero at i =
        // 0.
        const Vec2 prev = points[(i + n - 1) % n], cur = points[i], next = points[(i + 1) % n];
        const Vec2 d1 = Math::Normalize(cur - prev), d2 = Math::Normalize(next - cur);
        const Vec2 t = Math::Normalize(d1 + d2);
        out[i] = Vec2(t.y, -t.x);
    }
    return out;
}

// Scales the outline first and bevels afterwards, so bevel and thickness keep their size whatever
// the scale.
std::shared_ptr<Mesh> MeshGenerator::BuildMesh(const std::vector<Vec2>& points, float scaleFactor,
                                               bool bevelOutwards)
{
    std::vector<Vec2> scaled(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        scaled[i] = points[i] * scaleFactor;
    return BuildMesh(scaled, bevelOutwards);
}

std::shared_ptr<Mesh> MeshGenerator::BuildMesh(const std::vector<Vec2>& points, bool bevelOutwards)
{
    // The later steps read the last vertex of the list, which needs at least one point.
    if (points.empty())
    {
        Log::Warning("MeshGenerator.BuildMesh: a polygon without points gives an empty mesh");
        return std::make_shared<Mesh>();
    }
    return BuildSlab(points, EarClipping::Triangulate(points), bevelOutwards);
}

// Gives the same two meshes as BuildMesh and BuildShadowMesh, but triangulates the outline only
// once for both.
MeshGenerator::PieceMeshes MeshGenerator::BuildPieceMeshes(const std::vector<Vec2>& points, float scaleFactor,
                                                           bool bevelOutwards)
{
    if (points.empty())
    {
        Log::Warning("MeshGenerator.BuildMesh: a polygon without points gives an empty mesh");
        return {std::make_shared<Mesh>(), std::make_shared<Mesh>()};
    }
    std::vector<Vec2> scaled(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        scaled[i] = points[i] * scaleFactor;
    std::vector<uint32_t> front = EarClipping::Triangulate(scaled);
    PieceMeshes out;
    // The slab must be built first: it only reads front, while the shadow below takes the list
    // over.
    out.slab = BuildSlab(scaled, front, bevelOutwards);
    out.shadow =
        scaled.size() < 3 ? std::make_shared<Mesh>() : BuildShadow(scaled, std::move(front), bevelOutwards);
    return out;
}

std::shared_ptr<Mesh> MeshGenerator::BuildSlab(const std::vector<Vec2>& points,
                                               const std::vector<uint32_t>& frontTriangles,
                                               bool bevelOutwards)
{
    auto mesh = std::make_shared<Mesh>();
    const size_t n = points.size();
    const std::vector<Vec2> normals2 = CalculateOutwardNormals(points);
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> triangles;
    // Nine rings of n vertices. Eight strips of 2n triangles join them, and 2n more leaves room
    // for both faces; a square needs 36 vertices and 64 + 4 triangles.
    vertices.reserve(9 * n);
    normals.reserve(9 * n);
    uvs.reserve(9 * n);
    triangles.reserve(3 * (16 * n + 2 * n));

    // Ring 0: the front face, inset by the bevel unless the bevel grows outwards.
    for (size_t i = 0; i < n; ++i)
    {
        // Without bevelOutwards the front face shrinks by the bevel, so that the bevel's foot
        // lands on the outline and the piece keeps its drawn size.
        const Vec2 q = bevelOutwards ? points[i] : points[i] - kBevel * normals2[i];
        vertices.emplace_back(q.x, 0.0f, q.y);
        normals.push_back(kUp);
        uvs.emplace_back(q.x, q.y);
    }
    // The front face is the polygon's own triangulation laid on the inset ring.
    triangles.insert(triangles.end(), frontTriangles.begin(), frontTriangles.end());

    // The three levels step outwards evenly but drop by 0.05, 0.05 and then 0.1, so the edge gets
    // steeper towards the side wall. No uvs are added here; CloseMeshAndGenerateUVs fills them in
    // for these rings.
    AddBevelLevel(points, vertices, triangles, normals, normals2, kBevel, 1.0f / 3.0f, -0.05f, kUp,
                  bevelOutwards);
    AddBevelLevel(points, vertices, triangles, normals, normals2, kBevel, 2.0f / 3.0f, -0.1f, kUp,
                  bevelOutwards);
    AddBevelLevel(points, vertices, triangles, normals, normals2, kBevel, 1.0f, -kBevelDepth, kUp,
                  bevelOutwards);
    CloseMeshAndGenerateUVs(points, vertices, uvs, triangles, normals, normals2, -kThickness, bevelOutwards);

    // Centre the slab on height 0.
    const float shift = -0.5f * vertices.back().y;
    // The last vertex belongs to ring 8, the back bevel's foot, at -0.55. The shift is therefore
    // 0.275, which puts the front face at 0.275 and the back face at -0.475. It has to come after
    // the uvs, which read y as the depth below the front face.
    for (Vec3& v : vertices)
        v.y += shift;

    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    mesh->SetNormals(std::move(normals));
    mesh->SetUvs(std::move(uvs));
    mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    return mesh;
}

// Builds the shadow on its own, with its own triangulation. Fewer than three points give an empty
// mesh without a warning.
std::shared_ptr<Mesh> MeshGenerator::BuildShadowMesh(const std::vector<Vec2>& points, float scaleFactor,
                                                     bool bevelOutwards)
{
    if (points.size() < 3) return std::make_shared<Mesh>();
    std::vector<Vec2> outline(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        outline[i] = points[i] * scaleFactor;
    std::vector<uint32_t> top = EarClipping::Triangulate(outline);
    return BuildShadow(outline, std::move(top), bevelOutwards);
}

// Makes only a top cap and the side wall from two rings, with no bottom, bevel, normals or uvs.
// topTriangles must index the outline's points from 0, as EarClipping returned them.
std::shared_ptr<Mesh> MeshGenerator::BuildShadow(const std::vector<Vec2>& outline,
                                                 std::vector<uint32_t> topTriangles, bool bevelOutwards)
{
    auto mesh = std::make_shared<Mesh>();
    const size_t n = outline.size();
    const std::vector<Vec2> normals2 = CalculateOutwardNormals(outline);
    // The side wall runs from the bevel's foot to its mirror, shifted like the slab (BuildMesh
    // shifts by half the depth of its last ring, the back bevel's foot).
    const float wallBottom = -(kThickness - kBevelDepth), shift = -0.5f * wallBottom;
    // In numbers the wall runs from -0.2 + 0.275 = 0.075 down to -0.55 + 0.275 = -0.275, the
    // heights of the slab's rings 3 and 8. A change to the slab's shift or depths has to be
    // repeated here.
    const float top = -kBevelDepth + shift, bottom = wallBottom + shift;
    std::vector<Vec3> vertices;
    vertices.reserve(2 * n);
    // The top ring goes first, so the cap's indices 0 to n - 1 fit as they are and the wall joins
    // ring 0 to the one starting at n.
    for (float y : {top, bottom})
        for (size_t i = 0; i < n; ++i)
        {
            const Vec2 q = bevelOutwards ? outline[i] + kBevel * normals2[i] : outline[i];
            vertices.emplace_back(q.x, y, q.y);
        }
    std::vector<uint32_t> triangles = std::move(topTriangles);
    JoinRings(triangles, 0, uint32_t(n), uint32_t(n));
    mesh->name = "PieceShadow";
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    return mesh;
}

// Adds one ring of vertices and normals and joins it to the ring before. The caller must have left
// that ring as the last n vertices, with nothing added since.
void MeshGenerator::AddBevelLevel(const std::vector<Vec2>& points, std::vector<Vec3>& vertices,
                                  std::vector<uint32_t>& triangles, std::vector<Vec3>& normals,
                                  const std::vector<Vec2>& outwardNormals, float totalBevelAmount,
                                  float bevelFraction, float depthOffset, Vec3 referenceNormal,
                                  bool bevelOutwards)
{
    const size_t n = points.size();
    const uint32_t prevStart = uint32_t(vertices.size() - n);
    const uint32_t newStart = uint32_t(vertices.size());
    // The base of the bevel is inset by the whole bevel amount, so a level of amount 0 lies on the outline.
    const float inset = bevelOutwards ? 0.0f : totalBevelAmount;
    // From straight up to a horizontal unit normal is a quarter turn, so the spherical blend has a
    // closed form; other cases (a zero normal at a degenerate corner) take the general path.
    const bool upReference = referenceNormal == Vec3(0, 1, 0);
    const float t = Math::Clamp01(bevelFraction);
    // A fraction of 1/3 tilts the normal by 30 degrees (s = 0.5, c = 0.87), 2/3 by 60, and 1 makes
    // it horizontal, so the shading turns smoothly from face to side.
    const float s = std::sin(t * Math::kPi * 0.5f), c = std::cos(t * Math::kPi * 0.5f);
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2 N = outwardNormals[i];
        // For a bevel that stays inside, the fractions 1/3, 2/3 and 1 give offsets of -0.2, -0.1
        // and 0 along the normal, going on from ring 0 at -0.3.
        const Vec2 p = points[i] + (totalBevelAmount * bevelFraction - inset) * N;
        vertices.emplace_back(p.x, depthOffset, p.y);
        const float len2 = N.x * N.x + N.y * N.y;
        if (upReference && std::abs(len2 - 1.0f) < 1e-4f)
            normals.emplace_back(s * N.x, c, s * N.y);
        else
            normals.push_back(Math::Slerp(referenceNormal, Vec3(N.x, 0.0f, N.y), bevelFraction));
    }
    JoinRings(triangles, prevStart, newStart, uint32_t(n));
}

// Expects rings 0 to 3 and their triangles, with uvs for ring 0 only. Adds the middle ring,
// completes the uvs and then mirrors the front half to make the back.
void MeshGenerator::CloseMeshAndGenerateUVs(const std::vector<Vec2>& points, std::vector<Vec3>& vertices,
                                            std::vector<Vec2>& uvs, std::vector<uint32_t>& triangles,
                                            std::vector<Vec3>& normals,
                                            const std::vector<Vec2>& outwardNormals, float offsetY,
                                            bool bevelOutwards)
{
    const uint32_t n = uint32_t(points.size());
    const uint32_t v4 = 4 * n;
    // Counted before the middle ring is joined, so only the front face and the three bevel strips
    // are mirrored. For a square that is 2 + 24 = 26 triangles.
    const size_t frontTriangles = triangles.size() / 3;

    // Ring 4: the middle of the side wall, on the outline.
    AddBevelLevel(points, vertices, triangles, normals, outwardNormals, 0.0f, 1.0f, offsetY * 0.5f, kUp,
                  bevelOutwards);
    // Read while ring 4 is still the last one, at -0.375. A vertex at -0.2 is then mirrored to
    // -0.55, and the front face at 0 to -0.75.
    const float mirror = vertices.back().y;
    // Runs before the mirrored rings exist, so that they can copy finished uvs and the back shows
    // the same part of the texture as the front.
    MapUVToMesh(points, vertices, uvs, outwardNormals);

    // Rings 5 to 8 mirror rings 0 to 3 about the middle of the side wall.
    for (uint32_t k = 0; k < v4; ++k)
    {
        const Vec3 v = vertices[k];
        const Vec3 nrm = normals[k];
        vertices.emplace_back(v.x, 2.0f * mirror - v.y, v.z);
        normals.emplace_back(nrm.x, -nrm.y, nrm.z);
        uvs.push_back(uvs[k]);
    }
    // The copy of vertex k sits at 5n + k, so adding 5n to a front triangle's indices gives its
    // mirrored twin.
    const uint32_t back = 5 * n;
    for (size_t t = 0; t < frontTriangles; ++t)
    {
        const uint32_t a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
        // Mirroring turns a triangle's winding round; swapping b and c turns it back, so the back
        // faces outwards too.
        triangles.insert(triangles.end(), {a + back, c + back, b + back});
    }
    // The strip between rings 3 and 4 has no mirrored copy, so the middle ring is joined here to
    // ring 8, the mirror of ring 3.
    JoinRings(triangles, 4 * n, 8 * n, n);
}

// Adds uvs from ring 1 on and relies on ring 0 having its n entries already, so that uv k belongs
// to vertex k.
void MeshGenerator::MapUVToMesh(const std::vector<Vec2>& points, const std::vector<Vec3>& vertices,
                                std::vector<Vec2>& uvs, const std::vector<Vec2>& outwardNormals)
{
    const size_t n = points.size();
    // Bevel and side are unrolled outwards by their depth, so the grain runs on over the edge.
    for (size_t k = n; k < vertices.size(); ++k)
    {
        const Vec2 N = outwardNormals[k % n];
        const Vec3 v = vertices[k];
        // y is negative here, so taking y times N away moves the uv outwards: a vertex 0.2 deep
        // gets the texture 0.2 further out than its own place.
        uvs.emplace_back(v.x - v.y * N.x, v.z - v.y * N.y);
    }
}

// Stores the points already scaled, so a later GenerateMesh() without arguments rebuilds the same
// size and must not scale again.
void MeshGenerator::GenerateMesh(const std::vector<Vec2>& points, float scaleFactor)
{
    m_Points.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        m_Points[i] = points[i] * scaleFactor;
    GenerateMesh();
}

void MeshGenerator::GenerateMesh()
{
    // Returns before the filter is touched, so a mesh built earlier stays in place.
    if (m_Points.empty())
    {
        Log::Warning("Cannot generate mesh - no points available");
        return;
    }
    auto mesh = BuildMesh(std::vector<Vec2>(m_Points), m_BevelOutwards);
    // Uses the object's present filter and adds one only if there is none, so repeated calls
    // replace the mesh.
    MeshFilter* filter = Object().GetComponent<MeshFilter>();
    if (!filter) filter = Object().AddComponent<MeshFilter>();
    filter->mesh = std::move(mesh);
}

// Lets go of the mesh but keeps the filter and m_Points, so GenerateMesh() can build it again.
void MeshGenerator::ClearMesh()
{
    if (MeshFilter* filter = Object().GetComponent<MeshFilter>()) filter->mesh.reset();
}
