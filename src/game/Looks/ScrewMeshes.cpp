#include "game/Looks/ScrewMeshes.h"

#include <cmath>
#include <vector>

namespace GameLooks
{
namespace
{
constexpr float kPi = 3.14159265358979f;
const Rgba kRecess{0.22f, 0.22f, 0.24f, 1};

struct Builder
{
    std::vector<Vec3> v;
    std::vector<Vec3> n;
    std::vector<Vec2> uv;
    std::vector<Rgba> c;
    std::vector<uint32_t> t;

    uint32_t Add(Vec3 p, Vec3 nn, Vec2 u, Rgba col = Rgba::White())
    {
        v.push_back(p);
        n.push_back(Math::Normalize(nn));
        uv.push_back(u);
        c.push_back(col);
        return uint32_t(v.size() - 1);
    }
    /// A triangle that faces along its vertices' normals (clockwise as seen from that side).
    void Tri(uint32_t a, uint32_t b, uint32_t d)
    {
        // In this left-handed world (b - a) x (c - a) points at the viewer of a clockwise triangle.
        Vec3 f = glm::cross(v[b] - v[a], v[d] - v[a]);
        if (glm::dot(f, n[a] + n[b] + n[d]) < 0) std::swap(b, d);
        t.insert(t.end(), {a, b, d});
    }
    void Quad(uint32_t a, uint32_t b, uint32_t d, uint32_t e)
    {
        Tri(a, b, d);
        Tri(a, d, e);
    }

    struct ProfilePoint
    {
        float r, y;
        bool crease = false; ///< hard edge: the bands on either side get their own normals
    };

    /// Surface of revolution about y of a profile running from the rim inward (or any order);
    /// `sides` segments around (6 gives a hexagonal prism with flat facets).
    void Lathe(const std::vector<ProfilePoint>& prof, int sides, float phase = 0)
    {
        const size_t m = prof.size();
        // Normal in the (r, y) plane per band, pointing away from the axis side that is inside.
        std::vector<Vec2> bandN(m > 1 ? m - 1 : 0);
        for (size_t i = 0; i + 1 < m; ++i)
        {
            Vec2 d{prof[i + 1].r - prof[i].r, prof[i + 1].y - prof[i].y};
            Vec2 nn{d.y, -d.x};
            // Bands of a solid point outwards or upwards.
            if (nn.x < -1e-6f || (std::abs(nn.x) <= 1e-6f && nn.y < 0)) nn = -nn;
            bandN[i] = Math::Normalize(nn);
        }
        for (size_t i = 0; i + 1 < m; ++i)
        {
            // A smooth point shares the average of the bands on both its sides.
            auto pointNormal = [&](size_t p, size_t band)
            {
                if (prof[p].crease) return bandN[band];
                Vec2 s{0};
                if (p > 0) s += bandN[p - 1];
                if (p < bandN.size()) s += bandN[p];
                return Math::Normalize(s);
            };
            Vec2 n0 = pointNormal(i, i), n1 = pointNormal(i + 1, i);
            std::vector<uint32_t> ring0, ring1;
            for (int s = 0; s <= sides; ++s)
            {
                float a = phase + 2 * kPi * float(s) / float(sides);
                float ca = std::cos(a), sa = std::sin(a);
                Vec3 dir0{ca * n0.x, n0.y, sa * n0.x}, dir1{ca * n1.x, n1.y, sa * n1.x};
                float u = float(s) / float(sides);
                ring0.push_back(Add({ca * prof[i].r, prof[i].y, sa * prof[i].r}, dir0, {u, prof[i].y}));
                ring1.push_back(
                    Add({ca * prof[i + 1].r, prof[i + 1].y, sa * prof[i + 1].r}, dir1, {u, prof[i + 1].y}));
            }
            for (int s = 0; s < sides; ++s)
            {
                if (prof[i].r < 1e-6f)
                    Tri(ring0[size_t(s)], ring1[size_t(s) + 1], ring1[size_t(s)]);
                else if (prof[i + 1].r < 1e-6f)
                    Tri(ring0[size_t(s)], ring0[size_t(s) + 1], ring1[size_t(s)]);
                else
                    Quad(ring0[size_t(s)], ring0[size_t(s) + 1], ring1[size_t(s) + 1], ring1[size_t(s)]);
            }
        }
    }

