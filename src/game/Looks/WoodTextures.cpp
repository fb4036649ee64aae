/*
 * Computes the wood, chalk and backdrop pictures pixel by pixel and hands them out as textures.
 * The Make calls clamp the size and go through LoadOrGenerate, which takes a matching picture file
 * if there is one and otherwise runs the Generate call. A generator samples its pixel function at
 * pixel centres, turns the colours into bytes and then calls Apply. The patterns are layered from
 * wrapping lattice noise, so cell counts and repeat factors are whole numbers and the left and
 * right edges of a wood tile meet, as do top and bottom.
 */
#include "game/Looks/WoodTextures.h"

#include "engine/core/Random.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace GameLooks
{
namespace
{
/// A channel of 0 to 1 as a byte, rounded half up (as the committed textures were made).
uint8_t ToByte(float v)
{
    // The clamp comes before the cast, so colours pushed above 1 or below 0 by scaling end at 255
    // or 0 instead of wrapping. For example 0.5 gives floor(127.5 + 0.5) = 128.
    return uint8_t(std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f));
}
} // namespace

namespace
{
uint32_t Hash(uint32_t x)
{
    return HashU32(x);
}

/// Tileable value noise: lattice of `px` x `py` cells over the unit square, wrapping at the edges.
class TileNoise
{
public:
    // At least one cell each way, because Cell takes remainders by these counts and a zero would
    // divide by zero.
    TileNoise(uint32_t seed, int px, int py) : m_seed(seed), m_px(std::max(1, px)), m_py(std::max(1, py)) {}
    float At(float u, float v) const
    {
        float x = u * float(m_px), y = v * float(m_py);
        float fx = std::floor(x), fy = std::floor(y);
        int ix = int(fx), iy = int(fy);
        float tx = x - fx, ty = y - fy;
        // The smoothstep curve has zero slope at 0 and 1, so neighbouring cells join without a
        // visible crease along the lattice lines.
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        float a = Cell(ix, iy), b = Cell(ix + 1, iy), c = Cell(ix, iy + 1), d = Cell(ix + 1, iy + 1);
        // Blends the upper pair and the lower pair along x, then goes from the first result to the
        // second by ty.
        return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
    }

private:
    float Cell(int x, int y) const
    {
        // The C++ remainder keeps the sign, so m_px is added before the second one: with 4 cells,
        // -1 becomes 3 and 4 becomes 0. That makes the right edge reuse the values of the left
        // edge, which is what lets the noise tile.
        x = ((x % m_px) + m_px) % m_px;
        y = ((y % m_py) + m_py) % m_py;
        // The cell is hashed first and then combined with the seed, so each seed gives its own
        // lattice. The low 16 bits become a value from 0 to 1, both ends included.
        return float(Hash(m_seed ^ Hash(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u)) & 0xFFFF) /
               65535.0f;
    }
    uint32_t m_seed;
    int m_px, m_py;
};

/// Fractal sum of tileable octaves, 0..1.
float Fbm(uint32_t seed, float u, float v, int px, int py, int octaves)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o)
    {
        // Each octave doubles the cell counts, which keeps them whole so that the sum still tiles,
        // and takes another seed so that the octaves do not line up.
        TileNoise n(seed + uint32_t(o) * 1013u, px << o, py << o);
        sum += n.At(u, v) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the result within 0 to 1: three octaves weigh 0.5 +
    // 0.25 + 0.125 = 0.875. At least one octave is needed, or this divides zero by zero.
    return sum / norm;
}

