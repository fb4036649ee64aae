#include "editor/PuzzleEditor/PictureOutline.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace PictureOutline
{
namespace
{
constexpr uint8_t kOpaque = 128; // alpha of at least 50 %
constexpr float kTolerance = 0.5f;

// Grid of pixel centres, padded by one empty pixel on every side so every contour closes. A crossing
// lies on the edge between two neighbouring centres; edge ids: 2 * (corner index) for the edge to
// the right neighbour, 2 * (corner index) + 1 for the edge to the neighbour above.
std::string TooLarge(const std::string& file)
{
    return Cat("The picture ", file, " is larger than ", kMaxFileBytes >> 20,
               " MB; the editor traces smaller files: scale it down first");
}

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The PNG without its empty image-data chunks (IDAT of length 0: valid, and they hold nothing). The
// reader copies each chunk's data into a buffer it has not made yet when the first one is empty,
// which is undefined behaviour. Answers an empty string when there is none to drop (or the bytes
// are no PNG, which the reader then refuses).
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsPng(const uint8_t* bytes, size_t size)
{
    return size >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0;
}

std::string WithoutEmptyImageData(const uint8_t* bytes, size_t size)
{
    if (!IsPng(bytes, size)) return {};
    std::vector<std::pair<size_t, size_t>> keep; // [from, to) byte ranges
    size_t at = 8, from = 0;
    bool dropped = false;
    while (at + 12 <= size)
    {
        const size_t length = BigEndian32(bytes + at), end = at + 12 + length;
        if (length > size || end > size) break; // cut short: the reader says so
        if (length == 0 && std::memcmp(bytes + at + 4, "IDAT", 4) == 0)
        {
            keep.emplace_back(from, at);
            from = end;
            dropped = true;
        }
        at = end;
    }
    if (!dropped) return {};
    keep.emplace_back(from, size);
    std::string out;
    out.reserve(size);
    for (const auto& [a, b] : keep)
        out.append(reinterpret_cast<const char*>(bytes) + a, b - a);
    return out;
}

struct Grid
{
    int w, h; // padded size
    std::vector<uint8_t> solid;
    bool At(int x, int y) const { return solid[size_t(y) * size_t(w) + size_t(x)] != 0; }
    uint64_t Edge(int x, int y, bool up) const
    {
        return (uint64_t(y) * uint64_t(w) + uint64_t(x)) * 2 + (up ? 1 : 0);
    }
    Vec2 Point(uint64_t edge) const
    {
        const uint64_t corner = edge / 2;
        const float x = float(corner % uint64_t(w)), y = float(corner / uint64_t(w));
        return (edge & 1) ? Vec2(x, y + 0.5f) : Vec2(x + 0.5f, y);
    }
};

double SignedArea(const std::vector<Vec2>& p)
{
    double a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += double(p[j].x) * double(p[i].y) - double(p[i].x) * double(p[j].y);
    return a * 0.5;
}

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b)
{
    const Vec2 ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec2 d = p - (a + ab * t);
    return std::sqrt(d.x * d.x + d.y * d.y);
}

/// Douglas-Peucker on the open run first..last (inclusive), marking the points to keep.
void Simplify(const std::vector<Vec2>& p, size_t first, size_t last, std::vector<uint8_t>& keep)
{
    std::vector<std::pair<size_t, size_t>> stack{{first, last}};
    while (!stack.empty())
    {
        auto [a, b] = stack.back();
        stack.pop_back();
        if (b <= a + 1) continue;
        float worst = -1;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i)
        {
            const float d = DistanceToSegment(p[i], p[a], p[b]);
            if (d > worst)
            {
                worst = d;
                at = i;
            }
        }
        if (worst > kTolerance)
        {
            keep[at] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
}

std::vector<Vec2> SimplifyClosed(const std::vector<Vec2>& p)
{
    if (p.size() < 4) return p;
    // Split the ring at the point farthest from the first one; both halves are simplified alone.
    size_t far = 0;
    float best = -1;
    for (size_t i = 1; i < p.size(); ++i)
    {
        const Vec2 d = p[i] - p[0];
        const float d2 = d.x * d.x + d.y * d.y;
        if (d2 > best)
        {
            best = d2;
            far = i;
        }
    }
    std::vector<Vec2> ring(p);
    ring.push_back(p[0]);
    std::vector<uint8_t> keep(ring.size(), 0);
    keep[0] = keep[far] = keep[ring.size() - 1] = 1;
    Simplify(ring, 0, far, keep);
    Simplify(ring, far, ring.size() - 1, keep);
    std::vector<Vec2> out;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        if (keep[i]) out.push_back(ring[i]);
    return out;
}
} // namespace

Result Trace(const uint8_t* rgba, int width, int height)
{
    Result r;
    if (!rgba || width <= 0 || height <= 0)
    {
        r.message = "The picture is empty: it has no pixels to trace";
        return r;
    }
    Grid g{width + 2, height + 2, {}};
    g.solid.assign(size_t(g.w) * size_t(g.h), 0);
    bool any = false;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* row = rgba + size_t(y) * size_t(width) * 4;
        uint8_t* dst = &g.solid[size_t(y + 1) * size_t(g.w) + 1];
        for (int x = 0; x < width; ++x)
        {
            const uint8_t s = row[size_t(x) * 4 + 3] >= kOpaque;
            dst[x] = s;
            any |= s != 0;
        }
    }
    if (!any)
    {
        r.message = "The picture has no opaque pixel (alpha of 50 % or more): there is no outline to trace";
        return r;
    }

    // Marching squares: in every cell of four centres, each crossing where the corners, taken
    // counter-clockwise, go from solid to empty starts a segment that ends at the previous crossing
    // from empty to solid. The solid side is then always on the left: outer contours run
    // counter-clockwise, holes clockwise. Diagonal solid corners stay apart.
    std::unordered_map<uint64_t, uint64_t> next;
    next.reserve(4096);
    for (int y = 0; y + 1 < g.h; ++y)
    {
        const uint8_t* lo = &g.solid[size_t(y) * size_t(g.w)];
        const uint8_t* hi = lo + g.w;
        for (int x = 0; x + 1 < g.w; ++x)
        {
            const int c = lo[x] | (lo[x + 1] << 1) | (hi[x + 1] << 2) | (hi[x] << 3);
            if (c == 0 || c == 15) continue;
            // corners a, b, c, d counter-clockwise; edge k runs from corner k to corner k + 1
            const bool s[4] = {lo[x] != 0, lo[x + 1] != 0, hi[x + 1] != 0, hi[x] != 0};
            const uint64_t e[4] = {g.Edge(x, y, false), g.Edge(x + 1, y, true), g.Edge(x, y + 1, false),
                                   g.Edge(x, y, true)};
            for (int k = 0; k < 4; ++k)
            {
                if (!(s[k] && !s[(k + 1) % 4])) continue; // solid -> empty on edge k
                for (int j = 1; j <= 3; ++j)
                {
                    const int p = (k - j + 4) % 4;
                    if (!s[p] && s[(p + 1) % 4]) // empty -> solid on edge p
                    {
                        next[e[k]] = e[p];
                        break;
                    }
                }
            }
        }
    }

    // Follow the links into closed loops; keep the largest counter-clockwise one.
    std::vector<Vec2> best, loop;
    double bestArea = 0;
    while (!next.empty())
    {
        auto it = next.begin();
        const uint64_t start = it->first;
        uint64_t at = start;
        loop.clear();
        while (true)
        {
            auto n = next.find(at);
            if (n == next.end()) break;
            loop.push_back(g.Point(at));
            at = n->second;
            next.erase(n);
            if (at == start) break;
        }
        if (loop.size() < 3) continue;
        const double area = SignedArea(loop);
        if (area > bestArea)
        {
            bestArea = area;
            best.swap(loop);
        }
    }
    if (best.size() < 3)
    {
        r.message = "The opaque part of the picture is too small to give an outline";
        return r;
    }
    std::vector<Vec2> simple = SimplifyClosed(best);
    // Padded centres: pixel (x, y) of the picture has its centre at padded (x + 1, y + 1), picture
    // coordinate x + 0.5; the picture's centre is at width / 2.
    const float cx = float(width) * 0.5f + 0.5f, cy = float(height) * 0.5f + 0.5f;
    r.points.reserve(simple.size());
    for (Vec2 p : simple)
        r.points.push_back({(p.x - cx) / kPixelsPerUnit, (p.y - cy) / kPixelsPerUnit});
    if (r.points.size() < 3)
    {
        r.points.clear();
        r.message = "The opaque part of the picture is too small to give an outline";
    }
    return r;
}

