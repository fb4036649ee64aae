#include "engine/render/Mesh.h"

#include <cmath>

const std::vector<uint32_t>& Mesh::Triangles(int submesh) const
{
    static const std::vector<uint32_t> s_empty;
    if (submesh < 0 || submesh >= int(m_submeshes.size())) return s_empty;
    return m_submeshes[size_t(submesh)];
}

void Mesh::SetVertices(std::vector<Vec3> v)
{
    m_vertices = std::move(v);
    Touch();
}
void Mesh::SetNormals(std::vector<Vec3> n)
{
    m_normals = std::move(n);
    Touch();
}
void Mesh::SetUvs(std::vector<Vec2> uv)
{
    m_uvs = std::move(uv);
    Touch();
}
void Mesh::SetTangents(std::vector<Vec4> t)
{
    m_tangents = std::move(t);
    Touch();
}
void Mesh::SetColors(std::vector<Rgba> c)
{
    m_colors = std::move(c);
    Touch();
}
void Mesh::SetTriangles(std::vector<uint32_t> tris, int submesh)
{
    if (submesh < 0) return;
    if (submesh >= int(m_submeshes.size())) m_submeshes.resize(size_t(submesh) + 1);
    m_submeshes[size_t(submesh)] = std::move(tris);
    Touch();
}
void Mesh::SetSubmeshCount(int n)
{
    m_submeshes.resize(size_t(n < 1 ? 1 : n));
    Touch();
}
void Mesh::Clear()
{
    m_vertices.clear();
    m_normals.clear();
    m_uvs.clear();
    m_tangents.clear();
    m_colors.clear();
    m_submeshes.assign(1, {});
    m_bounds = {};
    Touch();
}

void Mesh::RecalculateNormals()
{
    std::vector<Vec3> n(m_vertices.size(), Vec3(0));
    for (const auto& tris : m_submeshes)
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
        {
            uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
            if (a >= m_vertices.size() || b >= m_vertices.size() || c >= m_vertices.size()) continue;
            // Clockwise triangles seen from the front in a left-handed frame: (b-a) x (c-a) points to the viewer.
            Vec3 fn = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
            n[a] += fn;
            n[b] += fn;
            n[c] += fn;
        }
    for (auto& v : n) v = Math::Normalize(v);
    m_normals = std::move(n);
    Touch();
}

void Mesh::RecalculateTangents()
{
    const size_t vc = m_vertices.size();
    std::vector<Vec3> tan(vc, Vec3(0)), bit(vc, Vec3(0));
    if (m_uvs.size() == vc)
    {
        for (const auto& tris : m_submeshes)
            for (size_t t = 0; t + 2 < tris.size(); t += 3)
            {
                uint32_t i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
                if (i0 >= vc || i1 >= vc || i2 >= vc) continue;
                Vec3 e1 = m_vertices[i1] - m_vertices[i0], e2 = m_vertices[i2] - m_vertices[i0];
                Vec2 d1 = m_uvs[i1] - m_uvs[i0], d2 = m_uvs[i2] - m_uvs[i0];
                float det = d1.x * d2.y - d2.x * d1.y;
                if (std::abs(det) < 1e-12f) continue;
                float r = 1.0f / det;
                Vec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
                Vec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
                for (uint32_t i : {i0, i1, i2})
                {
                    tan[i] += sdir;
                    bit[i] += tdir;
                }
            }
    }
    std::vector<Vec4> out(vc);
    for (size_t i = 0; i < vc; ++i)
    {
        Vec3 n = i < m_normals.size() ? m_normals[i] : Vec3(0, 1, 0);
        Vec3 t = tan[i] - n * glm::dot(n, tan[i]);
        t = Math::Normalize(t);
        if (t == Vec3(0))
        {
            Vec3 any = std::abs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
            t = Math::Normalize(any - n * glm::dot(n, any));
        }
        float w = glm::dot(glm::cross(n, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
        out[i] = Vec4(t, w);
    }
    m_tangents = std::move(out);
    Touch();
}

void Mesh::RecalculateBounds()
{
    if (m_vertices.empty())
    {
        m_bounds = {};
        return;
    }
    Vec3 mn = m_vertices[0], mx = m_vertices[0];
    for (const Vec3& v : m_vertices)
    {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    m_bounds = Bounds::FromMinMax(mn, mx);
}
