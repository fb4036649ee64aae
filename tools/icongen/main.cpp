// Draws the game's icon: `icongen [--out DIR]` writes joinwright-64.png, joinwright-128.png,
// joinwright-256.png and joinwright.svg; `icongen --check DIR` says whether DIR holds them as drawn.
// One list of shapes in a 256 x 256 canvas (y down, as in SVG) feeds both: the PNGs are rasterised
// here with 6 x 6 samples per pixel, the SVG describes the same shapes.
#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Turns a back-to-front list of shapes into pictures, where position in the list decides what
// covers what. IconShapes builds that list once per run. Rasterise asks Covers, and through it
// Distance, which shapes hold each sample point and blends their Colour, while Svg writes the same
// list as markup, so a change to one path needs its match in the other. Main either saves the
// results or has Check redraw them in memory and compare them with the files. Nothing is shared
// between the functions except the constant shape list and the sizes and names of the PNGs.
struct Paint
{
    uint32_t top, bottom; ///< 0xRRGGBB at gradient start and end (the same for a flat colour)
    float y0 = 0, y1 = 256, opacity = 1;
};

enum class Kind
{
    Polygon,
    Circle,
    RoundRect
};

// IconShapes fills this by position, so reordering the fields silently changes what its braces
// mean. A filled shape has to be closed: an open one has no inside, so only a stroke gives it any
// area.
struct Shape
{
    Kind kind;
    std::vector<Vec2> points; ///< polygon corners; circle: centre; rounded rectangle: two corners
    float radius = 0;         ///< circle or corner radius
    Paint paint;
    float stroke = 0; ///< 0: filled, else the width of the outline (round joins and caps)
    bool closed = true;
};

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b)
{
    const Vec2 ab = b - a;
    // The projection onto the segment is clamped to its ends, which is what rounds caps and joins.
    // When both ends coincide the floor of 1e-6 avoids dividing by zero, and the result is the
    // distance to that single point.
    const float t = Math::Clamp01(glm::dot(p - a, ab) / std::max(1e-6f, glm::dot(ab, ab)));
    return glm::length(p - (a + ab * t));
}

// Signed distance to the shape's edge (negative inside); for an open polyline, the distance to it.
float Distance(const Shape& s, Vec2 p)
{
    switch (s.kind)
    {
    case Kind::Circle:
        return glm::length(p - s.points[0]) - s.radius;
    case Kind::RoundRect:
    {
        // The point is folded into one quadrant about the centre and measured from the centre of
        // that corner's circle. For the board (14 to 242, radius 46) the point (128, 14) gives q =
        // (-68, 46), so 46 + 0 - 46 = 0: exactly on the edge.
        const Vec2 c = (s.points[0] + s.points[1]) * 0.5f, half = (s.points[1] - s.points[0]) * 0.5f;
        const Vec2 q = glm::abs(p - c) - half + Vec2(s.radius);
        return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - s.radius;
    }
    case Kind::Polygon:
    {
        float d = 1e9f;
        bool inside = false;
        const size_t n = s.points.size();
        // j trails i by one, so the first pair is the closing edge from the last corner to the
        // first. An open polyline leaves that edge out of its distance.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
        {
            const Vec2 a = s.points[j], b = s.points[i];
            if (s.closed || i > 0) d = std::min(d, SegmentDistance(p, a, b));
            // Even-odd test: each edge that crosses the point's height to its right flips the
            // state. A level edge fails the first comparison, so the division never sees a zero
            // height.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
                inside = !inside;
        }
        return inside && s.closed ? -d : d;
    }
    }
    return 1e9f;
}

