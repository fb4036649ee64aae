/*
 * Turns a string with inline colour codes into glyph quads placed in pixels. Parse decodes the
 * UTF-8 and gives each character the colour and tint state in force at that point; LayoutText then
 * picks a font for each character, shapes every same-font stretch as a whole, breaks the lines and
 * places the bitmaps. Styled characters and layout items share one index, so line ranges, advances
 * and colours refer to the same character, and each item points to its own range of glyphs. Placed
 * positions start at the block's top left, with y growing downward.
 */
#include "engine/ui/UiText.h"

#include "engine/ui/UiFont.h"

#include <algorithm>
#include <cmath>

namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes RRGGBB or RRGGBBAA; with six digits alpha stays 1. `out` is written only after every digit
// has parsed, so "FF8000" gives 1, 0.502, 0, 1 and a bad code leaves it untouched.
bool ParseHex(std::string_view s, Rgba& out)
{
    if (s.size() != 6 && s.size() != 8) return false;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size(); i += 2)
    {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = float(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

/// Decodes one UTF-8 sequence at text[i], advancing i.
uint32_t Decode(std::string_view text, size_t& i)
{
    const auto b0 = uint8_t(text[i]);
    // Checks the bounds before the byte, so a sequence cut off by the end of the text fails here
    // instead of being read past it.
    auto cont = [&](size_t k) { return i + k < text.size() && (uint8_t(text[i + k]) & 0xC0) == 0x80; };
    if (b0 < 0x80)
    {
        i += 1;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && cont(1))
    {
        uint32_t cp = (uint32_t(b0 & 0x1F) << 6) | (uint8_t(text[i + 1]) & 0x3F);
        i += 2;
        // An overlong form is consumed whole but answered as U+FFFD: C0 80 would decode to 0,
        // which belongs in one byte.
        return cp >= 0x80 ? cp : 0xFFFD;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2))
    {
        uint32_t cp = (uint32_t(b0 & 0x0F) << 12) | (uint32_t(uint8_t(text[i + 1]) & 0x3F) << 6) |
                      (uint8_t(text[i + 2]) & 0x3F);
        i += 3;
        // Rejects overlong forms and the UTF-16 surrogates, which are not characters.
        return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? cp : 0xFFFD;
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3))
    {
        uint32_t cp = (uint32_t(b0 & 0x07) << 18) | (uint32_t(uint8_t(text[i + 1]) & 0x3F) << 12) |
                      (uint32_t(uint8_t(text[i + 2]) & 0x3F) << 6) | (uint8_t(text[i + 3]) & 0x3F);
        i += 4;
        return cp >= 0x10000 && cp <= 0x10FFFF ? cp : 0xFFFD;
    }
    // A stray or incomplete lead byte costs one byte, so decoding picks up again at the next one.
    // Parse's loop relies on `i` advancing on every call.
    i += 1;
    return 0xFFFD;
}

// Scripts that may wrap between any two characters. Hangul syllables (from 0xAC00) lie outside
// these ranges, so Korean text wraps at spaces.
bool IsCjk(uint32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FA1F);
}

/// Characters a line should not start with (closing punctuation, small kana).
bool NoLineStart(uint32_t c)
{
    switch (c)
    {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF01:
    case 0xFF1F:
    case 0x300D:
    case 0x300F:
    case 0xFF09:
    case 0x30FC:
    case 0x3063:
    case 0x30C3:
    case 0x3083:
    case 0x30E3:
    case '!':
    case '?':
    case '.':
    case ',':
    case ':':
    case ';':
    case ')':
        return true;
    default:
        return false;
    }
}
} // namespace

