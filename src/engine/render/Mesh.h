#pragma once
// Triangle mesh data on the CPU. The renderer uploads it once and again whenever Version() changes.
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

class Mesh
{
public:
    std::string name;

    const std::vector<Vec3>& Vertices() const { return m_vertices; }
    const std::vector<Vec3>& Normals() const { return m_normals; }
    const std::vector<Vec2>& Uvs() const { return m_uvs; }
    /// Tangents; those asked for by RecalculateTangents are computed on first read.
    const std::vector<Vec4>& Tangents() const;
    const std::vector<Rgba>& Colors() const { return m_colors; }
    /// Triangle indices of submesh `i` (three per triangle, clockwise seen from the front).
    const std::vector<uint32_t>& Triangles(int submesh = 0) const;
    int SubmeshCount() const { return int(m_submeshes.size()); }
    int VertexCount() const { return int(m_vertices.size()); }
    const Bounds& GetBounds() const { return m_bounds; }

    void SetVertices(std::vector<Vec3> v);
    void SetNormals(std::vector<Vec3> n);
    void SetUvs(std::vector<Vec2> uv);
    void SetTangents(std::vector<Vec4> t);
    void SetColors(std::vector<Rgba> c);
    void SetTriangles(std::vector<uint32_t> tris, int submesh = 0);
    void SetSubmeshCount(int n);
    void Clear();

    /// Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    /// Per-vertex tangents (xyz, handedness in w) from positions, normals and UVs as they are now.
    /// The work is done when the tangents are first read (or before the data they depend on
    /// changes), so a mesh whose tangents nobody reads never pays for them.
    void RecalculateTangents();
    void RecalculateBounds();

    /// Bumped by every change; renderers compare it with what they uploaded.
    uint64_t Version() const { return m_version; }

private:
    void Touch() { ++m_version; }
    /// Computes tangents requested earlier, before their inputs change.
    void SettleTangents() const
    {
        if (m_tangentsPending) ComputeTangents();
    }
    void ComputeTangents() const;
    std::vector<Vec3> m_vertices;
    std::vector<Vec3> m_normals;
    std::vector<Vec2> m_uvs;
    mutable std::vector<Vec4> m_tangents;
    mutable bool m_tangentsPending = false;
    std::vector<Rgba> m_colors;
    std::vector<std::vector<uint32_t>> m_submeshes{1};
    Bounds m_bounds;
    uint64_t m_version = 1;
};