// Channels normally run from 0 to 1 but are not limited here; Scale may exceed 1, and ToByte does
// the clamping at the end.
struct Col
{
    float r, g, b;
};
// Does not clamp t, so a t above 1 runs past b; callers keep their weights in range.
Col Mix(Col a, Col b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Col Scale(Col a, float k)
{
    return {a.r * k, a.g * k, a.b * k};
}
// Takes red from the high byte, as in 0xRRGGBB: 0xe3cf8f gives a red of 227 / 255, about 0.89.
Col Hex(uint32_t h)
{
    return {float((h >> 16) & 255) / 255.0f, float((h >> 8) & 255) / 255.0f, float(h & 255) / 255.0f};
}
// Eases from 0 at e0 to 1 at e1 and stays flat outside. The two edges must differ, since their
// distance is the divisor.
float Smooth(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// Uses floor rather than truncation, so the result is never negative: -0.25 gives 0.75. The
// wrapped distances below depend on this.
float Frac(float x)
{
    return x - std::floor(x);
}

/// Growth rings seen on a flat-sawn board: bands along U, warped by low noise. 0 early wood, 1 late.
float Rings(uint32_t seed, float u, float v, float rings, float warp)
{
    // The noise is centred on zero, so the bands bend both ways by at most half of warp, measured
    // in tile heights.
    float w = (Fbm(seed, u, v, 2, 3, 3) - 0.5f) * warp;
    // A whole number of rings is needed for the bands to meet at the top and bottom edges. The
    // band then climbs slowly from r = 0.55 to its peak at 0.9 and drops back to 0 by 1.
    float r = Frac(v * rings + w * rings);
    // Late wood is a narrow dark band with a soft side and a sharp side.
    return Smooth(0.55f, 0.9f, r) * (1.0f - Smooth(0.9f, 1.0f, r));
}

/// Fine fibres along U.
float Fibres(uint32_t seed, float u, float v, int across)
{
    // Few cells along U and many along V stretch the noise into threads. With across = 96 a cell
    // is 1/4 by 1/96 of the tile, 24 times longer than wide. The second, finer layer breaks up the
    // first.
    TileNoise n(seed, 4, across);
    TileNoise m(seed + 7, 16, across * 2);
    return n.At(u, v) * 0.6f + m.At(u, v) * 0.4f;
}

Col WoodPixel(Finish f, float u, float v)
{
    switch (f)
    {
    case Finish::Bamboo:
    {
        // Straight pale culm strips, darker nodes across the grain every third of the tile.
        Col light = Hex(0xe3cf8f), dark = Hex(0xb59a55);
        float fib = Fibres(11, u, v, 96);
        // A single cell along U wraps onto itself, so this noise changes only along V and gives
        // strips of even tone over the full width.
        float strip = Smooth(0.35f, 0.65f, TileNoise(12, 1, 6).At(u, v));
        Col c = Mix(light, dark, fib * 0.35f + strip * 0.2f);
        float node = 0;
        for (int k = 0; k < 3; ++k)
        {
            // Distance to the node centre measured around the tile edge. The centres are at 1/6,
            // 1/2 and 5/6; for u = 0.99 and the first one, the result is 0.177 through the edge,
            // not 0.823.
            float d = std::abs(Frac(u - (float(k) + 0.5f) / 3.0f + 0.5f) - 0.5f);
            node = std::max(node, 1.0f - Smooth(0.004f, 0.018f, d));
        }
        c = Mix(c, Hex(0x8f7437), node * 0.75f);
        return Scale(c, 0.96f + 0.08f * Fbm(13, u, v, 3, 3, 2));
    }
    case Finish::Distressed:
    {
        // Weathered grey-brown boards: deep grain, scratches across, worn lighter patches.
        Col base = Hex(0x9a846b), late = Hex(0x5b4837);
        float ring = Rings(21, u, v, 11, 0.08f);
        float fib = Fibres(22, u, v, 128);
        Col c = Mix(base, late, ring * 0.8f + fib * 0.25f);
        float wear = Smooth(0.55f, 0.75f, Fbm(23, u, v, 3, 3, 4));
        c = Mix(c, Hex(0xc2b29c), wear * 0.45f);
        // Thin diagonal scratches.
        float s = Frac((u * 3 + v * 5) + Fbm(24, u, v, 4, 4, 2) * 0.3f);
        float scratch = (1.0f - Smooth(0.0f, 0.012f, std::abs(s - 0.5f))) *
                        Smooth(0.6f, 0.8f, TileNoise(25, 6, 6).At(u, v));
        c = Mix(c, Hex(0x3c2f24), scratch * 0.6f);
        // Cracks along the grain.
        float crack =
            1.0f - Smooth(0.0f, 0.006f, std::abs(Frac(v * 4 + Fbm(26, u, v, 2, 2, 3) * 0.4f) - 0.5f));
        // With one cell along V the mask depends on U alone, so a crack fades in and out along its
        // length.
        crack *= Smooth(0.5f, 0.7f, TileNoise(27, 3, 1).At(u, v));
        return Mix(c, Hex(0x2a2019), crack * 0.8f);
    }
    case Finish::Painted:
    {
        // Blue paint over wood; the grain shows through and the paint is chipped here and there.
        Col paint = Hex(0x4f8fc0), paintDark = Hex(0x3f78a6);
        float ring = Rings(31, u, v, 10, 0.08f);
        float brush = Fibres(32, u, v, 64);
        Col c = Mix(paint, paintDark, ring * 0.35f + brush * 0.25f);
        // The narrow range near the top of the noise makes chips rare and sharp-edged: below 0.74
        // the paint is whole, above 0.78 bare wood shows.
        float chip = Smooth(0.74f, 0.78f, Fbm(33, u, v, 4, 4, 4));
        Col wood = Mix(Hex(0xc99e6c), Hex(0x8a653f), Rings(34, u, v, 10, 0.08f));
        c = Mix(c, wood, chip);
        return Scale(c, 0.97f + 0.06f * Fbm(35, u, v, 8, 8, 2));
    }
    case Finish::Oak:
    {
        // Warm oak: cathedral rings, open pores and short medullary flecks.
        Col early = Hex(0xcf9a5e), late = Hex(0x8b5a2b);
        float ring = Rings(41, u, v, 9, 0.16f);
        float pores = Smooth(0.62f, 0.9f, TileNoise(42, 48, 160).At(u, v)) * 0.5f;
        float fib = Fibres(43, u, v, 120);
        // The weights can add up to 0.9 + 0.2 + 0.15 = 1.25, so they are capped to keep Mix from
        // running darker than the late wood.
        Col c = Mix(early, late, std::min(1.0f, ring * 0.9f + fib * 0.2f + pores * 0.3f));
        float fleck = Smooth(0.8f, 0.9f, TileNoise(44, 24, 6).At(u, v)) *
                      Smooth(0.3f, 0.6f, TileNoise(45, 8, 2).At(u, v));
        return Mix(c, Hex(0xe2b37a), fleck * 0.5f);
    }
    case Finish::Plywood:
    {
        // Pale birch veneer: broad soft figure, a small patch knot.
        Col light = Hex(0xead2a8), dark = Hex(0xc9a675);
        float w = Fbm(51, u, v, 2, 2, 4);
        // The product f * (1 - f) * 4 is 0 at both ends of the fraction and 1 in its middle, so
        // the figure has no jump where Frac wraps.
        float figure = Smooth(0.3f, 0.7f, Frac(v * 2 + w * 2.2f) * (1 - Frac(v * 2 + w * 2.2f)) * 4);
        float fib = Fibres(52, u, v, 100);
        Col c = Mix(light, dark, figure * 0.45f + fib * 0.2f);
        float du = Frac(u - 0.3f + 0.5f) - 0.5f, dv = Frac(v - 0.62f + 0.5f) - 0.5f;
        // The unequal weights stretch the knot along the grain: it fades out at about 0.047 in U
        // but 0.015 in V. The offsets above are wrapped, so the knot may be moved across an edge.
        float knot = 1.0f - Smooth(0.012f, 0.03f, std::sqrt(du * du * 0.4f + dv * dv * 4.0f));
        return Mix(c, Hex(0x9b7345), knot * 0.8f);
    }
    case Finish::Plastic:
    {
        // Moulded plastic: flat colour, faint mould speckle, nothing like grain.
        Col c = Hex(0xe85d5d);
        float speck = TileNoise(61, 64, 64).At(u, v);
        return Scale(c, 0.97f + 0.05f * speck);
    }
    case Finish::Board:
    {
        // The workbench: dark walnut boards running along U, three seams across the tile.
        Col early = Hex(0x7a5236), late = Hex(0x4a2f1d);
        float ring = Rings(71, u, v, 18, 0.05f);
        float fib = Fibres(72, u, v, 160);
        float board = std::floor(v * 3);
        // Every board hashes its own number, 0 to 2, into a fixed brightness between 0.9 and 1.1.
        float shade = 0.9f + 0.2f * Hash(uint32_t(board) + 73) / float(0xFFFFFFFFu);
        Col c = Scale(Mix(early, late, ring * 0.55f + fib * 0.35f), shade);
        float seam = 1.0f - Smooth(0.0f, 0.006f, std::min(Frac(v * 3), 1 - Frac(v * 3)));
        return Mix(c, Hex(0x24160d), seam * 0.85f);
    }
    }
    // Reached only by a value that is not in Finish; magenta makes it stand out.
    return {1, 0, 1};
}

// Takes a plain function pointer, so only a lambda without captures can be passed. Pixels are
// stored row by row with four bytes each, and Apply follows the last write.
std::shared_ptr<Texture2D> Fill(int size, const char* name, Rgba (*pixel)(float, float, int))
{
    size = std::clamp(size, 16, 2048);
    auto t = std::make_shared<Texture2D>(size, size, true, true);
    t->name = name;
    auto& d = t->MutableData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            Rgba c = pixel((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size), size);
            uint8_t* p = &d[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
    t->Apply();
    return t;
}
} // namespace

std::shared_ptr<Texture2D> GenerateWoodTexture(Finish finish, int size)
{
    // Indexed by the Finish value, so the order must follow the enum. The names must also agree
    // with kWoodNames, or a loaded and a generated texture of one finish would be called
    // differently.
    static const char* names[] = {"Wood_Bamboo",  "Wood_Distressed", "Wood_Painted", "Wood_Oak",
                                  "Wood_Plywood", "Wood_Plastic",    "Wood_Board"};
    size = std::clamp(size, 16, 2048);
    auto t = std::make_shared<Texture2D>(size, size, true, true);
    t->name = names[int(finish)];
    auto& d = t->MutableData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Sampling at pixel centres keeps the step across the tile edge equal to one pixel: at
            // size 16, u runs from 0.03125 to 0.96875.
            Col c = WoodPixel(finish, (float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            uint8_t* p = &d[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = 255;
        }
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> GenerateChalkTexture(int size)
{
    return Fill(size, "Chalk",
                [](float u, float v, int) -> Rgba
                {
                    // U across the ribbon: a soft core with a crumbly edge; V along it: dragged streaks.
                    float edge = Fbm(81, u, v, 8, 4, 3) * 0.25f;
                    // The noise moves both borders inwards. With edge = 0 the core is full from u
                    // = 0.3 to 0.7; with edge = 0.25 the two slopes overlap and the middle reaches
                    // only about 0.9.
                    float across = Smooth(0.05f + edge * 0.5f, 0.3f + edge, u) *
                                   (1.0f - Smooth(0.7f - edge, 0.95f - edge * 0.5f, u));
                    float streak = TileNoise(82, 24, 2).At(u, v);
                    float grain = TileNoise(83, 64, 64).At(u, v);
                    float a = across * (0.55f + 0.35f * streak) * (0.75f + 0.25f * grain);
                    float bright = 0.92f + 0.08f * grain;
                    // The gain lifts the strongest chalk, 0.9, to 1.215, hence the clamp; the
                    // weakest spot of a full core stays near 0.56.
                    return {bright, bright, bright * 0.98f, std::clamp(a * 1.35f, 0.0f, 1.0f)};
                });
}

std::shared_ptr<Texture2D> GenerateBackdropTexture(int size)
{
    auto t = Fill(size, "Backdrop",
                  [](float u, float v, int) -> Rgba
                  {
                      float dx = u - 0.5f, dy = v - 0.55f;
                      // Weighting dx makes the light area narrower across U than along V. It is
                      // fully light up to r = 0.15, and the corner at (0, 0), with r of about
                      // 0.84, has the full edge colour.
                      float r = std::sqrt(dx * dx * 1.6f + dy * dy);
                      float k = Smooth(0.15f, 0.8f, r);
                      Col centre = Hex(0xf7ecdc), edge = Hex(0xd9c3a5);
                      Col c = Mix(centre, edge, k);
                      float grain = Fbm(91, u, v, 32, 32, 2);
                      c = Scale(c, 0.985f + 0.03f * grain);
                      return {c.r, c.g, c.b, 1};
                  });
    // The shading is centred at v = 0.55, so the top and bottom edges differ; clamping keeps
    // filtering from mixing opposite edges.
    t->wrap = TextureWrap::Clamp;
    return t;
}
namespace
{
/// The committed file of `generated`'s name when it exists at the same size, else `generated()`.
std::shared_ptr<Texture2D> LoadOrGenerate(const char* name, int size,
                                          const std::function<std::shared_ptr<Texture2D>()>& generate)
{
    const std::string path = Assets::Path(TextureAssetPath(name));
    std::error_code ec;
    // The error code overload reports a failed lookup as false instead of throwing. A missing file
    // is therefore generated without a message, while one that fails to load or has another size
    // is logged first.
    if (std::filesystem::is_regular_file(path, ec))
    {
        auto t = Texture2D::Load(path);
        if (t && t->Width() == size && t->Height() == size)
        {
            t->name = name;
            return t;
        }
        Log::Warning(Cat("[Looks] ", path, " is not a ", size, "x", size,
                         " picture; the texture is generated instead"));
    }
    return generate();
}

constexpr const char* kWoodNames[] = {"Wood_Bamboo",  "Wood_Distressed", "Wood_Painted", "Wood_Oak",
                                      "Wood_Plywood", "Wood_Plastic",    "Wood_Board"};
} // namespace

std::string TextureAssetPath(const std::string& textureName)
{
    return "Textures/" + textureName + ".png";
}

std::vector<std::string> StartUpTextureFiles()
{
    std::vector<std::string> files{Assets::Path(TextureAssetPath("Backdrop"))};
    for (const char* name : kWoodNames)
        files.push_back(Assets::Path(TextureAssetPath(name)));
    files.push_back(Assets::Path(TextureAssetPath("Chalk")));
    return files;
}

std::shared_ptr<Texture2D> MakeWoodTexture(Finish finish, int size)
{
    // Clamped before the lookup, because the file is compared with this size: a request for 3000
    // has to look for a 2048 picture.
    size = std::clamp(size, 16, 2048);
    return LoadOrGenerate(kWoodNames[int(finish)], size, [&] { return GenerateWoodTexture(finish, size); });
}

std::shared_ptr<Texture2D> MakeChalkTexture(int size)
{
    size = std::clamp(size, 16, 2048);
    auto t = LoadOrGenerate("Chalk", size, [&] { return GenerateChalkTexture(size); });
    return t;
}

std::shared_ptr<Texture2D> MakeBackdropTexture(int size)
{
    size = std::clamp(size, 16, 2048);
    auto t = LoadOrGenerate("Backdrop", size, [&] { return GenerateBackdropTexture(size); });
    // Set here as well, since a texture loaded from the file has not passed through
    // GenerateBackdropTexture.
    t->wrap = TextureWrap::Clamp;
    return t;
}

std::vector<std::shared_ptr<Texture2D>> GenerateAllTextures()
{
    std::vector<std::shared_ptr<Texture2D>> all;
    // Counts through the enum, which works as long as its values have no gaps and Board stays
    // last.
    for (int f = 0; f <= int(Finish::Board); ++f)
        all.push_back(GenerateWoodTexture(Finish(f)));
    all.push_back(GenerateChalkTexture());
    all.push_back(GenerateBackdropTexture());
    return all;
}
} // namespace GameLooks
