/*
 * Paints small pictures of the wood finishes and screw kinds on the CPU, from the same materials
 * and meshes the game scene uses. DrawWood shades a rounded slab and DrawScrew rasterises the head
 * mesh; both fill an enlarged float grid that Resolve averages into a texture. Finished pictures
 * stay in two caches, where an empty slot means "not drawn yet". The getters fill a slot on
 * demand, PrepareItemPictures fills all, and PrepareNextItemPicture fills one per call to spread
 * the work. The caches have no lock, so calls must not overlap between threads.
 */
#include "game/Looks/ItemPictures.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/Looks/GameLooks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace GameLooks
{
namespace
{
constexpr int kN = kItemPictureSize;
constexpr int kSuper = 2; // drawn at twice the size and averaged down: smooth edges

std::array<std::shared_ptr<Texture2D>, kWoodCount>& WoodCache()
{
    static std::array<std::shared_ptr<Texture2D>, kWoodCount> cache;
    return cache;
}
std::array<std::shared_ptr<Texture2D>, kScrewCount>& ScrewCache()
{
    static std::array<std::shared_ptr<Texture2D>, kScrewCount> cache;
    return cache;
}

int Clamp(int i, int n)
{
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

/// Where pixel (x, y) of a `width`-wide picture sits in its row-by-row array.
size_t Index(int x, int y, int width)
{
    // Widened before multiplying, so the product is not computed in int. In a picture 10 wide, (3,
    // 2) is element 23.
    return size_t(y) * size_t(width) + size_t(x);
}

float Saturate(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Gives a at t = 0 and b at t = 1. It does not clamp t, so callers pass a saturated value.
Rgba Mix(Rgba a, Rgba b, float t)
{
    return Rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

/// Straight-alpha RGBA in floats, averaged down from the super-sampled grid into a texture.
std::shared_ptr<Texture2D> Resolve(const std::vector<Rgba>& big, const char* name)
{
    auto tex = std::make_shared<Texture2D>(kN, kN, true, false);
    tex->name = name;
    tex->wrap = TextureWrap::Clamp;
    const int B = kN * kSuper;
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x)
        {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < kSuper; ++j)
                for (int i = 0; i < kSuper; ++i)
                {
                    // Output pixel (5, 0) gathers columns 10 and 11 of rows 0 and 1.
                    const Rgba& c = big[Index(x * kSuper + i, y * kSuper + j, B)];
                    // Colours are weighted by alpha, otherwise the black of empty pixels would
                    // darken the edges. One opaque red pixel among three empty ones gives full red
                    // at alpha 0.25.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            const float n = float(kSuper * kSuper);
            // Colour is divided by the summed alpha and alpha by the pixel count; a fully empty
            // block is kept apart to avoid dividing by zero.
            tex->SetPixel(x, y, a > 0 ? Rgba(r / a, g / a, b / a, a / n) : Rgba(0, 0, 0, 0));
        }
    tex->Apply();
    return tex;
}

/// Signed distance to a rounded rectangle centred at the origin (negative inside).
float RoundedBox(float x, float y, float hw, float hh, float r)
{
    // Measured from the box shrunk by the radius, which must not exceed either half size. With
    // half sizes 10 and 8 and radius 2, the centre gives -6 - 2 = -8, the distance to the nearest
    // side, and the point (10, 0) gives 2 - 2 = 0.
    const float qx = std::abs(x) - (hw - r), qy = std::abs(y) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

std::shared_ptr<Texture2D> DrawWood(int index)
{
    std::shared_ptr<Texture2D> wood = WoodMaterial(index)->MainTexture();
    const int B = kN * kSuper;
    std::vector<Rgba> big(size_t(B * B), Rgba(0, 0, 0, 0));
    const float s = float(B);
    // Sizes are fractions of the grid, so the drawing keeps its proportions if the picture size
    // changes.
    const float hw = 0.45f * s, hh = 0.34f * s, r = 0.08f * s, bevel = 0.06f * s;
    const float lx = -0.55f, ly = 0.75f; // light from the upper left
    for (int y = 0; y < B; ++y)
        for (int x = 0; x < B; ++x)
        {
            // The pixel's centre, relative to the middle of the picture; y grows upwards.
            const float px = float(x) + 0.5f - s * 0.5f, py = float(y) + 0.5f - s * 0.5f;
            // A soft shadow below and to the right.
            const float ds = RoundedBox(px - 0.02f * s, py + 0.035f * s, hw, hh, r);
            // Full strength (0.35) up to 0.02 s inside the shadow's outline, fading to nothing
            // 0.03 s outside it. Halfway, at ds = 0.005 s, the alpha is 0.175.
            Rgba out(0.2f, 0.12f, 0.05f, 0.35f * Saturate(1.0f - (ds + 0.02f * s) / (0.05f * s)));
            const float d = RoundedBox(px, py, hw, hh, r);
            if (d < 0)
            {
                Rgba c(1, 1, 1, 1);
                // Without a texture the slab stays white but still gets its bevel and shadow.
                if (wood)
                {
                    // Grain along x, a stretch of the board-sized texture.
                    const int tx = int((px / s + 0.5f) * 0.4f * float(wood->Width())) % wood->Width();
                    // Covers 40% of the texture's height, shifted by 17 texels; the modulo wraps
                    // samples that pass the top.
                    const int ty = int((py / s + 0.5f) * 0.4f * float(wood->Height()) + 17) % wood->Height();
                    c = wood->GetPixel(std::max(0, tx), std::max(0, ty));
                }
                // The bevel: the rim tilts towards its edge; lit on the upper left, shaded lower right.
                const float depth = -d;
                if (depth < bevel)
                {
                    const float e = 0.5f;
                    // The difference across one pixel approximates the slope of the distance,
                    // which points straight out of the nearest edge with a length of about 1.
                    const float gx = RoundedBox(px + e, py, hw, hh, r) - RoundedBox(px - e, py, hw, hh, r);
                    const float gy = RoundedBox(px, py + e, hw, hh, r) - RoundedBox(px, py - e, hw, hh, r);
                    // 1 at the very edge, falling to 0 where the flat face begins, so the bevel
                    // blends in without a seam.
                    const float tilt = 1.0f - depth / bevel;
                    // Positive where the rim faces the light. At the top edge the slope is (0, 1),
                    // giving 0.75 * 0.55 = 0.41 of the light tint; the right edge gives -0.30 and
                    // is darkened.
                    const float light = (gx * lx + gy * ly) * tilt * 0.55f;
                    c = light > 0 ? Mix(c, Rgba(1, 0.97f, 0.9f, 1), Saturate(light))
                                  : Mix(c, Rgba(0.25f, 0.15f, 0.08f, 1), Saturate(-light));
                }
                const float edge = Saturate(-d); // one super pixel of smoothing
                c.a = edge;
                // Lays the slab over the shadow and divides by the combined alpha, because Resolve
                // expects colours not yet multiplied by it. An edge of 0.5 over a shadow of 0.35
                // gives 0.5 + 0.35 * 0.5 = 0.675.
                const float a = c.a + out.a * (1 - c.a);
                out = a > 0 ? Rgba((c.r * c.a + out.r * out.a * (1 - c.a)) / a,
                                   (c.g * c.a + out.g * out.a * (1 - c.a)) / a,
                                   (c.b * c.a + out.b * out.a * (1 - c.a)) / a, a)
                            : out;
            }
            big[Index(x, y, B)] = out;
        }
    return Resolve(big, WoodName(index));
}

std::shared_ptr<Texture2D> DrawScrew(int index)
{
    std::shared_ptr<Mesh> mesh = ScrewHeadMesh(index, ScrewDetail::Close);
    std::shared_ptr<Material> material = ScrewMaterial(index);
    const Rgba metal = material->Color();
    const float gloss = material->GetFloat("_Glossiness", 0.7f);
    const int B = kN * kSuper;
    std::vector<Rgba> big(size_t(B * B), Rgba(0, 0, 0, 0));
    // Starts farther away than anything drawn; smaller values are nearer.
    std::vector<float> depth(size_t(B * B), 1e9f);

    // Seen from above, tilted 35 degrees towards the viewer; y of the picture is up.
    const float tilt = 35.0f * 3.14159265f / 180.0f;
    const float ct = std::cos(tilt), st = std::sin(tilt);
    const float scale = float(B) * 0.40f / 0.16f; // head radius 0.16 spans 80% of the picture
    // Keeps lengths and angles and has no shift, so it serves normals as well as positions. It
    // also mirrors the winding, which the edge tests below allow for by using the sign of the
    // area.
    auto view = [&](Vec3 p) { return Vec3(p.x, p.z * ct + p.y * st, -p.z * st + p.y * ct); };
    auto project = [&](Vec3 v)
    { return Vec2(float(B) * 0.5f + v.x * scale, float(B) * 0.46f + v.y * scale); };

    const auto& verts = mesh->Vertices();
    const auto& normals = mesh->Normals();
    const auto& colors = mesh->Colors();
    const Vec3 lightDir = Math::Normalize(Vec3(-0.45f, 0.7f, 0.55f)); // in view space, towards the light
    const Vec3 eye(0, 0, 1);

    // Depth first: each pixel keeps the nearest triangle and where in it the pixel lies; then each
    // pixel is lit once, by that triangle (lighting pixels later drawn over was most of the cost).
    struct Corner
    {
        Vec3 normal;
        Rgba color;
    };
    std::vector<Corner> corners; // three per triangle that reaches the picture
    // -1 marks a pixel that no triangle covers.
    std::vector<int32_t> nearest(size_t(B * B), -1);
    std::vector<Vec2> weights(size_t(B * B));
    for (int sm = 0; sm < mesh->SubmeshCount(); ++sm)
    {
        const auto& tris = mesh->Triangles(sm);
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
        {
            Vec3 v[3];
            Vec2 p[3];
            for (int k = 0; k < 3; ++k)
            {
                v[k] = view(verts[tris[t + size_t(k)]]);
                p[k] = project(v[k]);
            }
            // Twice the signed area in pixels. Triangles seen edge-on are skipped, as they cover
            // nothing and the weights are divided by this value.
            const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
            if (std::abs(area) < 1e-6f) continue;
            // Cut to the picture; a triangle wholly outside gets an empty range and draws nothing.
            const int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
            const int x1 = std::min(B - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
            const int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
            const int y1 = std::min(B - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
            // The id points at the three corners appended below if a pixel is drawn. If none is,
            // the next triangle takes the same id, which no pixel has stored, so ids and corners
            // stay in step.
            const auto id = int32_t(corners.size() / 3);
            bool drawn = false;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                {
                    const float qx = float(x) + 0.5f, qy = float(y) + 0.5f;
                    // Twice the area of the triangle formed by the pixel and corners 1 and 2;
                    // divided by the whole area it is the weight of corner 0.
                    const float e0 = (p[1].x - qx) * (p[2].y - qy) - (p[2].x - qx) * (p[1].y - qy);
                    const float e1 = (p[2].x - qx) * (p[0].y - qy) - (p[0].x - qx) * (p[2].y - qy);
                    // Outside an edge (the sign of the weight before dividing): most pixels of a
                    // triangle's box stop here.
                    if (e0 * area < 0 || e1 * area < 0) continue;
                    const float w0 = e0 / area;
                    const float w1 = e1 / area;
                    // The three weights add up to 1, so the last needs no edge function, but it
                    // still has to be tested for the third edge.
                    const float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    // Nearer to the viewer is larger view-space z.
                    const float z = -(w0 * v[0].z + w1 * v[1].z + w2 * v[2].z);
                    const size_t at = Index(x, y, B);
                    // On equal depth the triangle drawn first keeps the pixel.
                    if (z >= depth[at]) continue;
                    depth[at] = z;
                    nearest[at] = id;
                    // Two weights are enough; the lighting pass works out the third.
                    weights[at] = Vec2(w0, w1);
                    drawn = true;
                }
            if (!drawn) continue;
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t i = tris[t + size_t(k)];
                // A missing normal faces the viewer and a missing colour is white, which leaves
                // the metal's colour unchanged when multiplied.
                corners.push_back({i < normals.size() ? view(normals[i]) : Vec3(0, 0, 1),
                                   i < colors.size() ? colors[i] : Rgba::White()});
            }
        }
    }
    // Light and viewing directions are the same for the whole picture, so the halfway vector is
    // computed once.
    const Vec3 h = Math::Normalize(lightDir + eye);
    // Higher gloss gives a smaller, sharper highlight: 0.75 makes an exponent of 68.
    const float shininess = 8.0f + 80.0f * gloss;
    for (size_t at = 0; at < nearest.size(); ++at)
    {
        if (nearest[at] < 0) continue;
        const Corner* c3 = &corners[size_t(nearest[at]) * 3];
        const float w0 = weights[at].x, w1 = weights[at].y, w2 = 1 - w0 - w1;
        Vec3 nn = Math::Normalize(c3[0].normal * w0 + c3[1].normal * w1 + c3[2].normal * w2);
        if (nn.z < 0) nn = -nn; // seen from the front either way
        const Rgba vc(c3[0].color.r * w0 + c3[1].color.r * w1 + c3[2].color.r * w2,
                      c3[0].color.g * w0 + c3[1].color.g * w1 + c3[2].color.g * w2,
                      c3[0].color.b * w0 + c3[1].color.b * w1 + c3[2].color.b * w2, 1);
        // Metal: a studio sky in the reflection, a key highlight, a little diffuse.
        const float diffuse = std::max(0.0f, glm::dot(nn, lightDir));
        const float spec = std::pow(std::max(0.0f, glm::dot(nn, h)), shininess);
        // Mirrors the viewing direction about the normal; as the eye is (0, 0, 1), their dot
        // product is just nn.z. A face turned straight at the viewer gets refl.y = 0 and a sky of
        // 0.55 + 0.45 * 0.4 = 0.73.
        const Vec3 refl = nn * (2.0f * nn.z) - eye;
        const float sky = 0.55f + 0.45f * Saturate(refl.y * 0.8f + 0.4f);
        Rgba c(metal.r * (0.25f + 0.45f * diffuse + 0.45f * sky),
               metal.g * (0.25f + 0.45f * diffuse + 0.45f * sky),
               metal.b * (0.25f + 0.45f * diffuse + 0.45f * sky), 1);
        // The factors can reach 1.15 before the highlight is added, so each channel is clamped.
        c = Rgba(Saturate(c.r * vc.r + spec), Saturate(c.g * vc.g + spec), Saturate(c.b * vc.b + spec), 1);
        big[at] = c;
    }
    // A soft contact shadow under the head.
    for (int y = 0; y < B; ++y)
        for (int x = 0; x < B; ++x)
        {
            Rgba& c = big[Index(x, y, B)];
            // Pixels of the head are opaque by now and must not be overwritten.
            if (c.a > 0) continue;
            // An ellipse centred lower than the head, at 40% of the height against 46%, so it
            // shows beneath it. Its alpha falls from 0.3 in the middle to 0 at the rim, where d
            // reaches 1.
            const float dx = (float(x) - float(B) * 0.5f) / (float(B) * 0.42f);
            const float dy = (float(y) - float(B) * 0.40f) / (float(B) * 0.30f);
            const float d = dx * dx + dy * dy;
            if (d < 1) c = Rgba(0.15f, 0.1f, 0.05f, 0.3f * (1 - d));
        }
    return Resolve(big, ScrewName(index));
}
} // namespace

std::shared_ptr<Texture2D> WoodItemPicture(int index)
{
    auto& t = WoodCache()[size_t(Clamp(index, kWoodCount))];
    if (!t) t = DrawWood(Clamp(index, kWoodCount));
    return t;
}

std::shared_ptr<Texture2D> ScrewItemPicture(int index)
{
    auto& t = ScrewCache()[size_t(Clamp(index, kScrewCount))];
    if (!t) t = DrawScrew(Clamp(index, kScrewCount));
    return t;
}

void PrepareItemPictures()
{
    for (int i = 0; i < kWoodCount; ++i)
        WoodItemPicture(i);
    for (int i = 0; i < kScrewCount; ++i)
        ScrewItemPicture(i);
}

// Returns true when it drew a picture and false once nothing is left. From empty caches that is
// twelve calls with true, woods before screws, so a caller can make one call per frame until it
// gets false.
bool PrepareNextItemPicture()
{
    for (int i = 0; i < kWoodCount; ++i)
        if (!WoodCache()[size_t(i)])
        {
            WoodItemPicture(i);
            return true;
        }
    for (int i = 0; i < kScrewCount; ++i)
        if (!ScrewCache()[size_t(i)])
        {
            ScrewItemPicture(i);
            return true;
        }
    return false;
}

void ResetItemPictures()
{
    // Releases the caches' hold alone; a picture still in use elsewhere stays alive, and the next
    // request draws a new one.
    WoodCache().fill(nullptr);
    ScrewCache().fill(nullptr);
}
} // namespace GameLooks