bool Covers(const Shape& s, Vec2 p)
{
    // Outside the shape's bounds (its outline's half width included) nothing needs measuring.
    Vec2 lo = s.points[0], hi = s.points[0];
    for (Vec2 q : s.points)
    {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // A circle lists only its centre, so its radius has to widen the bounds; the other kinds
    // already span theirs with their points. A screw's rim, radius 14 and stroke 3, gets 14 + 1.5
    // = 15.5.
    const float margin = s.radius * (s.kind == Kind::Circle ? 1.0f : 0.0f) + s.stroke * 0.5f;
    if (p.x < lo.x - margin || p.y < lo.y - margin || p.x > hi.x + margin || p.y > hi.y + margin)
        return false;
    const float d = Distance(s, p);
    // A stroke straddles the edge, half on each side, as SVG strokes do; the inside of a stroked
    // shape stays unpainted.
    return s.stroke > 0 ? std::abs(d) <= s.stroke * 0.5f : d <= 0;
}

// The gradient runs down the canvas, not the shape, and holds its end colours beyond y0 and y1,
// which must differ. The plank's runs from 82 to 210, so y = 146 gives t = 0.5. The colour is
// returned without its opacity multiplied in.
Vec4 Colour(const Paint& paint, float y)
{
    const Rgba a = Rgba::Hex(paint.top), b = Rgba::Hex(paint.bottom);
    const float t = Math::Clamp01((y - paint.y0) / (paint.y1 - paint.y0));
    return {Math::Lerp(a.r, b.r, t), Math::Lerp(a.g, b.g, t), Math::Lerp(a.b, b.b, t), paint.opacity};
}

std::vector<Vec2> Moved(const std::vector<Vec2>& pts, Vec2 by)
{
    std::vector<Vec2> out;
    for (Vec2 p : pts)
        out.push_back(p + by);
    return out;
}

std::vector<Shape> IconShapes()
{
    // The plank: a little house, body and roof, in its own units.
    const std::vector<Vec2> house = {{-14, 60}, {50, 2}, {114, 60}, {98, 60}, {98, 130}, {2, 130}, {2, 60}};
    // Both places shift the same house, so outline and plank keep the same form; the outline sits
    // 40 to the right of the plank and 44 above it.
    const Vec2 outlineAt(96, 36), plankAt(56, 80);
    const std::vector<Vec2> plank = Moved(house, plankAt);
    const float plankTop = plankAt.y + 2, plankBottom = plankAt.y + 130;
    std::vector<Shape> s;
    // The board, dark green with a lighter rim.
    s.push_back({Kind::RoundRect, {{14, 14}, {242, 242}}, 46, {0x3d8a70, 0x24594b, 14, 242}});
    s.push_back({Kind::RoundRect, {{14, 14}, {242, 242}}, 46, {0x6fb896, 0x2f6f5c, 14, 242}, 6});
    // The chalk outline the plank belongs on.
    s.push_back({Kind::Polygon, Moved(house, outlineAt), 0, {0xf4f1e6, 0xf4f1e6, 0, 256, 0.9f}, 7});
    // The plank's shadow, the plank with its darker edge, and two lines of grain.
    s.push_back({Kind::Polygon, Moved(plank, {6, 8}), 0, {0x000000, 0x000000, 0, 256, 0.28f}});
    s.push_back({Kind::Polygon, plank, 0, {0xf2c27e, 0xcf8f4c, plankTop, plankBottom}});
    s.push_back({Kind::Polygon, plank, 0, {0xa8692f, 0x8a5224, plankTop, plankBottom}, 6});
    s.push_back({Kind::Polygon,
                 {{72, 160}, {110, 155}, {148, 161}},
                 0,
                 {0xb77a3e, 0xb77a3e, 0, 256, 0.7f},
                 3,
                 false});
    s.push_back({Kind::Polygon,
                 {{86, 116}, {112, 112}, {136, 117}},
                 0,
                 {0xb77a3e, 0xb77a3e, 0, 256, 0.7f},
                 3,
                 false});
    // Two screws: a steel head with a darker rim and a cross slot.
    for (Vec2 c : {Vec2(84, 186), Vec2(128, 186)})
    {
        s.push_back({Kind::Circle, {c + Vec2(1.5f, 2.5f)}, 15, {0x000000, 0x000000, 0, 256, 0.3f}});
        s.push_back({Kind::Circle, {c}, 14, {0xf4f5f8, 0x9ea2ad, c.y - 14, c.y + 14}});
        s.push_back({Kind::Circle, {c}, 14, {0x6a6e78, 0x4c4f57, c.y - 14, c.y + 14}, 3});
        // u is half a slot's length, tilted by 0.35 radians, and v is u turned by a right angle,
        // so the two strokes through c form an even cross.
        const Vec2 u = Vec2(std::cos(0.35f), std::sin(0.35f)) * 7.5f, v(-u.y, u.x);
        s.push_back({Kind::Polygon, {c - u, c + u}, 0, {0x3f424a, 0x3f424a}, 4.5f, false});
        s.push_back({Kind::Polygon, {c - v, c + v}, 0, {0x3f424a, 0x3f424a}, 4.5f, false});
    }
    return s;
}

Texture2D Rasterise(const std::vector<Shape>& shapes, int size)
{
    constexpr int kSamples = 6;
    Texture2D t(size, size, false, true);
    // Canvas units per pixel: 4 at size 64, 1 at size 256. Shapes stay in canvas units at every
    // size.
    const float unit = 256.0f / float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            Vec4 sum(0); // premultiplied
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    // Samples sit in the middle of their sub-cells. At size 64 the first one of
                    // pixel 0 lies at 0.5 / 6 * 4 = 0.33 canvas units.
                    const Vec2 p =
                        (Vec2(float(x), float(y)) + (Vec2(float(sx), float(sy)) + 0.5f) / float(kSamples)) *
                        unit;
                    Vec4 c(0);
                    for (const Shape& s : shapes)
                        if (Covers(s, p))
                        {
                            const Vec4 src = Colour(s.paint, p.y);
                            // Source-over blending, in list order. It is done per sample before
                            // averaging, so edges of stacked shapes resolve against what really
                            // lies beneath them.
                            c = Vec4(Vec3(src) * src.w, src.w) + c * (1.0f - src.w);
                        }
                    sum += c;
                }
            sum /= float(kSamples * kSamples);
            // The average is divided by its alpha again, so half-covered rim pixels keep their
            // full colour instead of darkening. Pixels outside the board have zero alpha and skip
            // the division.
            const Vec3 rgb = sum.w > 0 ? Vec3(sum) / sum.w : Vec3(0);
            t.SetPixel(x, size - 1 - y, Rgba(rgb.x, rgb.y, rgb.z, sum.w)); // rows count from the bottom
        }
    return t;
}

