/*
 * Builds simple polygon outlines, turns them into slab and ribbon meshes, and lays these out with
 * materials from GameLooks as a still scene. The outlines are 2D loops in counter-clockwise order;
 * the mesh builders place them in the x-z plane with y as thickness. Each triangle of the slabs
 * and ribbons goes through one helper that settles its winding from a wanted facing direction. The
 * scene builder then parents everything that belongs to the board under one rotated object, so
 * positions there are board coordinates, while camera, light, background and burst use world
 * coordinates.
 */
#include "game/Looks/LookPreview.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "game/Looks/GameLooks.h"

#include <cmath>

namespace GameLooks
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// Averages the directions of the two edges that meet at a point and turns the result a quarter
// turn clockwise. On a counter-clockwise loop that points outwards: a bottom edge running along
// (1, 0) gives (0, -1). Clockwise input would give inward normals. Neighbouring points must
// differ, or an edge has no direction.
std::vector<Vec2> OutwardNormals(const std::vector<Vec2>& p)
{
    const size_t n = p.size();
    std::vector<Vec2> out(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0.
        Vec2 d1 = Math::Normalize(p[i] - p[(i + n - 1) % n]);
        Vec2 d2 = Math::Normalize(p[(i + 1) % n] - p[i]);
        Vec2 t = Math::Normalize(d1 + d2);
        out[i] = {t.y, -t.x};
    }
    return out;
}

/// Orders a triangle so that it faces along `normal` (clockwise as seen from that side).
void AddTri(std::vector<uint32_t>& tris, const std::vector<Vec3>& v, uint32_t a, uint32_t b, uint32_t c,
            Vec3 normal)
{
    // The cross product shows which way a, b, c faces; swapping two corners flips it. Callers can
    // therefore pass corners in either order as long as the normal is right.
    if (glm::dot(glm::cross(v[b] - v[a], v[c] - v[a]), normal) < 0) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
}

SceneObject* AddMesh(const char* name, SceneObject* parent, std::shared_ptr<Mesh> mesh,
                     std::shared_ptr<Material> mat)
{
    SceneObject* o = SceneObject::Create(name, parent);
    o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
    return o;
}

std::vector<Vec2> RegularPolygon(int n, float r, float phase = 0)
{
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i)
    {
        float a = phase + 2 * kPi * float(i) / float(n);
        p.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    return p;
}

// Walks four quarter arcs from the bottom right corner, counter-clockwise; the straight sides are
// just the gaps between arcs. Both arc ends are included, so there are 4 * (perCorner + 1) points,
// and perCorner must be at least 1 because it divides.
std::vector<Vec2> RoundedRect(float hw, float hh, float radius, int perCorner)
{
    std::vector<Vec2> p;
    const Vec2 centres[4] = {{hw - radius, -hh + radius},
                             {hw - radius, hh - radius},
                             {-hw + radius, hh - radius},
                             {-hw + radius, -hh + radius}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= perCorner; ++i)
        {
            // Corner c starts at (c - 1) * 90 degrees, so corner 0 sweeps from -90 to 0. With half
            // sizes 0.8, radius 0.05 and perCorner 1 it gives (0.75, -0.8) and (0.8, -0.75).
            float a = (float(c) - 1.0f + float(i) / float(perCorner)) * kPi * 0.5f;
            p.push_back(centres[c] + Vec2(std::cos(a), std::sin(a)) * radius);
        }
    return p;
}

std::shared_ptr<Mesh> Quad(float hw, float hh)
{
    // Faces -z (towards a camera looking along +z).
    auto m = std::make_shared<Mesh>();
    m->name = "Backdrop";
    m->SetVertices({{-hw, -hh, 0}, {-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}});
    m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m->SetUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    m->RecalculateBounds();
    return m;
}

