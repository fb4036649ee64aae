/*
 * Turns a closed polygon into a textured ribbon mesh and hands it to the object's MeshFilter. Each
 * scaled point is pushed half the ribbon width to either side along its outward normal, which
 * MeshGenerator supplies, and neighbouring pairs are joined into quads. Positions come first,
 * since the index loop and the texture coordinates both depend on the finished vertex list.
 */
#include "game/Levels/OutlineGenerator.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/Levels/MeshGenerator.h"

namespace
{
constexpr float kWidth = 0.25f;
constexpr float kRepeatsPerUnit = 2.5f; // the chalk texture repeats every 0.4 board units
} // namespace

std::vector<Vec2> OutlineGenerator::CalculateOutwardNormals(const std::vector<Vec2>& points)
{
    return MeshGenerator::CalculateOutwardNormals(points);
}

std::shared_ptr<Mesh> OutlineGenerator::BuildOutlineMesh(const std::vector<Vec2>& outlinePoints, float scale)
{
    auto mesh = std::make_shared<Mesh>();
    const size_t n = outlinePoints.size();
    // Stops here because closing the ribbon below copies vertices 0 and 1, which exist only with
    // at least one point.
    if (n == 0)
    {
        Log::Warning("OutlineGenerator.BuildOutlineMesh: a polygon without points gives an empty ribbon");
        return mesh;
    }
    const std::vector<Vec2> normals2 = CalculateOutwardNormals(outlinePoints);
    std::vector<Vec3> vertices;
    vertices.reserve(2 * n + 2);
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2 p = outlinePoints[i] * scale;
        // Only the point carries the scale; the normal offset is added afterwards, so the ribbon
        // keeps its width at any scale.
        const Vec2 inner = p - normals2[i] * kWidth * 0.5f;
        const Vec2 outer = p + normals2[i] * kWidth * 0.5f;
        vertices.emplace_back(inner.x, 0.0f, inner.y);
        vertices.emplace_back(outer.x, 0.0f, outer.y);
    }
    // The seam needs its own copies: the last pair carries the V of the full run while the first
    // pair carries 0. With shared vertices the last quad would run the texture backwards to 0.
    vertices.push_back(vertices[0]);
    vertices.push_back(vertices[1]);

    std::vector<uint32_t> triangles;
    triangles.reserve(6 * n);
    // Steps one pair at a time and stops before the closing pair. Four points give 10 vertices, so
    // i takes 0, 2, 4 and 6: four quads, 24 indices.
    for (uint32_t i = 0; i + 2 < uint32_t(vertices.size()); i += 2)
    {
        triangles.insert(triangles.end(), {i, i + 2, i + 1});
        triangles.insert(triangles.end(), {i + 2, i + 3, i + 1});
    }

    std::vector<Vec2> uvs(vertices.size());
    uvs[0] = {0, 0};
    uvs[1] = {1, 0};
    float run = 0.0f;
    for (size_t k = 2; k + 1 < vertices.size(); k += 2)
    {
        // Distance is measured between inner vertices, two apart. The outer vertex takes the same
        // V, so the texture stretches where the outer edge is longer.
        run += glm::length(vertices[k] - vertices[k - 2]);
        uvs[k] = {0.0f, kRepeatsPerUnit * run};
        uvs[k + 1] = {1.0f, kRepeatsPerUnit * run};
    }

    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    mesh->SetUvs(std::move(uvs));
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    return mesh;
}

void OutlineGenerator::GenerateOutline(const std::vector<Vec2>& outlinePoints, float scale)
{
    auto mesh = BuildOutlineMesh(outlinePoints, scale);
    MeshFilter* filter = Object().GetComponent<MeshFilter>();
    if (!filter) filter = Object().AddComponent<MeshFilter>();
    filter->mesh = std::move(mesh);
}
