#pragma once
// Fonts of the UI: a FreeType face rasterised on demand into glyph atlas pages (coverage in alpha,
// drawn with UiBatch::alphaIsCoverage), and the library of the system fonts found at start-up.
//
// A UiFont is an identity: labels, the font localizer and the library hold the same shared object,
// and its face is opened on the first glyph asked of it (so a language's font is loaded once, when
// the first text of that language is laid out, and never per label).
#include "engine/math/Math.h"
#include "engine/ui/UiFontQuery.h"
#include "engine/ui/UiShaper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Texture2D;

/// One rasterised glyph at one pixel size. Offsets and sizes are pixels; uv is in its page.
struct UiGlyph
{
    float advance = 0;
    float bearingX = 0; ///< left edge from the pen position
    float bearingY = 0; ///< top edge above the baseline
    int width = 0, height = 0;
    Vec2 uv0{0}, uv1{0};  ///< bottom-left and top-right
    int page = -1;        ///< -1: nothing to draw (space)
    bool missing = false; ///< the face has no glyph for the character
};

struct UiFontMetrics
{
    float ascender = 0;  ///< pixels above the baseline
    float descender = 0; ///< pixels below (positive)
    float lineHeight = 0;
};

class UiFont
{
public:
    /// A font read from `path` (face `faceIndex` of a collection). Nothing is read until used.
    /// `language` (BCP 47, e.g. "ja") picks the language's own forms where the face has several.
    UiFont(std::string name, std::string path, int faceIndex = 0, std::string language = {});
    ~UiFont();
    UiFont(const UiFont&) = delete;
    UiFont& operator=(const UiFont&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& Path() const { return m_path; }
    int FaceIndex() const { return m_faceIndex; }
    const std::string& Language() const { return m_language; }

    /// Opens the face if not done yet; false (logged once) when the file cannot be read.
    bool EnsureLoaded();
    bool IsLoaded() const { return m_face != nullptr; }
    /// Number of times a face file was opened by any font (a figure for tests and benchmarks).
    static int FaceLoadCount();

    bool HasCharacter(uint32_t codepoint);
    /// The face's glyph index for a character, 0 when it has none.
    uint32_t GlyphIndex(uint32_t codepoint);
    /// The glyph for a character at a pixel size (rasterised and cached on first use).
    const UiGlyph& Glyph(uint32_t codepoint, int pixelSize);
    /// The glyph with index `glyph` in the face (as shaping answers it) at a pixel size.
    const UiGlyph& GlyphById(uint32_t glyph, int pixelSize);
    /// The shaped glyphs of `count` characters (in em; see UiShaper), kept for the next time the
    /// same run is laid out. The reference holds until the next call.
    const std::vector<UiShapedGlyph>& Shape(const uint32_t* text, size_t count);
    UiFontMetrics Metrics(int pixelSize);

    /// Atlas pages of this font; a page's pixels change when new glyphs are added.
    const std::vector<std::shared_ptr<Texture2D>>& Pages() const { return m_pages; }
    /// Marks pages whose pixels changed for upload (called once per built frame).
    void ApplyPages();

    /// Fonts asked in order when this font lacks a character.
    std::vector<std::weak_ptr<UiFont>> fallbacks;

private:
    struct Shelf
    {
        int y = 0, height = 0, x = 0;
    };
    bool Place(int w, int h, int& page, int& x, int& y);
    const std::vector<UiShapedGlyph>& ShapeWord(const uint32_t* text, size_t count);
    void SetSize(int pixelSize);

    std::string m_name, m_path;
    int m_faceIndex = 0;
    std::string m_language;
    void* m_face = nullptr; // FT_Face
    std::unique_ptr<UiShaper> m_shaper;
    std::unordered_map<std::u32string, std::vector<UiShapedGlyph>> m_shaped;
    std::u32string m_key;
    std::vector<UiShapedGlyph> m_line; // the words of one Shape call put together
    std::unordered_map<uint32_t, uint32_t> m_charIndex;
    std::vector<UiShapedGlyph> m_unshaped; // answer while the face cannot be read
    bool m_failed = false;
    int m_currentSize = 0;
    std::unordered_map<uint64_t, UiGlyph> m_glyphs;
    std::unordered_map<int, UiFontMetrics> m_metrics;
    std::vector<std::shared_ptr<Texture2D>> m_pages;
    std::vector<std::vector<Shelf>> m_shelves;
    std::vector<bool> m_pageDirty;
    static constexpr int kPageSize = 1024;
};

/// The fonts of the game, found among the system's fonts once (on first use): by family and language
/// through fontconfig, and by the file names below only for a slot fontconfig finds nothing for. The
/// font chosen for each slot is logged with the languages it draws. Every slot answers a font: a
/// missing one logs a warning naming the package to install and answers the Latin font.
class UiFontLibrary
{
public:
    enum class Slot
    {
        Latin, ///< Latin and Cyrillic (Noto Sans, else DejaVu Sans)
        LatinBold,
        Japanese, ///< Noto Sans CJK JP
        Korean,   ///< Noto Sans CJK KR
        Chinese,  ///< Noto Sans CJK SC
        Count
    };
    static std::shared_ptr<UiFont> Get(Slot slot);
    /// The font labels use when they name none.
    static std::shared_ptr<UiFont> Default() { return Get(Slot::Latin); }
    /// Whether the slot found its own font (false: it answers the Latin font).
    static bool Found(Slot slot);
    static const char* SlotName(Slot slot);

    /// Folders searched for font files: $JW_FONT_DIR, the user's and the system's font folders.
    static std::vector<std::string> SearchFolders();
    /// Full path of a font file found in the search folders, or "".
    static std::string FindFile(const std::string& fileName);
    /// Replaces the search folders (tests; empty: the default ones) and forgets the fonts found.
    static void SetSearchFolders(std::vector<std::string> folders);
    /// Forgets the fonts found (tests); the next Get searches again.
    static void Reset();

    /// What finds fonts by family and language: UiFontQuery::Find unless replaced (tests; an empty
    /// function brings it back). Replacing it forgets the fonts found.
    using SystemLookup = std::function<std::vector<std::optional<UiFontFace>>(
        const std::vector<UiFontRequest>& requests, const std::vector<std::string>& folders,
        bool systemFonts)>;
    static void SetSystemLookup(SystemLookup lookup);
};