Result Trace(const Texture2D& picture)
{
    return Trace(picture.Data().data(), picture.Width(), picture.Height());
}

std::shared_ptr<Texture2D> LoadPicture(const std::string& path, std::string& error)
{
    std::error_code ec;
    const std::string file = std::filesystem::path(path).filename().string();
    if (!std::filesystem::is_regular_file(path, ec))
    {
        error = "The picture " + path + " does not exist or is not a file";
        return nullptr;
    }
    if (std::filesystem::file_size(path, ec) > kMaxFileBytes)
    {
        error = TooLarge(file);
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad())
    {
        error = "The picture " + file + " could not be read (" + std::strerror(errno) + ")";
        return nullptr;
    }
    return DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file, error);
}

std::shared_ptr<Texture2D> DecodePicture(const uint8_t* bytes, size_t size, const std::string& file,
                                         std::string& error)
{
    if (size == 0)
    {
        error = "The picture " + file + " is an empty file";
        return nullptr;
    }
    if (size > kMaxFileBytes)
    {
        error = TooLarge(file);
        return nullptr;
    }
    // Only PNG: the picture folders list .png files, and the reader's other formats are not ours to
    // trust with a designer's files.
    if (!IsPng(bytes, size))
    {
        error = "The picture " + file + " is not a readable PNG (it does not start with the PNG signature)";
        return nullptr;
    }
    const std::string cleaned = WithoutEmptyImageData(bytes, size);
    if (!cleaned.empty())
    {
        bytes = reinterpret_cast<const uint8_t*>(cleaned.data());
        size = cleaned.size();
    }
    const int length = int(size);
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(bytes, length, &w, &h, &n))
    {
        error = "The picture " + file + " is not a readable PNG (" +
                (stbi_failure_reason() ? stbi_failure_reason() : "unknown format") + ")";
        return nullptr;
    }
    if (w <= 0 || h <= 0)
    {
        error = "The picture " + file + " has no pixels";
        return nullptr;
    }
    if (w > kMaxSide || h > kMaxSide)
    {
        error =
            Cat("The picture ", file, " is ", w, "x", h, " pixels; the editor traces pictures of at most ",
                kMaxSide, " pixels a side: scale it down first");
        return nullptr;
    }
    stbi_set_flip_vertically_on_load(1);
    unsigned char* px = stbi_load_from_memory(bytes, length, &w, &h, &n, 4);
    if (!px)
    {
        error = "The picture " + file + " is damaged (" +
                (stbi_failure_reason() ? stbi_failure_reason() : "unknown fault") + ")";
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(w, h, false, true);
    t->name = file;
    t->wrap = TextureWrap::Clamp;
    t->filter = TextureFilter::Bilinear;
    std::copy(px, px + size_t(w) * size_t(h) * 4, t->MutableData().begin());
    stbi_image_free(px);
    t->Apply();
    return t;
}
} // namespace PictureOutline