    /// Flat-faceted prism of `sides` around y between y0 and y1 at circumradius r (hex heads).
    void Prism(int sides, float r, float y0, float y1, float phase)
    {
        for (int s = 0; s < sides; ++s)
        {
            float a0 = phase + 2 * kPi * float(s) / float(sides),
                  a1 = phase + 2 * kPi * float(s + 1) / float(sides);
            Vec3 p0{std::cos(a0) * r, 0, std::sin(a0) * r}, p1{std::cos(a1) * r, 0, std::sin(a1) * r};
            Vec3 nn = Math::Normalize((p0 + p1) * 0.5f);
            uint32_t a = Add({p0.x, y0, p0.z}, nn, {0, y0}), b = Add({p1.x, y0, p1.z}, nn, {1, y0});
            uint32_t d = Add({p1.x, y1, p1.z}, nn, {1, y1}), e = Add({p0.x, y1, p0.z}, nn, {0, y1});
            Quad(a, b, d, e);
        }
        uint32_t top = Add({0, y1, 0}, {0, 1, 0}, {0.5f, 0.5f});
        for (int s = 0; s < sides; ++s)
        {
            float a0 = phase + 2 * kPi * float(s) / float(sides),
                  a1 = phase + 2 * kPi * float(s + 1) / float(sides);
            uint32_t a = Add({std::cos(a0) * r, y1, std::sin(a0) * r}, {0, 1, 0}, {0, 0});
            uint32_t b = Add({std::cos(a1) * r, y1, std::sin(a1) * r}, {0, 1, 0}, {1, 0});
            Tri(top, a, b);
        }
    }

    /// A dark inlay polygon (drive recess) lying on the surface at height y, facing up.
    void Inlay(const std::vector<Vec2>& outline, float y)
    {
        Vec2 centre{0};
        for (Vec2 p : outline)
            centre += p;
        centre /= float(outline.size());
        uint32_t mid = Add({centre.x, y, centre.y}, {0, 1, 0}, {0.5f, 0.5f}, kRecess);
        std::vector<uint32_t> rim;
        for (Vec2 p : outline)
            rim.push_back(Add({p.x, y, p.y}, {0, 1, 0}, {0, 0}, kRecess));
        for (size_t i = 0; i < rim.size(); ++i)
            Tri(mid, rim[i], rim[(i + 1) % rim.size()]);
    }
    void InlayRect(float cx, float cz, float hw, float hl, float angle, float y)
    {
        float c = std::cos(angle), s = std::sin(angle);
        auto P = [&](float x, float z) { return Vec2{cx + x * c - z * s, cz + x * s + z * c}; };
        Inlay({P(-hw, -hl), P(hw, -hl), P(hw, hl), P(-hw, hl)}, y);
    }