// Expects a code point up to 0x10FFFF, which Decode guarantees. For example, 0x3042 becomes E3 81
// 82.
void UiMarkup::AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800)
    {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    else
    {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::vector<UiStyledChar> UiMarkup::Parse(std::string_view text, bool markup)
{
    std::vector<UiStyledChar> out;
    out.reserve(text.size());
    // A stack whose bottom entry, white, is never popped, so back() is valid even after surplus
    // "[-]" codes.
    std::vector<Rgba> colours{Rgba::White()};
    // Nesting depth of "[c]"; characters are tinted only at depth 0.
    int untinted = 0;
    size_t i = 0;
    while (i < text.size())
    {
        if (markup && text[i] == '[')
        {
            size_t close = text.find(']', i + 1);
            // The longest code has eight hex digits, which puts the closing bracket nine places
            // after the opening one.
            if (close != std::string_view::npos && close - i <= 9)
            {
                std::string_view code = text.substr(i + 1, close - i - 1);
                Rgba c;
                bool used = true;
                if (code == "-")
                {
                    if (colours.size() > 1) colours.pop_back();
                }
                else if (code == "c")
                    ++untinted;
                else if (code == "/c")
                    untinted = std::max(0, untinted - 1);
                else if (ParseHex(code, c))
                    colours.push_back(c);
                else
                    used = false;
                // A bracket that holds no known code falls through and is shown as ordinary text.
                if (used)
                {
                    i = close + 1;
                    continue;
                }
            }
        }
        UiStyledChar ch;
        ch.codepoint = Decode(text, i);
        ch.color = colours.back();
        ch.tinted = untinted == 0;
        out.push_back(ch);
    }
    return out;
}

std::string UiMarkup::Strip(std::string_view text)
{
    std::string out;
    for (const UiStyledChar& c : Parse(text, true))
        AppendUtf8(out, c.codepoint);
    return out;
}

UiTextLayout LayoutText(const std::vector<UiStyledChar>& text, UiFont& font, int pixelSize, float maxWidth,
                        UiTextAlign align, int maxLines, float lineSpacing)
{
    UiTextLayout out;
    const UiFontMetrics m = font.Metrics(pixelSize);
    const float lineHeight = m.lineHeight + lineSpacing;
    const float px = float(std::clamp(pixelSize, 1, 512));

    // Which font draws each character: the label's, else the first fallback that has it. Each
    // stretch of characters in one font is then shaped as a whole, so pairs kern and ligatures form;
    // a character's advance is that of the glyphs whose cluster starts at it (0 inside a ligature).
    struct Glyph
    {
        // Points to what GlyphById returned, so that reference must stay valid while later glyphs
        // are fetched.
        const UiGlyph* raster;
        float advance, dx, dy; ///< pixels
    };
    struct Item
    {
        UiFont* font;    ///< nullptr: a line break
        uint32_t g0, g1; ///< its glyphs [g0, g1)
        float advance;
    };
    std::vector<Item> items(text.size());
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const uint32_t cp = text[i].codepoint;
        Item& it = items[i];
        it = {nullptr, 0, 0, 0};
        if (cp == '\n' || cp == '\r') continue;
        it.font = &font;
        // A tab is shaped as a space below, so it needs no fallback. A character that no font has
        // stays with the label's font.
        if (!font.HasCharacter(cp) && cp != '\t')
            for (auto& wf : font.fallbacks)
                if (auto fb = wf.lock(); fb && fb->HasCharacter(cp))
                {
                    // The layout keeps this plain pointer, so the fallback's owner must outlive
                    // the layout's use.
                    it.font = fb.get();
                    break;
                }
    }
    std::vector<uint32_t> run;
    for (size_t b = 0; b < items.size();)
    {
        UiFont* f = items[b].font;
        size_t e = b + 1;
        while (e < items.size() && items[e].font == f)
            ++e;
        if (f)
        {
            run.clear();
            for (size_t k = b; k < e; ++k)
                run.push_back(text[k].codepoint == '\t' ? uint32_t(' ') : text[k].codepoint);
            const std::vector<UiShapedGlyph>& shaped = f->Shape(run.data(), run.size());
            // Clusters only grow left to right; a glyph belongs to the last character opened.
            size_t next = b;
            for (const UiShapedGlyph& sg : shaped)
            {
                size_t k = std::min(b + sg.cluster, e - 1);
                // Opens every item up to this cluster, leaving skipped ones with an empty range
                // and no advance. If one glyph draws "ffi" and the next has cluster 3, items 1 and
                // 2 stay empty and item 3 gets the second glyph.
                for (; next <= k; ++next)
                    items[next].g0 = items[next].g1 = uint32_t(glyphs.size());
                // When the cluster repeats, nothing new was opened and the glyph joins the last
                // open item.
                k = next - 1;
                glyphs.push_back(
                    {&f->GlyphById(sg.glyph, pixelSize), sg.advance * px, sg.offsetX * px, sg.offsetY * px});
                items[k].g1 = uint32_t(glyphs.size());
                items[k].advance += sg.advance * px;
            }
            // Characters swallowed by a ligature at the end of the run.
            for (; next < e; ++next)
                items[next].g0 = items[next].g1 = uint32_t(glyphs.size());
        }
        b = e;
    }
    // Counted before lines are cut, so text dropped by `maxLines` is included.
    for (const Glyph& g : glyphs)
        if (g.raster->missing) ++out.missing;

    // Greedy line breaking.
    struct Line
    {
        size_t begin, end; ///< items [begin, end)
        float width;
    };
    std::vector<Line> lines;
    size_t lineStart = 0;
    float pen = 0;
    size_t lastBreak = SIZE_MAX; // item index after which the line may break
    // Trailing spaces don't count towards a line's width, or they would shift centred and
    // right-aligned text.
    auto trimmedWidth = [&](size_t b, size_t e)
    {
        float w = 0;
        size_t last = e;
        while (last > b && text[last - 1].codepoint == ' ')
            --last;
        for (size_t k = b; k < last; ++k)
            w += items[k].advance;
        return w;
    };
    for (size_t k = 0; k < items.size(); ++k)
    {
        const uint32_t cp = text[k].codepoint;
        if (!items[k].font) // newline
        {
            lines.push_back({lineStart, k, trimmedWidth(lineStart, k)});
            lineStart = k + 1;
            pen = 0;
            lastBreak = SIZE_MAX;
            continue;
        }
        const float adv = items[k].advance;
        // Spaces may hang over the edge, and a line takes at least one character however narrow
        // the limit is.
        if (maxWidth > 0 && pen + adv > maxWidth && cp != ' ' && k > lineStart)
        {
            size_t breakAt = lastBreak != SIZE_MAX && lastBreak > lineStart ? lastBreak : k;
            // Takes the previous character down too, so the punctuation doesn't start the line.
            if (breakAt == k && NoLineStart(cp) && k - 1 > lineStart) breakAt = k - 1;
            lines.push_back({lineStart, breakAt, trimmedWidth(lineStart, breakAt)});
            lineStart = breakAt;
            // Stops at `k` at the latest, since that character is not a space.
            while (lineStart < items.size() && items[lineStart].font && text[lineStart].codepoint == ' ')
                ++lineStart;
            pen = 0;
            // Characters already passed but moved to the new line count towards its width.
            for (size_t j = lineStart; j < k; ++j)
                pen += items[j].advance;
            lastBreak = SIZE_MAX;
        }
        pen += adv;
        if (cp == ' ')
            lastBreak = k + 1;
        else if (IsCjk(cp) && k + 1 < items.size() && !NoLineStart(text[k + 1].codepoint))
            lastBreak = k + 1;
        else if (k + 1 < items.size() && IsCjk(text[k + 1].codepoint) && !NoLineStart(text[k + 1].codepoint))
            lastBreak = k + 1;
    }
    // Added even when empty, so empty text still has one line and its height.
    lines.push_back({lineStart, items.size(), trimmedWidth(lineStart, items.size())});
    if (maxLines > 0 && int(lines.size()) > maxLines)
    {
        lines.resize(size_t(maxLines));
        out.truncated = true;
    }

    out.lines = int(lines.size());
    for (const Line& l : lines)
        out.width = std::max(out.width, l.width);
    // Spacing goes only between lines: three lines of 20 with spacing 4 make 68.
    out.height =
        lines.empty() ? 0 : m.lineHeight * float(lines.size()) + lineSpacing * float(lines.size() - 1);
    out.glyphs.reserve(glyphs.size());
    float baseline = m.ascender;
    for (const Line& l : lines)
    {
        // Lines are aligned within the widest kept line, not within `maxWidth`.
        float x = 0;
        if (align == UiTextAlign::Center)
            x = std::floor((out.width - l.width) * 0.5f);
        else if (align == UiTextAlign::Right)
            x = out.width - l.width;
        for (size_t k = l.begin; k < l.end; ++k)
        {
            const Item& it = items[k];
            if (!it.font) continue;
            const UiStyledChar& sc = text[k];
            for (uint32_t gi = it.g0; gi < it.g1; ++gi)
            {
                const Glyph& sg = glyphs[gi];
                const UiGlyph& g = *sg.raster;
                // A glyph without a page places no quad but still moves the pen.
                if (g.page >= 0)
                {
                    // The pen moves in fractions of a pixel; each glyph's bitmap lands on whole pixels.
                    UiPlacedGlyph pg;
                    pg.x0 = std::round(x + sg.dx) + g.bearingX;
                    pg.x1 = pg.x0 + float(g.width);
                    // The shaper's offset points up while y grows downward here, hence the
                    // subtraction.
                    pg.y0 = std::round(baseline - sg.dy) - g.bearingY;
                    pg.y1 = pg.y0 + float(g.height);
                    pg.uv0 = g.uv0;
                    pg.uv1 = g.uv1;
                    pg.page = g.page;
                    // Stored with the page because one layout can mix glyphs of several fonts.
                    pg.font = it.font;
                    pg.color = sc.color;
                    pg.tinted = sc.tinted;
                    out.glyphs.push_back(pg);
                }
                x += sg.advance;
            }
        }
        baseline += lineHeight;
    }
    return out;
}
