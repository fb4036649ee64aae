#pragma once
// Text of the UI: the inline markup of labels and the line layout of a text in one font.
//
// Markup (on by default on labels):
//   [RRGGBB] or [RRGGBBAA]  colour the following text (multiplied with the label's tint)
//   [-]                     back to the colour before the last one
//   [c] … [/c]              inside, the inline colour is drawn as it is, whatever the label's tint
//                           ("[c][003FFF]word[-][/c]" is always that blue)
// Anything else in brackets is shown as written.
#include "engine/math/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UiFont;

struct UiStyledChar
{
    uint32_t codepoint = 0;
    Rgba color = Rgba::White();
    bool tinted = true; ///< false inside [c] … [/c]
};

namespace UiMarkup
{
/// Decodes UTF-8 (invalid bytes become U+FFFD) and, when `markup`, applies the codes above.
std::vector<UiStyledChar> Parse(std::string_view text, bool markup = true);
/// The text without its markup codes.
std::string Strip(std::string_view text);
/// Appends a codepoint as UTF-8.
void AppendUtf8(std::string& out, uint32_t codepoint);
} // namespace UiMarkup

enum class UiTextAlign : uint8_t
{
    Left,
    Center,
    Right
};

/// One glyph placed by the layout, in pixels from the text block's top-left corner (y down).
struct UiPlacedGlyph
{
    float x0, y0, x1, y1; ///< y0 top, y1 bottom (y down)
    Vec2 uv0, uv1;
    int page;
    UiFont* font;
    Rgba color;
    bool tinted;
};

struct UiTextLayout
{
    std::vector<UiPlacedGlyph> glyphs;
    float width = 0;  ///< widest line, pixels
    float height = 0; ///< all lines, pixels
    int lines = 0;
    bool truncated = false; ///< lines beyond maxLines were dropped
    int missing = 0;        ///< glyphs no font had (drawn as the font's empty box)
};

/// Lays `text` out at `pixelSize` in `font` (falling back to the font's fallbacks per character),
/// wrapping at `maxWidth` pixels when it is above 0 (at spaces, and between CJK characters), at most
/// `maxLines` lines when above 0. `lineSpacing` is extra pixels between lines.
UiTextLayout LayoutText(const std::vector<UiStyledChar>& text, UiFont& font, int pixelSize, float maxWidth,
                        UiTextAlign align, int maxLines = 0, float lineSpacing = 0);
