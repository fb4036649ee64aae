#pragma once
// Shaping of the UI's text: which glyphs of a face draw a run of characters and where, with the
// face's kerning, ligatures and the forms its scripts need (HarfBuzz underneath).
//
// Results are in em (multiply by the pixel size): the layout shapes a run once and uses it at every
// size it tries, e.g. while shrinking a title to fit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// One glyph of a shaped run. `cluster` is the index of the first character it draws; the
/// characters after it up to the next glyph's cluster are drawn by it too (a ligature).
struct UiShapedGlyph
{
    uint32_t glyph = 0; ///< glyph index in the face, 0: the face has none for the character
    uint32_t cluster = 0;
    float advance = 0; ///< em
    float offsetX = 0; ///< em, right of the pen
    float offsetY = 0; ///< em, above the baseline
};

class UiShaper
{
public:
    /// Reads face `faceIndex` of the font file at `path` (a variable font's named instance in bits 16
    /// and up, as fontconfig answers it); `language` is a BCP 47 tag ("ja", "ru"), or "" for the
    /// text's own script alone.
    UiShaper(const std::string& path, int faceIndex, const std::string& language);
    ~UiShaper();
    UiShaper(const UiShaper&) = delete;
    UiShaper& operator=(const UiShaper&) = delete;

    /// False when the file could not be read as a font; Shape then answers glyph 0 for everything.
    bool Valid() const { return m_font != nullptr; }

    /// Shapes `count` characters written left to right, each stretch of one script on its own, and
    /// appends the glyphs to `out` in visual order (clusters count from 0 at text[0]).
    void Shape(const uint32_t* text, size_t count, std::vector<UiShapedGlyph>& out);

private:
    void* m_font = nullptr;   // hb_font_t
    void* m_buffer = nullptr; // hb_buffer_t, reused between runs
    const void* m_language = nullptr;
    float m_invUpem = 1;
};