    std::shared_ptr<Mesh> Finish(const char* name)
    {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUvs(std::move(uv));
        m->SetColors(std::move(c));
        m->SetTriangles(std::move(t));
        m->RecalculateTangents();
        m->RecalculateBounds();
        return m;
    }
};

constexpr float R = 0.16f; // head radius
} // namespace

std::shared_ptr<Mesh> BuildScrewHead(ScrewHead kind, ScrewDetail detail)
{
    Builder b;
    const bool close = detail == ScrewDetail::Close;
    const int seg = close ? 40 : 16;
    const int dome = close ? 8 : 4; // steps of a rounded head's quarter profile
    switch (kind)
    {
    case ScrewHead::SlottedCheese:
    {
        const float h = 0.075f;
        b.Lathe({{R * 0.98f, 0, true}, {R, 0.008f}, {R, h - 0.014f}, {R * 0.93f, h, true}, {0, h, true}},
                seg);
        b.InlayRect(0, 0, R * 0.17f, R * 0.88f, 0, h + 0.0015f);
        return b.Finish("ScrewHead_Type1");
    }
    case ScrewHead::PhillipsPan:
    {
        std::vector<Builder::ProfilePoint> prof{{R, 0, true}, {R, 0.02f}};
        for (int i = 1; i <= dome; ++i)
        {
            float a = float(i) / float(dome) * kPi * 0.5f;
            prof.push_back({R * std::cos(a), 0.02f + 0.05f * std::sin(a)});
        }
        b.Lathe(prof, seg);
        const float top = 0.07f + 0.0015f;
        b.InlayRect(0, 0, R * 0.11f, R * 0.5f, 0, top);
        b.InlayRect(0, 0, R * 0.11f, R * 0.5f, kPi * 0.5f, top + 0.0003f);
        return b.Finish("ScrewHead_Type2");
    }
    case ScrewHead::HexWasher:
    {
        b.Lathe({{R * 1.08f, 0, true}, {R * 1.08f, 0.018f, true}, {0, 0.018f, true}}, seg);
        b.Prism(6, R * 0.9f, 0.018f, 0.1f, kPi / 6);
        b.Lathe({{R * 0.45f, 0.1f + 0.0008f, true}, {0, 0.1f + 0.0008f, true}}, close ? 24 : 12);
        return b.Finish("ScrewHead_Type3");
    }
    case ScrewHead::TorxButton:
    {
        std::vector<Builder::ProfilePoint> prof{{R, 0, true}, {R, 0.01f}};
        for (int i = 1; i <= dome; ++i)
        {
            float a = float(i) / float(dome) * kPi * 0.5f;
            prof.push_back({R * std::cos(a), 0.01f + 0.07f * std::pow(std::sin(a), 0.8f)});
        }
        b.Lathe(prof, seg);
        std::vector<Vec2> star;
        const int starPoints = close ? 36 : 18; // three per lobe at least
        for (int i = 0; i < starPoints; ++i)
        {
            float a = 2 * kPi * float(i) / float(starPoints);
            float r = R * (0.3f + 0.08f * std::cos(6 * a));
            star.push_back({std::cos(a) * r, std::sin(a) * r});
        }
        b.Inlay(star, 0.08f + 0.0015f);
        return b.Finish("ScrewHead_Type4");
    }
    case ScrewHead::SquareFlat:
    {
        // Countersunk: the cone sinks into the plank, the flat top sits just proud of it.
        b.Lathe({{R * 0.35f, -0.06f, true},
                 {R, 0.01f, true},
                 {R, 0.025f, true},
                 {R * 0.96f, 0.03f, true},
                 {0, 0.03f, true}},
                seg);
        b.InlayRect(0, 0, R * 0.2f, R * 0.2f, kPi * 0.25f, 0.03f + 0.0015f);
        return b.Finish("ScrewHead_Type5");
    }
    case ScrewHead::Acorn:
    {
        std::vector<Builder::ProfilePoint> prof{
            {R * 1.02f, 0, true}, {R * 1.02f, 0.015f, true}, {R * 0.8f, 0.02f, true}};
        const int steps = close ? 10 : 5;
        for (int i = 1; i <= steps; ++i)
        {
            float a = float(i) / float(steps) * kPi * 0.5f;
            prof.push_back({R * 0.8f * std::cos(a), 0.02f + 0.11f * std::sin(a)});
        }
        b.Lathe(prof, seg);
        return b.Finish("ScrewHead_Type6");
    }
    }
    return b.Finish("ScrewHead");
}

std::shared_ptr<Mesh> BuildScrewBody(ScrewDetail detail)
{
    // A true helix: radius varies with (height / pitch - turn), so the ridge winds down the shank.
    Builder b;
    const float core = 0.04f, thread = 0.016f, pitch = 0.075f, top = 0.0f, tipStart = -0.66f, tip = -0.8f;
    // A shank is a few pixels wide on a phone and only seen while it goes in: a light mesh is
    // enough there (three rows a turn keep the ridge winding).
    const bool close = detail == ScrewDetail::Close;
    const int around = close ? 16 : 8, rows = close ? 48 : 32;
    auto radius = [&](float y, float a)
    {
        float ph = y / pitch - a / (2 * kPi);
        float tri = std::abs((ph - std::floor(ph)) * 2 - 1); // 0..1 sawtooth-free triangle wave
        float r = core + thread * tri;
        if (y < tipStart) r *= Math::Clamp01((y - tip) / (tipStart - tip));
        return r;
    };
    std::vector<uint32_t> grid;
    for (int j = 0; j <= rows; ++j)
    {
        float y = top + (tip - top) * float(j) / float(rows);
        for (int i = 0; i <= around; ++i)
        {
            float a = 2 * kPi * float(i) / float(around);
            float r = radius(y, a);
            // Normal from the surface's slopes (finite differences).
            float dy = 0.002f, da = 0.01f;
            float drdy = (radius(y + dy, a) - radius(y - dy, a)) / (2 * dy);
            float drda = (radius(y, a + da) - radius(y, a - da)) / (2 * da);
            Vec3 radial{std::cos(a), 0, std::sin(a)}, tangent{-std::sin(a), 0, std::cos(a)};
            Vec3 nn = radial - Vec3(0, drdy, 0) - tangent * (r > 1e-5f ? drda / r : 0.0f);
            grid.push_back(b.Add({radial.x * r, y, radial.z * r}, nn, {float(i) / float(around), y}));
        }
    }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < around; ++i)
        {
            uint32_t a = grid[size_t(j * (around + 1) + i)], c = grid[size_t(j * (around + 1) + i + 1)];
            uint32_t d = grid[size_t((j + 1) * (around + 1) + i + 1)],
                     e = grid[size_t((j + 1) * (around + 1) + i)];
            b.Quad(a, c, d, e);
        }
    return b.Finish("ScrewBody");
}

// The stand-ins only need to cover the silhouette seen from the light, which shines onto the
// board's face: the sides and the top, no underside.
std::shared_ptr<Mesh> BuildScrewHeadShadow()
{
    Builder b;
    b.Lathe({{R * 1.02f, 0, true}, {R * 0.9f, 0.09f, true}, {0, 0.09f, true}}, 8, kPi / 8);
    return b.Finish("ScrewHeadShadow");
}

std::shared_ptr<Mesh> BuildScrewBodyShadow()
{
    Builder b;
    b.Lathe({{0.05f, 0, true}, {0, -0.8f, true}}, 6, kPi / 6);
    return b.Finish("ScrewBodyShadow");
}
} // namespace GameLooks
