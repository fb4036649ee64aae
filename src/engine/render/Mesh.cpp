/*
 * Holds a mesh's vertex arrays and submesh index lists, and derives normals, tangents and bounds
 * from them. Tangents are lazy: RecalculateTangents only sets a flag, and ComputeTangents runs at
 * the first read. Setters that replace something tangents depend on call SettleTangents first, so
 * a pending request still sees the data it was made for. SetColors skips this because tangents
 * don't use colours.
 */
#include "engine/render/Mesh.h"

#include <cmath>

const std::vector<uint32_t>& Mesh::Triangles(int submesh) const
{
    static const std::vector<uint32_t> s_empty;
    // The empty list is static so that the returned reference stays valid.
    if (submesh < 0 || submesh >= int(m_submeshes.size())) return s_empty;
    return m_submeshes[size_t(submesh)];
}

void Mesh::SetVertices(std::vector<Vec3> v)
{
    SettleTangents();
    m_vertices = std::move(v);
    Touch();
}
void Mesh::SetNormals(std::vector<Vec3> n)
{
    SettleTangents();
    m_normals = std::move(n);
    Touch();
}
void Mesh::SetUvs(std::vector<Vec2> uv)
{
    SettleTangents();
    m_uvs = std::move(uv);
    Touch();
}
void Mesh::SetTangents(std::vector<Vec4> t)
{
    // Drops any pending request, which would otherwise overwrite these tangents at the next read.
    m_tangentsPending = false;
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
    SettleTangents();
    if (submesh < 0) return;
    // Setting submesh 3 on a mesh with one submesh makes four, with 1 and 2 left empty.
    if (submesh >= int(m_submeshes.size())) m_submeshes.resize(size_t(submesh) + 1);
    m_submeshes[size_t(submesh)] = std::move(tris);
    Touch();
}
void Mesh::SetSubmeshCount(int n)
{
    SettleTangents();
    // At least one submesh remains, even for zero or a negative count.
    m_submeshes.resize(size_t(n < 1 ? 1 : n));
    Touch();
}
void Mesh::Clear()
{
    m_vertices.clear();
    m_normals.clear();
    m_uvs.clear();
    m_tangents.clear();
    m_tangentsPending = false;
    m_colors.clear();
    m_submeshes.assign(1, {});
    m_bounds = {};
    Touch();
}

void Mesh::RecalculateNormals()
{
    SettleTangents();
    std::vector<Vec3> n(m_vertices.size(), Vec3(0));
    for (const auto& tris : m_submeshes)
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
        {
            uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
            if (a >= m_vertices.size() || b >= m_vertices.size() || c >= m_vertices.size()) continue;
            // Clockwise triangles seen from the front in a left-handed frame: (b-a) x (c-a) points to the
            // viewer.
            Vec3 fn = glm::cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
            // The cross product's length is twice the triangle's area, so adding it unnormalised
            // gives larger triangles more weight.
            n[a] += fn;
            n[b] += fn;
            n[c] += fn;
        }
    for (auto& v : n)
        v = Math::Normalize(v);
    m_normals = std::move(n);
    Touch();
}

const std::vector<Vec4>& Mesh::Tangents() const
{
    SettleTangents();
    return m_tangents;
}

void Mesh::RecalculateTangents()
{
    // The version must rise here, because the later computation is const and doesn't bump it.
    m_tangentsPending = true;
    Touch();
}

