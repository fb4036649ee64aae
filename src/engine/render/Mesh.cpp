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
    // Tangent (s) and bitangent (t) directions summed per vertex, side by side for locality.
    struct Accum
    {
        float sx, sy, sz, tx, ty, tz;
    };
    std::vector<Accum> acc(vc, Accum{0, 0, 0, 0, 0, 0});
    if (m_uvs.size() == vc)
    {
        const Vec3* pos = m_vertices.data();
        const Vec2* uv = m_uvs.data();
        Accum* a = acc.data();
        for (const auto& tris : m_submeshes)
        {
            const uint32_t* idx = tris.data();
            const size_t count = tris.size() - tris.size() % 3;
            for (size_t t = 0; t < count; t += 3)
            {
                const uint32_t i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
                if (i0 >= vc || i1 >= vc || i2 >= vc) continue;
                const float e1x = pos[i1].x - pos[i0].x, e1y = pos[i1].y - pos[i0].y, e1z = pos[i1].z - pos[i0].z;
                const float e2x = pos[i2].x - pos[i0].x, e2y = pos[i2].y - pos[i0].y, e2z = pos[i2].z - pos[i0].z;
                const float d1x = uv[i1].x - uv[i0].x, d1y = uv[i1].y - uv[i0].y;
                const float d2x = uv[i2].x - uv[i0].x, d2y = uv[i2].y - uv[i0].y;
                const float det = d1x * d2y - d2x * d1y;
                if (std::abs(det) < 1e-12f) continue;
                const float r = 1.0f / det;
                const Accum d{(e1x * d2y - e2x * d1y) * r, (e1y * d2y - e2y * d1y) * r, (e1z * d2y - e2z * d1y) * r,
                              (e2x * d1x - e1x * d2x) * r, (e2y * d1x - e1y * d2x) * r, (e2z * d1x - e1z * d2x) * r};
                for (const uint32_t i : {i0, i1, i2})
                {
                    Accum& x = a[i];
                    x.sx += d.sx, x.sy += d.sy, x.sz += d.sz;
                    x.tx += d.tx, x.ty += d.ty, x.tz += d.tz;
                }
            }
        }
    }
    std::vector<Vec4> out(vc);
    const bool haveNormals = m_normals.size() >= vc;
    for (size_t i = 0; i < vc; ++i)
    {
        const Vec3 n = haveNormals ? m_normals[i] : Vec3(0, 1, 0);
        const Accum& x = acc[i];
        const Vec3 s(x.sx, x.sy, x.sz);
        // Gram-Schmidt: the part of the summed tangent perpendicular to the normal.
        Vec3 t = s - n * glm::dot(n, s);
        float len = std::sqrt(glm::dot(t, t));
        if (len > 1e-5f)
            t /= len;
        else
        {
            const Vec3 any = std::abs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
            t = Math::Normalize(any - n * glm::dot(n, any));
        }
        const float w = glm::dot(glm::cross(n, t), Vec3(x.tx, x.ty, x.tz)) < 0.0f ? -1.0f : 1.0f;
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
