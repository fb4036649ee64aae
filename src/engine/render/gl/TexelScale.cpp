#include "engine/render/gl/TexelScale.h"

#include "engine/render/Mesh.h"
#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/// The larger singular value of the 2 x 2 map whose rows are `du` and `dv`: its largest stretch.
float Stretch(Vec2 du, Vec2 dv)
{
    const float sum = glm::dot(du, du) + glm::dot(dv, dv);
    const float det = du.x * dv.y - du.y * dv.x;
    return std::sqrt(0.5f * (sum + std::sqrt(std::max(0.0f, sum * sum - 4 * det * det))));
}

/// The screen gradient (d/dx, d/dy) of a value linear over a triangle with edges `e1` and `e2`
/// (twice its signed area `area2`) that changes by `d1` along e1 and by `d2` along e2.
Vec2 Gradient(Vec2 e1, Vec2 e2, float area2, float d1, float d2)
{
    return Vec2(d1 * e2.y - d2 * e1.y, d2 * e1.x - d1 * e2.x) / area2;
}
} // namespace

namespace TexelScale
{
float MostTexelsPerPixel(const Mesh& mesh, int submesh, const Mat4& model, const Mat4& viewProjection,
                         const Rect& viewport, Vec2 texels, Vec4 st, bool frontCw)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const std::vector<Vec3>& positions = mesh.Vertices();
    const std::vector<Vec2>& uvs = mesh.Uvs();
    if (submesh < 0 || submesh >= mesh.SubmeshCount()) return 0;
    const std::vector<uint32_t>& tris = mesh.Triangles(submesh);
    if (uvs.size() != positions.size()) return tris.empty() ? 0.0f : kInf;
    const Mat4 toClip = viewProjection * model;
    const Vec2 scale = Vec2(st.x, st.y) * texels; // texels per unit of the mesh's uv
    float most = 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
    {
        Vec2 p[3], q[3]; // window pixels; texels
        float w[3];
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t i = tris[t + size_t(k)];
            if (i >= positions.size()) return kInf;
            const Vec4 c = toClip * Vec4(positions[i], 1.0f);
            if (!(c.w > 1e-5f)) return kInf;
            w[k] = c.w;
            p[k] = Vec2(viewport.x, viewport.y) +
                   (Vec2(c) / c.w * 0.5f + 0.5f) * Vec2(viewport.width, viewport.height);
            q[k] = uvs[i] * scale;
        }
        // Signed area on screen: positive is anticlockwise (window y points up).
        const Vec2 e1 = p[1] - p[0], e2 = p[2] - p[0];
        const float area2 = e1.x * e2.y - e2.x * e1.y;
        if (area2 == 0.0f || (frontCw ? area2 > 0.0f : area2 < 0.0f)) continue; // culled or edge-on
        // Perspective-correct texels are A / B, where A (texels / w) and B (1 / w) are linear on
        // screen; so d(texels)/dx = (dA/dx - texels * dB/dx) * w at each corner.
        auto gradient = [&](float f0, float f1, float f2)
        { return Gradient(e1, e2, area2, f1 - f0, f2 - f0); };
        const Vec2 dB = gradient(1 / w[0], 1 / w[1], 1 / w[2]);
        const Vec2 dAu = gradient(q[0].x / w[0], q[1].x / w[1], q[2].x / w[2]);
        const Vec2 dAv = gradient(q[0].y / w[0], q[1].y / w[1], q[2].y / w[2]);
        for (int k = 0; k < 3; ++k)
        {
            const Vec2 du = (dAu - q[k].x * dB) * w[k], dv = (dAv - q[k].y * dB) * w[k];
            const float stretch = Stretch(du, dv);
            if (!std::isfinite(stretch)) return kInf;
            most = std::max(most, stretch);
        }
    }
    return most;
}

float MostTexelsPerPixel(const UiVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t count,
                         Vec2 texels)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float most = 0;
    for (size_t t = 0; t + 2 < count; t += 3)
    {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) return kInf;
        const Vec2 e1 = vertices[b].position - vertices[a].position,
                   e2 = vertices[c].position - vertices[a].position;
        const float area2 = e1.x * e2.y - e2.x * e1.y;
        if (area2 == 0.0f) continue; // covers no pixel
        // The uv is linear on the screen: one gradient for the whole triangle.
        const Vec2 q0 = vertices[a].uv * texels, d1 = vertices[b].uv * texels - q0,
                   d2 = vertices[c].uv * texels - q0;
        const Vec2 du = Gradient(e1, e2, area2, d1.x, d2.x), dv = Gradient(e1, e2, area2, d1.y, d2.y);
        const float stretch = Stretch(du, dv);
        if (!std::isfinite(stretch)) return kInf;
        most = std::max(most, stretch);
    }
    return most;
}
} // namespace TexelScale