/// Places a screw (head and body) standing on a plank's front face at board point (x, z).
void AddScrew(SceneObject* plank, int kind, Vec2 at)
{
    SceneObject* screw = SceneObject::Create("Screw", plank);
    screw->GetTransform().SetLocalPosition({at.x, 0.275f, at.y});
    screw->GetTransform().SetLocalRotation(Math::Euler(0, float(kind) * 37.0f, 0));
    AddMesh("Head", screw, ScrewHeadMesh(kind), ScrewMaterial(kind));
    AddMesh("Body", screw, ScrewBodyMesh(), ScrewMaterial(kind));
}
} // namespace

// Makes the front half as five rings of n vertices, from the inset front edge out to the middle of
// the side wall, then mirrors it for the back. Heights are measured from the front face until the
// final shift. The polygon must be convex and counter-clockwise.
std::shared_ptr<Mesh> BuildPreviewSlab(const std::vector<Vec2>& poly)
{
    const size_t n = poly.size();
    const std::vector<Vec2> N = OutwardNormals(poly);
    std::vector<Vec3> v, nor;
    std::vector<Vec2> uv;
    std::vector<uint32_t> tris;
    struct Ring
    {
        float offset, height; // along N from the inset base; construction height
        float normalUp;       // y of the normal (horizontal part follows)
    };
    const float s30 = 0.5f, c30 = 0.8660254f;
    // The normals tilt from straight up to horizontal in 30 degree steps; normalUp and horiz are
    // the matching cosine and sine. The last two rings share an offset and form the upper half of
    // the upright wall.
    const Ring rings[5] = {
        {0, 0, 1}, {0.1f, -0.05f, c30}, {0.2f, -0.1f, s30}, {0.3f, -0.2f, 0}, {0.3f, -0.375f, 0}};
    const float horiz[5] = {0, s30, c30, 1, 1};
    for (int r = 0; r < 5; ++r)
        for (size_t i = 0; i < n; ++i)
        {
            Vec2 q = poly[i] - N[i] * 0.3f + N[i] * rings[r].offset;
            v.push_back({q.x, rings[r].height, q.y});
            nor.push_back(Math::Normalize(Vec3(N[i].x * horiz[r], rings[r].normalUp, N[i].y * horiz[r])));
            // Pushes the texture coordinate outwards by the depth, so the texture runs on down the
            // side instead of smearing. On ring 4 it lies 0.375 beyond the outline.
            uv.push_back(r == 0 ? q : Vec2(q.x - rings[r].height * N[i].x, q.y - rings[r].height * N[i].y));
        }
    // Front face: a fan (the preview's shapes are convex).
    for (size_t i = 1; i + 1 < n; ++i)
        AddTri(tris, v, 0, uint32_t(i), uint32_t(i + 1), {0, 1, 0});
    auto band = [&](size_t r0, size_t r1)
    {
        for (size_t i = 0; i < n; ++i)
        {
            size_t j = (i + 1) % n;
            uint32_t a = uint32_t(r0 * n + i), b = uint32_t(r0 * n + j), c = uint32_t(r1 * n + i),
                     d = uint32_t(r1 * n + j);
            Vec3 out = nor[a] + nor[b] + nor[c] + nor[d];
            AddTri(tris, v, a, b, c, out);
            AddTri(tris, v, c, b, d, out);
        }
    };
    for (size_t r = 0; r < 4; ++r)
        band(r, r + 1);
    // Mirror rings 0-3 below the middle ring; join ring 4 to the mirrored ring 3.
    const size_t base = v.size();
    // Ring 4 lies on the mirror plane and needs no copy. Vertex k gets its twin at base + k, and a
    // height of -0.2 becomes -0.55.
    for (size_t k = 0; k < 4 * n; ++k)
    {
        v.push_back({v[k].x, 2 * -0.375f - v[k].y, v[k].z});
        nor.push_back({nor[k].x, -nor[k].y, nor[k].z});
        uv.push_back(uv[k]);
    }
    const size_t frontTris = tris.size();
    for (size_t t = 0; t < frontTris; t += 3)
    {
        // Indices from 4 * n up belong to ring 4, so this skips the band between rings 3 and 4;
        // the loop below builds its lower counterpart. Mirroring reverses the winding, which
        // AddTri puts right from the mirrored normals.
        if (tris[t] >= 4 * n || tris[t + 1] >= 4 * n || tris[t + 2] >= 4 * n)
            continue; // not the ring-3/4 band
        uint32_t a = uint32_t(base + tris[t]), b = uint32_t(base + tris[t + 1]),
                 c = uint32_t(base + tris[t + 2]);
        AddTri(tris, v, a, b, c, nor[a] + nor[b] + nor[c]);
    }
    for (size_t i = 0; i < n; ++i)
    {
        size_t j = (i + 1) % n;
        uint32_t a = uint32_t(4 * n + i), b = uint32_t(4 * n + j), c = uint32_t(base + 3 * n + i),
                 d = uint32_t(base + 3 * n + j);
        Vec3 out = nor[a] + nor[b];
        AddTri(tris, v, a, b, c, out);
        AddTri(tris, v, c, b, d, out);
    }
    for (Vec3& p : v)
        p.y += 0.275f;
    auto m = std::make_shared<Mesh>();
    m->name = "PreviewSlab";
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(nor));
    m->SetUvs(std::move(uv));
    m->SetTriangles(std::move(tris));
    m->RecalculateTangents();
    m->RecalculateBounds();
    return m;
}

