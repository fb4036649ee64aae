/*
 * Turns a label's text into laid-out glyphs and then into coloured, textured quads. The text comes
 * from SetText directly, or through Localize, which looks the key up in UiLocalization. Changing
 * text or font just marks the layout dirty; EnsureLayout rebuilds it when the label is next
 * measured or drawn. A stamp of the localization generation tells a label that its text is out of
 * date, even if it was disabled when the language changed.
 */
#include "engine/ui/UiLabel.h"

#include "engine/ui/UiFont.h"
#include "engine/ui/UiLocalization.h"

#include <algorithm>
#include <cmath>

void UiLabel::SetText(std::string text)
{
    // Equal text leaves the layout alone, so relabelling with an unchanged translation costs no
    // new layout.
    if (text == m_text) return;
    m_text = std::move(text);
    m_dirty = true;
}

void UiLabel::SetKey(std::string key)
{
    m_key = std::move(key);
    // A disabled label is not registered here; OnEnable does that later. Going from one key to
    // another registers again, which RegisterLabel ignores for a label it already holds.
    if (IsActiveAndEnabled())
    {
        if (m_key.empty())
            UiLocalization::UnregisterLabel(this);
        else
            UiLocalization::RegisterLabel(this);
    }
    Localize();
}

void UiLabel::Localize()
{
    // The stamp is taken before the lookup, because Get may run the load handler and raise the
    // generation. An unregistered label then keeps the older stamp and is looked up once more at
    // its next draw.
    m_localizedAt = UiLocalization::Generation();
    if (m_key.empty()) return;
    SetText(UiLocalization::Get(m_key));
}

void UiLabel::SetFont(std::shared_ptr<UiFont> font)
{
    m_font = std::move(font);
    m_dirty = true;
}

std::shared_ptr<UiFont> UiLabel::DrawFont() const
{
    // The localizer is asked on each call, so EnsureLayout sees a replaced font by comparing
    // pointers, without the dirty flag.
    return UiLocalization::LocalizedFont(m_font ? m_font : UiFontLibrary::Default());
}

void UiLabel::OnEnable()
{
    if (m_key.empty()) return;
    UiLocalization::RegisterLabel(this);
    // While disabled the label missed every Relabel, so it catches up here. The stamp starts at 0
    // and the generation at 1, so a label that was never localized counts as stale.
    if (m_localizedAt != UiLocalization::Generation()) Localize();
}

void UiLabel::OnDisable()
{
    // UiLocalization holds a plain pointer to this label, so it has to be taken out here. For a
    // label without a key this does nothing.
    UiLocalization::UnregisterLabel(this);
}

void UiLabel::EnsureLayout(float ppu)
{
    std::shared_ptr<UiFont> font = DrawFont();
    if (!m_dirty && font == m_layoutFont && ppu == m_layoutPpu && size == m_layoutSize &&
        overflow == m_layoutOverflow && fontSize == m_layoutFontSize)
        return;
    ++m_layoutCount;
    m_dirty = false;
    m_layoutFont = font;
    m_layoutPpu = ppu;
    m_layoutOverflow = overflow;
    m_layoutFontSize = fontSize;
    m_layout = UiTextLayout();
    m_layoutScale = 1;
    // With nothing to lay out the layout stays empty, but the size is still stored so that the
    // next call takes the early return.
    if (!font || m_text.empty() || ppu <= 0)
    {
        m_layoutSize = size;
        return;
    }
    const std::vector<UiStyledChar> chars = UiMarkup::Parse(m_text, supportMarkup);
    const int basePx = std::max(1, int(std::lround(fontSize * ppu)));
    const float maxW = overflow == UiOverflow::ResizeFreely ? 0.0f : size.x * ppu;
    const float spacing = lineSpacing * ppu;
    if (overflow == UiOverflow::Shrink)
    {
        // The pixel size drops by 8% a step until the text fits or reaches the floor. From 48 px
        // the floor is 14.4: the steps run 48, 44, 41 and on to 15, then 14, where the loop ends
        // and keeps that layout even if it does not fit.
        const float minPx = std::max(6.0f, float(basePx) * 0.3f);
        for (float scale = 1;; scale *= 0.92f)
        {
            int px = std::max(1, int(std::lround(float(basePx) * scale)));
            m_layout = LayoutText(chars, *font, px, maxW, alignment, maxLines, spacing);
            m_layoutPixelSize = px;
            m_layoutScale = scale;
            bool fits = m_layout.height <= size.y * ppu + 0.5f && m_layout.width <= maxW + 0.5f &&
                        !m_layout.truncated;
            if (fits || float(px) <= minPx) break;
        }
    }
    else
    {
        int lines = maxLines;
        if (overflow == UiOverflow::Clamp)
        {
            float lh = font->Metrics(basePx).lineHeight + spacing;
            // The last line needs no spacing below it, hence the spacing added to the height. With
            // 92 px, 20 px lines and 4 px spacing, (92 + 4) / 24 gives 4 lines, where 92 / 24
            // would give 3. One line is kept however low the rectangle is.
            int fit = std::max(1, int(std::floor((size.y * ppu + spacing) / std::max(1.0f, lh))));
            lines = lines > 0 ? std::min(lines, fit) : fit;
        }
        m_layout = LayoutText(chars, *font, basePx, maxW, alignment, lines, spacing);
        m_layoutPixelSize = basePx;
        if (overflow == UiOverflow::ResizeHeight) size.y = m_layout.height / ppu;
        if (overflow == UiOverflow::ResizeFreely) size = {m_layout.width / ppu, m_layout.height / ppu};
    }
    // Stored after the resize modes wrote to size, so the label's own change does not cause
    // another layout on the next call.
    m_layoutSize = size;
}