void Mesh::ComputeTangents() const
{
    m_tangentsPending = false;
    const size_t vc = m_vertices.size();
    // Tangent (s) and bitangent (t) directions summed per vertex. The scratch buffer is kept between
    // calls: a level builds many meshes at once, and fresh pages for it cost more than the sums.
    static thread_local std::vector<float> acc;
    // Six floats per vertex, tangent then bitangent. Zeroing matters because the buffer still
    // holds the previous mesh's sums.
    acc.assign(vc * 6, 0.0f);
    // Without one UV per vertex the sums stay zero, and each vertex gets the fallback tangent
    // below.
    if (m_uvs.size() == vc)
    {
        // Reads the vectors as packed floats, which relies on Vec3 and Vec2 having no padding.
        const float* pos = &m_vertices.data()->x;
        const float* uv = &m_uvs.data()->x;
        float* a = acc.data();
        for (const auto& tris : m_submeshes)
        {
            const uint32_t* idx = tris.data();
            // Ignores an incomplete last triangle: 8 indices give a count of 6.
            const size_t count = tris.size() - tris.size() % 3;
            for (size_t t = 0; t < count; t += 3)
            {
                const uint32_t i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
                if (i0 >= vc || i1 >= vc || i2 >= vc) continue;
                const float* p0 = pos + 3 * i0;
                const float* p1 = pos + 3 * i1;
                const float* p2 = pos + 3 * i2;
                const float* u0 = uv + 2 * i0;
                const float* u1 = uv + 2 * i1;
                const float* u2 = uv + 2 * i2;
                const float d1x = u1[0] - u0[0], d1y = u1[1] - u0[1];
                const float d2x = u2[0] - u0[0], d2y = u2[1] - u0[1];
                const float det = d1x * d2y - d2x * d1y;
                // Skips triangles with almost no UV area. Written as a negation so that a NaN
                // determinant is skipped too.
                if (!(std::abs(det) >= 1e-12f)) continue;
                const float r = 1.0f / det;
                float d[6];
                for (int k = 0; k < 3; ++k)
                {
                    const float e1 = p1[k] - p0[k], e2 = p2[k] - p0[k];
                    // Solves the edges for the directions in which u and v grow. With UV edges
                    // (2,0) and (0,1), det is 2, so the tangent is e1 / 2 and the bitangent e2.
                    d[k] = (e1 * d2y - e2 * d1y) * r;
                    d[3 + k] = (e2 * d1x - e1 * d2x) * r;
                }
                float* a0 = a + 6 * i0;
                float* a1 = a + 6 * i1;
                float* a2 = a + 6 * i2;
                for (int k = 0; k < 6; ++k)
                {
                    a0[k] += d[k];
                    a1[k] += d[k];
                    a2[k] += d[k];
                }
            }
        }
    }
    std::vector<Vec4> out(vc);
    const bool haveNormals = m_normals.size() >= vc;
    for (size_t i = 0; i < vc; ++i)
    {
        const Vec3 n = haveNormals ? m_normals[i] : Vec3(0, 1, 0);
        const float* x = &acc[i * 6];
        const Vec3 s(x[0], x[1], x[2]);
        // Gram-Schmidt: the part of the summed tangent perpendicular to the normal.
        Vec3 t = s - n * glm::dot(n, s);
        const float len2 = glm::dot(t, t);
        if (len2 > 1e-10f)
            t *= 1.0f / std::sqrt(len2);
        else
        {
            // Picks an axis that isn't nearly parallel to the normal, or the projection could
            // vanish. Normal (0,1,0) gives tangent (1,0,0).
            const Vec3 any = std::abs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
            t = Math::Normalize(any - n * glm::dot(n, any));
        }
        // Mirrored UVs turn the bitangent against cross(n, t) and give -1; a zero sum gives 1.
        const float w = glm::dot(glm::cross(n, t), Vec3(x[3], x[4], x[5])) < 0.0f ? -1.0f : 1.0f;
        out[i] = Vec4(t, w);
    }
    m_tangents = std::move(out);
}

void Mesh::RecalculateBounds()
{
    if (m_vertices.empty())
    {
        m_bounds = {};
        return;
    }
    // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
    Vec3 mn = m_vertices[0], mx = m_vertices[0];
    for (const Vec3& v : m_vertices)
    {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    m_bounds = Bounds::FromMinMax(mn, mx);
}