// Emits an inner and an outer vertex per point, 0.125 to either side of the outline. The first
// pair is repeated at the end so V can reach the full length there instead of jumping back to 0.
// The polygon must not be empty, since n is a divisor.
std::shared_ptr<Mesh> BuildPreviewOutline(const std::vector<Vec2>& poly)
{
    const size_t n = poly.size();
    const std::vector<Vec2> N = OutwardNormals(poly);
    std::vector<Vec3> v;
    for (size_t i = 0; i <= n; ++i)
    {
        size_t k = i % n;
        Vec2 in = poly[k] - N[k] * 0.125f, out = poly[k] + N[k] * 0.125f;
        v.push_back({in.x, 0, in.y});
        v.push_back({out.x, 0, out.y});
    }
    std::vector<Vec2> uv{{0, 0}, {1, 0}};
    float sum = 0;
    for (size_t k = 2; k < v.size(); k += 2)
    {
        // Even indices are the inner vertices, so length is measured along the inner edge. V grows
        // by 1 every 0.4 units.
        sum += glm::length(v[k] - v[k - 2]);
        uv.push_back({0, 2.5f * sum});
        uv.push_back({1, 2.5f * sum});
    }
    std::vector<uint32_t> tris;
    for (uint32_t i = 0; i + 2 < uint32_t(v.size()); i += 2)
    {
        AddTri(tris, v, i, i + 2, i + 1, {0, 1, 0});
        AddTri(tris, v, i + 2, i + 3, i + 1, {0, 1, 0});
    }
    auto m = std::make_shared<Mesh>();
    m->name = "PreviewOutline";
    m->SetVertices(std::move(v));
    m->SetUvs(std::move(uv));
    m->SetTriangles(std::move(tris));
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

void BuildPreviewScene(Scene&)
{
    SceneObject* cam = SceneObject::Create("GameCamera");
    cam->GetTransform().SetPosition({0, 0.3f, -12.5f});
    auto* camera = cam->AddComponent<Camera>();
    camera->isMain = true;
    camera->fieldOfView = 50;
    camera->nearClip = 0.5f;
    camera->farClip = 60;
    camera->background = Rgba::Hex(0xe9dcc8);
    cam->AddComponent<CameraShake>();

    SceneObject* light = SceneObject::Create("Key Light");
    light->GetTransform().SetRotation(Math::LookRotation(Math::Normalize(Vec3(0.35f, -0.6f, 1.0f))));
    auto* l = light->AddComponent<Light>();
    l->color = Rgba(1.0f, 0.94f, 0.84f);

    AddMesh("Background", nullptr, Quad(14, 20), BackgroundMaterial())
        ->GetTransform()
        .SetPosition({0, 0, 18});

    // The board faces the camera: its up axis (the pieces' thickness) points along -z.
    SceneObject* board = SceneObject::Create("Level");
    // After this turn board z points up the screen, and a larger board y is nearer the camera.
    board->GetTransform().SetRotation(Math::Euler(-90, 0, 0));
    SceneObject* slab =
        AddMesh("Board", board, BuildPreviewSlab(RoundedRect(3.4f, 5.0f, 0.6f, 6)), BoardMaterial());
    // Lowers the slab so its front face lies at board y = 0, the level from which the heights
    // below are measured.
    slab->GetTransform().SetLocalPosition({0, -0.275f, 0});

    const std::vector<Vec2> shapes[6] = {RegularPolygon(6, 1.0f),           RegularPolygon(3, 1.15f, kPi / 2),
                                         RoundedRect(1.1f, 0.7f, 0.15f, 2), RegularPolygon(5, 1.0f, kPi / 2),
                                         RoundedRect(0.8f, 0.8f, 0.05f, 1), RegularPolygon(16, 0.95f)};
    for (int i = 0; i < 6; ++i)
    {
        // Two columns and three rows, by integer division: i = 3 lands at (1.55, 0.5).
        Vec2 at{i % 2 == 0 ? -1.55f : 1.55f, 3.1f - float(i / 2) * 2.6f};
        if (i == 4)
        {
            // The active chalk outline where the next piece goes.
            SceneObject* o = AddMesh("Outline", board, BuildPreviewOutline(shapes[i]), ChalkMaterial());
            // Lifted slightly off the board, as two surfaces in the same plane would flicker.
            o->GetTransform().SetLocalPosition({at.x, 0.02f, at.y});
            continue;
        }
        SceneObject* plank = SceneObject::Create("Plank", board);
        plank->GetTransform().SetLocalPosition({at.x, 0.2f, at.y});
        plank->GetTransform().SetLocalRotation(Math::Euler(0, float(i) * 11.0f, 0));
        AddMesh("Wood", plank, BuildPreviewSlab(shapes[i]), WoodMaterial(i));
        // The triangle's sides are only 0.575 from its centre, half its 1.15 radius, so its screws
        // sit closer in.
        const float r = i == 1 ? 0.45f : 0.5f;
        for (int s = 0; s < 2; ++s)
        {
            float a = kPi * float(s) + 0.6f;
            AddScrew(plank, i, {std::cos(a) * r, std::sin(a) * r});
        }
    }
    // The dragged copy of the missing piece, lifted towards the viewer on its way to the outline.
    SceneObject* drag = SceneObject::Create("DragCopy", board);
    drag->GetTransform().SetLocalPosition({0.9f, 1.6f, -4.2f});
    drag->GetTransform().SetLocalRotation(Math::Euler(8, -12, 5));
    AddMesh("Wood", drag, BuildPreviewSlab(shapes[4]), DragCopyMaterial(4));
    // Screw kind 4 appears only here, because the loop above places no plank for index 4.
    AddScrew(drag, 4, {0.35f, 0.35f});
    AddScrew(drag, 5, {-0.35f, -0.35f});

    // The final-piece burst, repeating so a still frame catches it.
    SceneObject* fx = SceneObject::Create("FX_FinalPieceUnlock");
    fx->GetTransform().SetPosition({0, 1.5f, -3.0f});
    BuildFinalPieceUnlockFx(*fx);
    // Only the first child's particle system is changed; without one there the effect stays as
    // built.
    if (auto* ps = fx->Child(0)->GetComponent<ParticleSystem>())
    {
        ps->looping = true;
        ps->duration = 1.6f;
        ps->playOnAwake = true;
    }
}

void RegisterPreviewScene()
{
    SceneManager& scenes = Engine::Get().Scenes();
    if (!scenes.IsRegistered("LookPreview")) scenes.Register("LookPreview", BuildPreviewScene);
}
} // namespace GameLooks