Vec2 UiLabel::PrintedSize(float ppu)
{
    EnsureLayout(ppu);
    return ppu > 0 ? Vec2{m_layout.width / ppu, m_layout.height / ppu} : Vec2{0};
}

Rect UiLabel::PrintedRect(float ppu)
{
    if (m_localizedAt != UiLocalization::Generation() && !m_key.empty()) Localize();
    EnsureLayout(ppu);
    if (ppu <= 0) return {};
    const Rect r = LocalRect();
    const float bw = m_layout.width / ppu, bh = m_layout.height / ppu;
    float left = r.x;
    if (alignment == UiTextAlign::Center)
        left = r.x + (r.width - bw) * 0.5f;
    else if (alignment == UiTextAlign::Right)
        left = r.x + r.width - bw;
    // UI y grows upwards, so the top is the larger y. For a rectangle from 0 to 100 and a block 40
    // high, Middle puts the top at 70 and the block spans 30 to 70.
    float top = r.y + r.height;
    if (verticalAlign == UiVerticalAlign::Middle)
        top = r.y + (r.height + bh) * 0.5f;
    else if (verticalAlign == UiVerticalAlign::Bottom)
        top = r.y + bh;
    return {left, top - bh, bw, bh};
}

int UiLabel::PrintedPixelSize(float ppu)
{
    EnsureLayout(ppu);
    return m_layoutPixelSize;
}

bool UiLabel::PrintedTruncated(float ppu)
{
    EnsureLayout(ppu);
    return m_layout.truncated;
}

void UiLabel::Fill(UiDrawContext& ctx)
{
    if (m_localizedAt != UiLocalization::Generation() && !m_key.empty()) Localize();
    EnsureLayout(ctx.pixelsPerUnit);
    if (m_layout.glyphs.empty()) return;
    const float ppu = ctx.pixelsPerUnit;
    const Rect block = PrintedRect(ppu);
    const float left = block.x, top = block.y + block.height;

    // Whole screen pixels for the text block when nothing rotates or scales it: crisp glyphs.
    Vec2 snap{0};
    const Mat4& m = ctx.toScreen;
    if (std::abs(m[0][1]) < 1e-4f && std::abs(m[1][0]) < 1e-4f && std::abs(m[0][0] - ppu) < 1e-3f * ppu &&
        std::abs(m[1][1] - ppu) < 1e-3f * ppu)
    {
        // One shift serves all the glyphs, so their spacing is kept: a corner at (100.3, 50.6)
        // gives a snap of (-0.3, 0.4).
        Vec2 o = ctx.ToScreen({left, top});
        snap = {std::round(o.x) - o.x, std::round(o.y) - o.y};
    }

    const float alpha = color.a * ctx.alpha;
    if (alpha <= 0) return;
    auto emit = [&](Vec2 offsetUnits, bool asEffect)
    {
        for (const UiPlacedGlyph& g : m_layout.glyphs)
        {
            const float x0 = left + g.x0 / ppu + offsetUnits.x, x1 = left + g.x1 / ppu + offsetUnits.x;
            // Glyph y counts downwards from the top of the block, so it is subtracted, and g.y1
            // gives the lower edge of the quad.
            const float y0 = top - g.y1 / ppu + offsetUnits.y, y1 = top - g.y0 / ppu + offsetUnits.y;
            Vec2 p[4] = {ctx.ToScreen({x0, y0}), ctx.ToScreen({x1, y0}), ctx.ToScreen({x1, y1}),
                         ctx.ToScreen({x0, y1})};
            for (Vec2& v : p)
                v += snap;
            const Vec2 uv[4] = {g.uv0, {g.uv1.x, g.uv0.y}, g.uv1, {g.uv0.x, g.uv1.y}};
            Rgba c;
            if (asEffect)
                c = {effectColor.r, effectColor.g, effectColor.b, effectColor.a * alpha * g.color.a};
            else if (g.tinted)
                c = {color.r * g.color.r, color.g * g.color.g, color.b * g.color.b, alpha * g.color.a};
            else
                c = {g.color.r, g.color.g, g.color.b, alpha * g.color.a};
            ctx.geometry.AddQuad(g.font->Pages()[size_t(g.page)], true, p, uv, c);
        }
    };
    // Effect copies go in first so that the text itself is drawn over them.
    if (effect == UiTextEffect::Shadow)
        emit(effectDistance, true);
    else if (effect == UiTextEffect::Outline)
    {
        // Four diagonal copies: each moves the glyph by d along both axes, so together they ring
        // stems, bars and corners alike; the four straight copies would add nothing visible but
        // twice the triangles.
        const float d = std::max(std::abs(effectDistance.x), std::abs(effectDistance.y));
        for (Vec2 o : {Vec2{-d, -d}, Vec2{d, d}, Vec2{-d, d}, Vec2{d, -d}})
            emit(o, true);
    }
    emit({0, 0}, false);
    m_layoutFont->ApplyPages();
    // Fallback fonts are held weakly; one that is gone or not loaded is skipped.
    for (auto& wf : m_layoutFont->fallbacks)
        if (auto f = wf.lock(); f && f->IsLoaded()) f->ApplyPages();
}
