/*
 * Turns a camera's view and a list of renderers into draw items in drawing order. Build filters by
 * layer, material, mesh and frustum, then adds one item per particle system or one per drawable
 * submesh. It splits the items at the transparent queue: the opaque part is sorted by queue and
 * material group and then regrouped by mesh, the rest far to near. Items hold raw pointers to
 * renderers, meshes and materials, so they must not outlive those. The scratch lists belong to the
 * builder, so one builder cannot run two Builds at once.
 */
#include "engine/render/gl/DrawList.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <functional>

CameraView CameraView::Of(const Camera& camera)
{
    CameraView v;
    v.view = camera.ViewMatrix();
    v.projection = camera.ProjectionMatrix();
    // Column-vector order: the view is applied first, then the projection.
    v.viewProjection = v.projection * v.view;
    const Transform& t = camera.GetTransform();
    v.position = t.Position();
    Quat r = t.Rotation();
    v.forward = r * Vec3(0, 0, 1);
    v.right = r * Vec3(1, 0, 0);
    v.up = r * Vec3(0, 1, 0);
    v.pixels = camera.PixelRect();
    v.cullingMask = camera.cullingMask;
    return v;
}

Frustum Frustum::FromMatrix(const Mat4& m)
{
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    // A point is inside when -w <= x, y, z <= w in clip space. Each bound becomes a plane by
    // adding a row to the w row or subtracting it; x >= -w, for example, gives (r3 + r0) . p >= 0.
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    f.planes[0] = r3 + r0; // left
    f.planes[1] = r3 - r0; // right
    f.planes[2] = r3 + r1; // bottom
    f.planes[3] = r3 - r1; // top
    f.planes[4] = r3 + r2; // near (OpenGL depth -1..1)
    f.planes[5] = r3 - r2; // far
    for (Vec4& p : f.planes)
    {
        // Unit normals turn the plane equation into a distance in world units. The test leaves a
        // plane with a zero normal undivided.
        float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
    return f;
}

bool Frustum::Touches(const Bounds& b) const
{
    for (const Vec4& p : planes)
    {
        Vec3 n(p);
        // This is the box's reach along the normal. A centre 3 units outside with a reach of 2
        // gives -3 + 2 < 0, so the whole box is outside this plane.
        float r = b.extents.x * std::abs(n.x) + b.extents.y * std::abs(n.y) + b.extents.z * std::abs(n.z);
        if (glm::dot(n, b.center) + p.w + r < 0) return false;
    }
    // Passing every plane does not prove an overlap: a box near a frustum corner may lie outside
    // and still pass, which costs a draw but never drops a visible object.
    return true;
}

Bounds TransformBounds(const Mat4& m, const Bounds& local)
{
    Vec3 c = Math::MultiplyPoint3x4(m, local.center);
    // Absolute matrix entries add up each local axis's largest contribution, so the result
    // encloses the turned box. A cube of half size 1 turned 45 degrees about z gets x and y
    // extents of about 1.41.
    Vec3 e{0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            e[i] += std::abs(m[j][i]) * local.extents[j];
    return {c, e};
}

void DrawListBuilder::Build(const CameraView& view, const std::vector<Renderer*>& renderers,
                            std::vector<DrawItem>& out, bool everything)
{
    out.clear();
    m_culled = 0;
    const Frustum frustum = Frustum::FromMatrix(view.viewProjection);
    for (const Renderer* r : renderers)
    {
        const SceneObject& obj = r->Object();
        const int layer = obj.Layer();
        // A layer outside 0 to 31 has no mask bit, so no camera draws it; testing that first also
        // keeps the shift defined.
        if (layer < 0 || layer > 31 || !(view.cullingMask & (1u << uint32_t(layer)))) continue;
        if (r->sharedMaterials.empty()) continue;

        if (const auto* ps = dynamic_cast<const ParticleSystem*>(r))
        {
            if (ps->ParticleCount() == 0 && !everything) continue;
            Bounds wb = ps->WorldBounds();
            if (!everything && !frustum.Touches(wb))
            {
                // Only frustum rejections are counted, not renderers skipped for their layer or
                // for having nothing to draw.
                ++m_culled;
                continue;
            }
            const Material* mat = r->sharedMaterials[0].get();
            if (!mat) continue;
            DrawItem it;
            it.renderer = r;
            it.particles = ps;
            it.material = mat;
            it.queue = mat->renderQueue + r->sortingOrder;
            // Depth along the view axis, not straight-line distance; it is negative for a centre
            // behind the camera.
            it.distance = glm::dot(wb.center - view.position, view.forward);
            out.push_back(it);
            continue;
        }

        const auto* filter = obj.GetComponent<MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->VertexCount() == 0) continue;
        const Mesh* mesh = filter->mesh.get();
        const Mat4& model = r->GetTransform().LocalToWorld();
        Bounds wb = TransformBounds(model, mesh->GetBounds());
        if (!everything && !frustum.Touches(wb))
        {
            ++m_culled;
            continue;
        }
        const float distance = glm::dot(wb.center - view.position, view.forward);
        // One negative scale axis gives a negative determinant and flips the winding; two cancel
        // out and count as unmirrored.
        const bool mirrored = glm::determinant(Mat4(model)) < 0;
        const int subs = mesh->SubmeshCount();
        for (int s = 0; s < subs; ++s)
        {
            if (mesh->Triangles(s).empty()) continue;
            // A mesh with more submeshes than materials draws the extra ones with the last material.
            const Material* mat =
                r->sharedMaterials[size_t(std::min(s, int(r->sharedMaterials.size()) - 1))].get();
            if (!mat) continue;
            DrawItem it;
            it.renderer = r;
            it.mesh = mesh;
            // Points at the filter's own shared_ptr without taking a reference, so it is valid
            // only while the filter exists.
            it.meshOwner = &filter->mesh;
            it.material = mat;
            it.submesh = s;
            it.queue = mat->renderQueue + r->sortingOrder;
            it.distance = distance;
            it.mirrored = mirrored;
            it.model = model;
            out.push_back(it);
        }
    }

    // The queue already includes sortingOrder, so that offset can move an item across this
    // boundary and into the other ordering.
    auto transparent = [](const DrawItem& d) { return d.queue >= RenderQueue::Transparent; };
    auto split =
        std::stable_partition(out.begin(), out.end(), [&](const DrawItem& d) { return !transparent(d); });
    // Opaque items of one queue and material stay together (one program and material set-up, and
    // instanced draws); the groups go nearest first, so what lies behind (the board behind its
    // planks) fails the depth test instead of being shaded and then covered.
    m_groupNearest.clear();
    for (auto it = out.begin(); it != split; ++it)
    {
        // Groups are keyed by material and queue together, as sortingOrder can put one material
        // into several queues.
        auto g = std::find_if(m_groupNearest.begin(), m_groupNearest.end(),
                              [&](const GroupNearest& n)
                              { return n.material == it->material && n.queue == it->queue; });
        if (g == m_groupNearest.end())
            m_groupNearest.push_back({it->material, it->queue, it->distance});
        else
            g->distance = std::min(g->distance, it->distance);
    }
    auto nearest = [&](const DrawItem& d)
    {
        for (const GroupNearest& n : m_groupNearest)
            if (n.material == d.material && n.queue == d.queue) return n.distance;
        return d.distance;
    };
    std::stable_sort(out.begin(), split,
                     [&](const DrawItem& a, const DrawItem& b)
                     {
                         if (a.queue != b.queue) return a.queue < b.queue;
                         if (a.material != b.material)
                         {
                             const float na = nearest(a), nb = nearest(b);
                             if (na != nb) return na < nb;
                             // Two groups can be equally near. Without these tie-breaks their
                             // items would compare as equal and could interleave, splitting the
                             // runs that the next step looks for; the pointer comparison settles
                             // materials that share a shader.
                             const std::string& sa = a.material->Shader();
                             const std::string& sb = b.material->Shader();
                             if (sa != sb) return sa < sb;
                             return std::less<const Material*>()(a.material, b.material);
                         }
                         return a.distance < b.distance;
                     });
    // Within a run of one material, items of one mesh follow each other (so they can be drawn as
    // one instanced draw), meshes in the order of their nearest items.
    auto& meshes = m_groupMeshes;
    auto& grouped = m_regrouped;
    for (auto run = out.begin(); run != split;)
    {
        auto end = std::find_if(run, split,
                                [&](const DrawItem& d)
                                { return d.queue != run->queue || d.material != run->material; });
        // The run is sorted near to far, so collecting meshes in order of first appearance also
        // orders them by their nearest item.
        meshes.clear();
        for (auto it = run; it != end; ++it)
            if (std::find(meshes.begin(), meshes.end(), std::pair(it->mesh, it->submesh)) == meshes.end())
                meshes.emplace_back(it->mesh, it->submesh);
        // With one mesh, or with no mesh repeated, the run is already grouped. Otherwise A B A C
        // becomes A A B C, each mesh keeping its near-to-far order.
        if (meshes.size() > 1 && size_t(end - run) > meshes.size())
        {
            grouped.clear();
            for (const auto& m : meshes)
                for (auto it = run; it != end; ++it)
                    if (it->mesh == m.first && it->submesh == m.second) grouped.push_back(*it);
            // Each item matches exactly one mesh and submesh pair, so the regrouped list has the
            // run's length and fits back in place.
            std::copy(grouped.begin(), grouped.end(), run);
        }
        run = end;
    }
    std::stable_sort(split, out.end(),
                     [](const DrawItem& a, const DrawItem& b)
                     {
                         // Blending needs what lies behind drawn first, so distance runs the other
                         // way here and materials are not grouped. Items at equal depth keep the
                         // order of the renderer list.
                         if (a.queue != b.queue) return a.queue < b.queue;
                         return a.distance > b.distance;
                     });
}