std::string Hex(uint32_t rgb)
{
    // Exactly room for the hash, six digits and the terminator.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", unsigned(rgb));
    return buf;
}

std::string Svg(const std::vector<Shape>& shapes)
{
    std::ostringstream defs, body;
    char num[64];
    // Rounds to hundredths and lets %g drop trailing zeros, so 85.5 prints as "85.5". Check
    // compares the text exactly, so changing this format makes existing SVG files count as
    // outdated. Returning a string copy lets one expression call it several times despite the
    // shared buffer.
    auto f = [&num](float v)
    {
        std::snprintf(num, sizeof num, "%g", double(std::round(v * 100.0f) / 100.0f));
        return std::string(num);
    };
    int gradients = 0;
    for (const Shape& s : shapes)
    {
        std::string paint = Hex(s.paint.top);
        // Only a real gradient gets a definition, with ids g1, g2 and so on in list order.
        // User-space units make y0 and y1 canvas heights, as Colour reads them; box-relative units
        // would stretch the gradient to each shape.
        if (s.paint.top != s.paint.bottom)
        {
            const std::string id = "g" + std::to_string(++gradients);
            defs << "    <linearGradient id=\"" << id << "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\""
                 << f(s.paint.y0) << "\" x2=\"0\" y2=\"" << f(s.paint.y1) << "\">"
                 << "<stop offset=\"0\" stop-color=\"" << Hex(s.paint.top)
                 << "\"/><stop offset=\"1\" stop-color=\"" << Hex(s.paint.bottom)
                 << "\"/></linearGradient>\n";
            paint = "url(#" + id + ")";
        }
        std::string look = s.stroke > 0
                               ? "fill=\"none\" stroke=\"" + paint + "\" stroke-width=\"" + f(s.stroke) +
                                     "\" stroke-linejoin=\"round\" stroke-linecap=\"round\""
                               : "fill=\"" + paint + "\"";
        if (s.paint.opacity < 1)
            look += (s.stroke > 0 ? " stroke-opacity=\"" : " fill-opacity=\"") + f(s.paint.opacity) + "\"";
        switch (s.kind)
        {
        case Kind::Circle:
            body << "  <circle cx=\"" << f(s.points[0].x) << "\" cy=\"" << f(s.points[0].y) << "\" r=\""
                 << f(s.radius) << "\" " << look << "/>\n";
            break;
        case Kind::RoundRect:
            body << "  <rect x=\"" << f(s.points[0].x) << "\" y=\"" << f(s.points[0].y) << "\" width=\""
                 << f(s.points[1].x - s.points[0].x) << "\" height=\"" << f(s.points[1].y - s.points[0].y)
                 << "\" rx=\"" << f(s.radius) << "\" " << look << "/>\n";
            break;
        case Kind::Polygon:
        {
            body << "  <" << (s.closed ? "polygon" : "polyline") << " points=\"";
            for (size_t i = 0; i < s.points.size(); ++i)
                body << (i ? " " : "") << f(s.points[i].x) << "," << f(s.points[i].y);
            body << "\" " << look << "/>\n";
            break;
        }
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <defs>\n" +
           defs.str() + "  </defs>\n" + body.str() + "</svg>\n";
}

// Writing and checking both loop over these sizes and take their names from PngName, so a new size
// reaches both.
const int kSizes[] = {64, 128, 256};

std::string PngName(int size)
{
    return "joinwright-" + std::to_string(size) + ".png";
}

// Whether DIR's icons are the ones drawn now (PNG channels within 2 of 255, the SVG byte for byte).
bool Check(const std::vector<Shape>& shapes, const std::filesystem::path& dir)
{
    bool ok = true;
    for (int size : kSizes)
    {
        const std::string path = (dir / PngName(size)).string();
        auto have = Texture2D::Load(path);
        const Texture2D want = Rasterise(shapes, size);
        // The sizes must agree before the loop below, which indexes both buffers up to the length
        // of the new one. A file that could not be loaded counts as different.
        bool same = have && have->Width() == size && have->Height() == size;
        for (size_t i = 0; same && i < want.Data().size(); ++i)
            same = std::abs(int(have->Data()[i]) - int(want.Data()[i])) <= 2;
        // Carries on after a mismatch, so one run names each outdated file.
        if (!same)
        {
            std::fprintf(stderr, "icongen: %s is not the icon drawn now (run icongen to redraw it)\n",
                         path.c_str());
            ok = false;
        }
    }
    // Binary mode keeps line ends untouched for the exact comparison. A missing file reads as
    // empty text, which differs from the drawn SVG and is reported the same way.
    std::ifstream in(dir / "joinwright.svg", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str() != Svg(shapes))
    {
        std::fprintf(stderr, "icongen: %s is not the icon drawn now (run icongen to redraw it)\n",
                     (dir / "joinwright.svg").string().c_str());
        ok = false;
    }
    return ok;
}
} // namespace

// Exit codes: 0 for written or up to date, 1 for a failed write or outdated icons, 2 for wrong
// usage.
int main(int argc, char** argv)
{
    std::string out = JW_DEFAULT_ICON_DIR;
    bool check = false;
    for (int i = 1; i < argc; ++i)
    {
        // An option without a directory after it falls through to the usage message. If several
        // are given, the last one decides both mode and directory.
        if ((std::strcmp(argv[i], "--out") == 0 || std::strcmp(argv[i], "--check") == 0) && i + 1 < argc)
        {
            check = std::strcmp(argv[i], "--check") == 0;
            out = argv[++i];
        }
        else
        {
            std::fprintf(stderr, "usage: icongen [--out DIR | --check DIR]\n");
            return 2;
        }
    }
    Engine engine; // the texture reader and writer log through the engine's facilities
    const std::vector<Shape> shapes = IconShapes();
    // Returns before the directory is created, so checking leaves the disk as it was.
    if (check) return Check(shapes, out) ? 0 : 1;
    // This overload reports through ec instead of throwing; ec is not read, and the writes below
    // have their own error messages.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (int size : kSizes)
    {
        const std::string path = (std::filesystem::path(out) / PngName(size)).string();
        if (!Rasterise(shapes, size).SavePng(path))
        {
            std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    const std::string svgPath = (std::filesystem::path(out) / "joinwright.svg").string();
    // Binary, to match the way Check reads it back.
    std::ofstream svg(svgPath, std::ios::binary);
    svg << Svg(shapes);
    // Flushing pushes out buffered text so that a write error shows before success is printed; a
    // file that failed to open is caught here too.
    if (!svg.flush())
    {
        std::fprintf(stderr, "icongen: cannot write %s\n", svgPath.c_str());
        return 1;
    }
    std::printf("%s\n", svgPath.c_str());
    return 0;
}
