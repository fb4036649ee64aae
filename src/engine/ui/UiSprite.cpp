#include "engine/ui/UiSprite.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

void UiSprite::SetSprite(const std::string& name)
{
    m_spriteName = name;
}

const UiSpriteData* UiSprite::Data() const
{
    if (m_spriteName.empty()) return nullptr;
    const auto& a = atlas ? atlas : UiAtlas::Default();
    const UiSpriteData* d = a ? a->Find(m_spriteName) : nullptr;
    if (!d && m_warnedFor != m_spriteName)
    {
        m_warnedFor = m_spriteName;
        Log::Warning(Cat("[UI] The sprite '", m_spriteName, "' of ", Object().Name(), " is not in the atlas ",
                         a ? a->Name() : std::string("(none loaded)"), "; nothing is drawn for it"));
    }
    return d;
}

void UiSprite::MakePixelPerfect()
{
    if (const UiSpriteData* d = Data()) size = {d->pixels.width, d->pixels.height};
}

namespace
{
void EmitRect(UiDrawContext& ctx, const std::shared_ptr<Texture2D>& tex, float x0, float y0, float x1,
              float y1, Vec2 uv0, Vec2 uv1, Rgba c)
{
    if (x1 <= x0 || y1 <= y0) return;
    const Vec2 p[4] = {ctx.ToScreen({x0, y0}), ctx.ToScreen({x1, y0}), ctx.ToScreen({x1, y1}),
                       ctx.ToScreen({x0, y1})};
    const Vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    ctx.geometry.AddQuad(tex, false, p, uv, c);
}

/// Nine-slice of sprite `d` over `r`: corners keep their size (borders in UI units, `borderScale`
/// per atlas pixel, shrunk together when the rectangle is smaller than they are), edges and centre
/// stretch.
void EmitSliced(UiDrawContext& ctx, const std::shared_ptr<Texture2D>& tex, const Texture2D& atlasTexture,
                const UiSpriteData& d, float borderScale, const Rect& r, Rgba c)
{
    float bl = d.border.x * borderScale, bb = d.border.y * borderScale;
    float br = d.border.z * borderScale, bt = d.border.w * borderScale;
    float sx = (bl + br) > r.width ? r.width / (bl + br) : 1.0f;
    float sy = (bb + bt) > r.height ? r.height / (bb + bt) : 1.0f;
    bl *= sx, br *= sx, bb *= sy, bt *= sy;
    const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
    const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
    const float tw = float(atlasTexture.Width()), th = float(atlasTexture.Height());
    const float us[4] = {d.uv0.x, (d.pixels.x + d.border.x) / tw,
                         (d.pixels.x + d.pixels.width - d.border.z) / tw, d.uv1.x};
    const float vs[4] = {d.uv0.y, (d.pixels.y + d.border.y) / th,
                         (d.pixels.y + d.pixels.height - d.border.w) / th, d.uv1.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EmitRect(ctx, tex, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
}
} // namespace

void UiSprite::Fill(UiDrawContext& ctx)
{
    const UiSpriteData* d = Data();
    if (!d) return;
    const auto& a = atlas ? atlas : UiAtlas::Default();
    // A plain white sprite is drawn as plain colour; its rectangle keeps the texture's measures.
    static const std::shared_ptr<Texture2D> kNoTexture;
    const std::shared_ptr<Texture2D>& atlasTexture = a->Texture();
    const std::shared_ptr<Texture2D>& tex = d->solid ? kNoTexture : atlasTexture;
    Rgba c = color;
    c.a *= ctx.alpha;
    if (c.a <= 0) return;
    const Rect r = LocalRect();

    // A bar that fills along a line with a nine-slice sprite keeps its end caps: the filled part of
    // the rectangle is drawn sliced (stretching the whole sprite would squash the caps into points).
    const bool linearFill = type == UiSpriteType::Filled && fillDirection != UiFillDirection::Radial360;
    if ((type == UiSpriteType::Sliced || linearFill) && d->border != Vec4(0))
    {
        Rect sr = r;
        if (linearFill)
        {
            const float f = Math::Clamp01(fillAmount);
            if (f <= 0) return;
            if (fillDirection == UiFillDirection::Horizontal)
            {
                if (invertFill) sr.x += r.width * (1 - f);
                sr.width = r.width * f;
            }
            else
            {
                if (invertFill) sr.y += r.height * (1 - f);
                sr.height = r.height * f;
            }
        }
        EmitSliced(ctx, tex, *atlasTexture, *d, borderScale, sr, c);
        return;
    }

    if (type == UiSpriteType::Filled && fillAmount < 1)
    {
        const float f = Math::Clamp01(fillAmount);
        if (f <= 0) return;
        if (fillDirection == UiFillDirection::Horizontal)
        {
            if (!invertFill)
                EmitRect(ctx, tex, r.x, r.y, r.x + r.width * f, r.y + r.height, d->uv0,
                         {d->uv0.x + (d->uv1.x - d->uv0.x) * f, d->uv1.y}, c);
            else
                EmitRect(ctx, tex, r.x + r.width * (1 - f), r.y, r.x + r.width, r.y + r.height,
                         {d->uv1.x - (d->uv1.x - d->uv0.x) * f, d->uv0.y}, d->uv1, c);
            return;
        }
        if (fillDirection == UiFillDirection::Vertical)
        {
            if (!invertFill)
                EmitRect(ctx, tex, r.x, r.y, r.x + r.width, r.y + r.height * f, d->uv0,
                         {d->uv1.x, d->uv0.y + (d->uv1.y - d->uv0.y) * f}, c);
            else
                EmitRect(ctx, tex, r.x, r.y + r.height * (1 - f), r.x + r.width, r.y + r.height,
                         {d->uv0.x, d->uv1.y - (d->uv1.y - d->uv0.y) * f}, d->uv1, c);
            return;
        }
        // Radial: a fan from the top, clockwise (anticlockwise when inverted), cut to the rectangle.
        const int segments = std::max(1, int(std::ceil(f * 48)));
        const Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        auto point = [&](float t)
        {
            float ang = t * 2 * Math::kPi * (invertFill ? -1.0f : 1.0f);
            Vec2 dir{std::sin(ang), std::cos(ang)};
            // Scale the direction out to the rectangle's edge.
            float kx = std::abs(dir.x) > 1e-6f ? (r.width * 0.5f) / std::abs(dir.x) : 1e9f;
            float ky = std::abs(dir.y) > 1e-6f ? (r.height * 0.5f) / std::abs(dir.y) : 1e9f;
            return centre + dir * std::min(kx, ky);
        };
        auto uvOf = [&](Vec2 p)
        {
            return Vec2{d->uv0.x + (d->uv1.x - d->uv0.x) * (p.x - r.x) / r.width,
                        d->uv0.y + (d->uv1.y - d->uv0.y) * (p.y - r.y) / r.height};
        };
        for (int s = 0; s < segments; ++s)
        {
            float t0 = f * float(s) / float(segments), t1 = f * float(s + 1) / float(segments);
            Vec2 a0 = point(t0), a1 = point(t1);
            const Vec2 p[4] = {ctx.ToScreen(centre), ctx.ToScreen(a0), ctx.ToScreen(a1),
                               ctx.ToScreen(centre)};
            const Vec2 uv[4] = {uvOf(centre), uvOf(a0), uvOf(a1), uvOf(centre)};
            ctx.geometry.AddQuad(tex, false, p, uv, c);
        }
        return;
    }
    // Only the inked part and a margin the texture filter may reach from it: a clear texel adds
    // nothing to the picture, but blending it costs a software rasteriser as much as any other.
    // Only when the sprite is not shrunk: coarser mip levels reach further, into the neighbours.
    Rect in = d->pixels;
    if (d->inked.width > 0 && d->inked.height > 0 && d->inked != d->pixels && r.width > 0 && r.height > 0)
    {
        const Vec2 s0 = ctx.ToScreen({r.x, r.y}), s1 = ctx.ToScreen({r.x + r.width, r.y + r.height});
        const float onScreen = std::min(std::abs(s1.x - s0.x) / d->pixels.width,
                                        std::abs(s1.y - s0.y) / d->pixels.height); // pixels a texel
        const float margin = 2.0f; // bilinear taps reach one texel
        if (onScreen >= 1.0f)
        {
            const float x0 = std::max(d->pixels.x, d->inked.x - margin);
            const float y0 = std::max(d->pixels.y, d->inked.y - margin);
            const float x1 = std::min(d->pixels.x + d->pixels.width, d->inked.x + d->inked.width + margin);
            const float y1 = std::min(d->pixels.y + d->pixels.height, d->inked.y + d->inked.height + margin);
            in = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    if (in == d->pixels)
    {
        EmitRect(ctx, tex, r.x, r.y, r.x + r.width, r.y + r.height, d->uv0, d->uv1, c);
        return;
    }
    auto fx = [&](float x) { return (x - d->pixels.x) / d->pixels.width; };
    auto fy = [&](float y) { return (y - d->pixels.y) / d->pixels.height; };
    const float tx0 = fx(in.x), tx1 = fx(in.x + in.width), ty0 = fy(in.y), ty1 = fy(in.y + in.height);
    const Vec2 du = d->uv1 - d->uv0;
    EmitRect(ctx, tex, r.x + r.width * tx0, r.y + r.height * ty0, r.x + r.width * tx1, r.y + r.height * ty1,
             {d->uv0.x + du.x * tx0, d->uv0.y + du.y * ty0}, {d->uv0.x + du.x * tx1, d->uv0.y + du.y * ty1},
             c);
}

void UiTexture::Fill(UiDrawContext& ctx)
{
    if (!m_texture) return;
    Rgba c = color;
    c.a *= ctx.alpha;
    const Rect r = LocalRect();
    EmitRect(ctx, m_texture, r.x, r.y, r.x + r.width, r.y + r.height, {uvRect.x, uvRect.y},
             {uvRect.x + uvRect.width, uvRect.y + uvRect.height}, c);
}
