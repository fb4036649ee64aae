// Writes the puzzle editor's sample pictures: `picturegen [--out DIR]`. Each is the silhouette of an
// object of the level set, filled in a colour of its own with a darker rim, on a transparent
// background, antialiased (4x4 samples per pixel).
#include "Shapes.h"

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Turns named outlines into shaded PNG files. The main function looks up each table entry by name
// among the shapes, to which it adds an egg built from a formula, and hands the match to Write.
// Write scales the outline to pixels, has Coverage measure it and a slightly shrunken copy, and
// mixes colour and alpha from the two results. The first missing outline or failed save ends the
// run with exit code 1, leaving the pictures already written in place.
struct Picture
{
    const char* shape;
    Rgba color;
    int width, height;
};

// Coverage of the polygon (even-odd) at `samples` x `samples` points per pixel.
std::vector<float> Coverage(const std::vector<Vec2>& poly, int w, int h, int samples)
{
    std::vector<float> cov(size_t(w) * size_t(h), 0.0f);
    std::vector<float> xs;
    const float weight = 1.0f / float(samples * samples);
    for (int sy = 0; sy < h * samples; ++sy)
    {
        const float y = (float(sy) + 0.5f) / float(samples);
        xs.clear();
        // Starting j at the last point adds the edge that closes the outline, so the first point
        // need not be repeated at the end.
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        {
            const Vec2 a = poly[j], b = poly[i];
            // The half-open test counts a vertex shared by two edges once where the outline passes
            // through the scanline, which keeps the number of crossings even. It also skips
            // horizontal edges, whose b.y - a.y would be a zero divisor.
            if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        float* row = &cov[size_t(sy / samples) * size_t(w)];
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
        {
            // Samples sit at (sx + 0.5) / samples, so the bounds pick the centres inside the span.
            // With 4 samples, a span from 1.0 to 2.0 gives ceil(3.5) = 4 to floor(7.5) = 7,
            // exactly the four samples of pixel 1.
            const int from = std::max(0, int(std::ceil(xs[k] * float(samples) - 0.5f)));
            const int to = std::min(w * samples - 1, int(std::floor(xs[k + 1] * float(samples) - 0.5f)));
            for (int sx = from; sx <= to; ++sx)
                row[sx / samples] += weight;
        }
    }
    return cov;
}

bool Write(const ShapeSpec& shape, const Picture& pic, const std::string& folder)
{
    // Fit the outline into the picture with a margin of 6 %, y up (rows bottom to top).
    Vec2 lo(1e9f), hi(-1e9f);
    for (Vec2 p : shape.outline)
    {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The tighter axis sets one scale for both, which keeps the proportions. Both extents are
    // divisors, so an outline needs some width and height.
    const float scale =
        std::min(float(pic.width) * 0.88f / (hi.x - lo.x), float(pic.height) * 0.88f / (hi.y - lo.y));
    const Vec2 mid = (lo + hi) * 0.5f;
    std::vector<Vec2> poly, inner;
    for (Vec2 p : shape.outline)
        poly.push_back((p - mid) * scale + Vec2(float(pic.width), float(pic.height)) * 0.5f);
    const float rim = 0.94f; // the lighter inside is the outline shrunk towards the centre
    const Vec2 c(float(pic.width) * 0.5f, float(pic.height) * 0.5f);
    // The rim is not equally wide: a point 200 pixels from the centre moves in by 12, a nearer one
    // by less.
    for (Vec2 p : poly)
        inner.push_back(c + (p - c) * rim);
    const std::vector<float> all = Coverage(poly, pic.width, pic.height, 4);
    const std::vector<float> in = Coverage(inner, pic.width, pic.height, 4);
    Texture2D t(pic.width, pic.height, false, true);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
        {
            const size_t i = size_t(y) * size_t(pic.width) + size_t(x);
            // Span ends are inclusive, so a sample exactly where two spans meet counts twice and
            // the sum can pass 1.
            const float a = std::clamp(all[i], 0.0f, 1.0f), f = std::clamp(in[i], 0.0f, 1.0f);
            const float shade = 0.62f + 0.38f * f; // the rim is darker
            const float light = 0.9f + 0.1f * float(y) / float(pic.height);
            // Coverage goes into alpha alone; the colour is not multiplied by it, so edge pixels
            // keep the full rim colour.
            t.SetPixel(x, y,
                       Rgba(pic.color.r * shade * light, pic.color.g * shade * light,
                            pic.color.b * shade * light, a));
        }
    const std::string path = (std::filesystem::path(folder) / (std::string(pic.shape) + ".png")).string();
    if (!t.SavePng(path))
    {
        std::fprintf(stderr, "picturegen: cannot write %s\n", path.c_str());
        return false;
    }
    // Only finished paths go to stdout; messages and the summary use stderr.
    std::printf("%s\n", path.c_str());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::string out = JW_DEFAULT_PICTURE_DIR;
    for (int i = 1; i < argc; ++i)
    {
        // A trailing --out without a folder also ends in the usage message.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: picturegen [--out DIR]\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    Engine engine; // the texture writer logs through the engine's facilities
    const Picture pictures[] = {
        {"Heart", Rgba::Hex(0xd9374b), 512, 512},    {"House", Rgba::Hex(0xc8823c), 512, 512},
        {"Sailboat", Rgba::Hex(0x3c78c8), 512, 512}, {"Apple", Rgba::Hex(0x5aa832), 512, 512},
        {"Mushroom", Rgba::Hex(0xc84632), 512, 512}, {"PineTree", Rgba::Hex(0x2d7d46), 384, 512},
        {"Teapot", Rgba::Hex(0x8c5ab4), 512, 384},   {"Rocket", Rgba::Hex(0xa0a8b4), 384, 512},
        {"Guitar", Rgba::Hex(0xb46e32), 320, 640},   {"Star", Rgba::Hex(0xe6b423), 512, 512},
        {"Car", Rgba::Hex(0xc83c3c), 640, 320},      {"Umbrella", Rgba::Hex(0x32a0a0), 512, 512},
        {"Key", Rgba::Hex(0xd2aa3c), 512, 384},      {"Bell", Rgba::Hex(0xdcb432), 512, 512},
        {"Duck", Rgba::Hex(0xf0c828), 512, 448},     {"Anchor", Rgba::Hex(0x465a78), 448, 512},
        {"Owl", Rgba::Hex(0x8c643c), 448, 512},      {"Cat", Rgba::Hex(0x5a5a64), 448, 512},
        {"Egg", Rgba::Hex(0xe8d8b8), 384, 512},
    };
    std::vector<ShapeSpec> shapes = AllShapes();
    {
        // An egg: narrower above than below, smooth all round.
        ShapeSpec egg{"Egg", {}, {}};
        for (int i = 0; i < 180; ++i)
        {
            const float a = float(i) * 6.2831853f / 180.0f;
            const float y = std::sin(a);
            // The half-width shrinks as y grows: at y = 0.5 it is 0.866 * 31 = 26.8, at y = -0.5
            // it is 0.866 * 37 = 32.0.
            egg.outline.push_back({std::cos(a) * (34.0f - 6.0f * y), 46.0f * y});
        }
        shapes.push_back(egg);
    }
    int written = 0;
    for (const Picture& pic : pictures)
    {
        // The name must match exactly, including case, and also becomes the file name.
        auto it = std::find_if(shapes.begin(), shapes.end(),
                               [&](const ShapeSpec& s) { return s.name == pic.shape; });
        if (it == shapes.end())
        {
            std::fprintf(stderr, "picturegen: no outline '%s' in tools/levelgen/Shapes.cpp\n", pic.shape);
            return 1;
        }
        if (!Write(*it, pic, out)) return 1;
        ++written;
    }
    std::fprintf(stderr, "picturegen: %d pictures in %s\n", written, out.c_str());
    return 0;
}
