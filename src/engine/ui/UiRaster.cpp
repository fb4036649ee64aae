/*
 * Draws UI batches into a texture on the CPU, triangle by triangle. For each pixel centre inside a
 * triangle it interpolates colour and uv, applies the texture, and blends the result over what the
 * target holds. There is no depth test, so the order of batches and indices decides what ends up
 * on top. Render fills a new texture with the background first and then uses Draw for the rest.
 */
#include "engine/ui/UiRaster.h"

#include "engine/render/Texture.h"
#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <cmath>

namespace
{
Vec4 Sample(const Texture2D& t, Vec2 uv)
{
    const int w = t.Width(), h = t.Height();
    const bool repeat = t.wrap == TextureWrap::Repeat;
    // Texel centres lie at half positions, hence the -0.5. In a texture 4 wide, u = 0.5 gives x =
    // 1.5, an equal mix of texels 1 and 2.
    float x = uv.x * float(w) - 0.5f, y = uv.y * float(h) - 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto fetch = [&](int px, int py)
    {
        if (repeat)
        {
            // The % operator keeps the sign, so the width is added and the remainder taken again:
            // -1 in a width of 4 becomes 3.
            px = ((px % w) + w) % w;
            py = ((py % h) + h) % h;
        }
        else
        {
            px = std::clamp(px, 0, w - 1);
            py = std::clamp(py, 0, h - 1);
        }
        const uint8_t* p = &t.Data()[(size_t(py) * size_t(w) + size_t(px)) * 4];
        return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    };
    Vec4 a = fetch(x0, y0), b = fetch(x0 + 1, y0), c = fetch(x0, y0 + 1), d = fetch(x0 + 1, y0 + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

float Edge(Vec2 a, Vec2 b, Vec2 p)
{
    // Twice the signed area of the triangle a, b, p; the sign tells on which side of the line from
    // a to b the point lies.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}
} // namespace

void UiRaster::Draw(const UiDrawData& data, Texture2D& target)
{
    const int W = target.Width(), H = target.Height();
    auto& px = target.MutableData();
    for (const UiBatch& b : data.batches)
    {
        int cx0 = 0, cy0 = 0, cx1 = W, cy1 = H;
        if (b.hasClip)
        {
            // The clip grows outwards to whole pixels: x = 10.4 with a width of 5 covers columns
            // 10 to 15. Limiting it to the target keeps the pixel index below in range.
            cx0 = std::max(0, int(std::floor(b.clip.x)));
            cy0 = std::max(0, int(std::floor(b.clip.y)));
            cx1 = std::min(W, int(std::ceil(b.clip.x + b.clip.width)));
            cy1 = std::min(H, int(std::ceil(b.clip.y + b.clip.height)));
        }
        for (size_t i = 0; i + 2 < b.indices.size(); i += 3)
        {
            const UiVertex& v0 = b.vertices[b.indices[i]];
            const UiVertex& v1 = b.vertices[b.indices[i + 1]];
            const UiVertex& v2 = b.vertices[b.indices[i + 2]];
            const float area = Edge(v0.position, v1.position, v2.position);
            // A triangle without area covers nothing, and the weights below divide by it.
            if (std::abs(area) < 1e-6f) continue;
            int x0 = std::max(cx0, int(std::floor(std::min({v0.position.x, v1.position.x, v2.position.x}))));
            int x1 = std::min(cx1, int(std::ceil(std::max({v0.position.x, v1.position.x, v2.position.x}))));
            int y0 = std::max(cy0, int(std::floor(std::min({v0.position.y, v1.position.y, v2.position.y}))));
            int y1 = std::min(cy1, int(std::ceil(std::max({v0.position.y, v1.position.y, v2.position.y}))));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    const Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
                    // Dividing by the signed area makes the weights positive inside the triangle
                    // for either winding, so mirrored quads are drawn too.
                    float w0 = Edge(v1.position, v2.position, p) / area;
                    float w1 = Edge(v2.position, v0.position, p) / area;
                    float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    Vec4 c = v0.color.ToVec4() * w0 + v1.color.ToVec4() * w1 + v2.color.ToVec4() * w2;
                    if (b.texture)
                    {
                        Vec2 uv = v0.uv * w0 + v1.uv * w1 + v2.uv * w2;
                        Vec4 t = Sample(*b.texture, uv);
                        // A coverage texture supplies just the alpha; the colour stays that of the
                        // vertices.
                        if (b.alphaIsCoverage)
                            c.w *= t.w;
                        else
                            c *= t;
                    }
                    if (c.w <= 0) continue;
                    uint8_t* d = &px[(size_t(y) * size_t(W) + size_t(x)) * 4];
                    // Colours are not premultiplied, so the source is scaled by its alpha here. A
                    // full channel at alpha 0.5 over a stored 100 gives 127.5 + 50, rounded to
                    // 178.
                    const float a = std::min(1.0f, c.w);
                    for (int k = 0; k < 3; ++k)
                        d[k] = uint8_t(
                            std::lround(std::clamp(c[k] * a * 255.0f + float(d[k]) * (1 - a), 0.0f, 255.0f)));
                    d[3] = uint8_t(std::lround(std::clamp(a * 255.0f + float(d[3]) * (1 - a), 0.0f, 255.0f)));
                }
        }
    }
    target.Apply();
}

std::shared_ptr<Texture2D> UiRaster::Render(const UiDrawData& data, int width, int height, Rgba background)
{
    auto t = std::make_shared<Texture2D>(width, height, false, true);
    // Draw blends with the existing pixels, so each one needs a value first.
    for (int y = 0; y < t->Height(); ++y)
        for (int x = 0; x < t->Width(); ++x)
            t->SetPixel(x, y, background);
    Draw(data, *t);
    return t;
}
