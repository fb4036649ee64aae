/*
 * Turns text into shaped glyphs and atlas images, and picks which system font serves each script.
 * Shape gives glyph indices and advances in em, GlyphById turns an index and a pixel size into a
 * rectangle on an atlas page, and ApplyPages then hands over the pages that changed. Faces open
 * lazily through EnsureLoaded, and a face that cannot be read gives estimated sizes instead of
 * errors. The library half fills one shared state on first use, by fontconfig and then by file
 * name, until Reset empties it. Nothing here locks, so calls must not overlap across threads.
 */
#include "engine/ui/UiFont.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiFontQuery.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace
{
FT_Library g_ft = nullptr;
int g_faceLoads = 0;

// A failed start leaves the handle null, so the next call tries again and callers must check the
// result.
FT_Library Library()
{
    if (!g_ft && FT_Init_FreeType(&g_ft) != 0)
    {
        Log::Error("[UI] FreeType could not start; texts will not be drawn");
        g_ft = nullptr;
    }
    return g_ft;
}

// Puts the size in the high 32 bits and the glyph index in the low ones, so no two pairs collide:
// index 5 at 16 px gives 0x0000001000000005.
uint64_t GlyphKey(uint32_t cp, int size)
{
    return (uint64_t(uint32_t(size)) << 32) | cp;
}
} // namespace

UiFont::UiFont(std::string name, std::string path, int faceIndex, std::string language)
    : m_name(std::move(name)), m_path(std::move(path)), m_faceIndex(faceIndex),
      m_language(std::move(language))
{
}

UiFont::~UiFont()
{
    // FreeType needs its library alive when a face is closed. Nothing in this file shuts the
    // library down, so fonts held by static state can still close theirs at exit.
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
}

int UiFont::FaceLoadCount()
{
    return g_faceLoads;
}

bool UiFont::EnsureLoaded()
{
    if (m_face) return true;
    // Failure is remembered for the life of the object, so a bad file costs one attempt and one
    // log line, not one per glyph.
    if (m_failed) return false;
    FT_Library lib = Library();
    FT_Face face = nullptr;
    if (!lib || m_path.empty() || FT_New_Face(lib, m_path.c_str(), m_faceIndex, &face) != 0)
    {
        m_failed = true;
        Log::Error(Cat("[UI] Cannot open the font ", m_name, " (", m_path.empty() ? "no file" : m_path,
                       "); its texts fall back to other fonts"));
        return false;
    }
    // Lets GlyphIndex and ShapeWord pass Unicode codepoints straight to FT_Get_Char_Index.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    m_face = face;
    ++g_faceLoads;
    // Made in the same step as the face, so an open face implies a shaper object; ShapeWord
    // dereferences it without a null check.
    m_shaper = std::make_unique<UiShaper>(m_path, m_faceIndex, m_language);
    if (!m_shaper->Valid())
        Log::Warning(Cat("[UI] The font ", m_name, " (", m_path,
                         ") cannot be shaped; its texts are drawn without kerning or ligatures"));
    return true;
}

// The result refers to a cache entry, m_line or m_unshaped, depending on the text and the face. A
// later call may overwrite or clear each of these, so copy what must outlive it.
const std::vector<UiShapedGlyph>& UiFont::Shape(const uint32_t* text, size_t count)
{
    // Word by word (each with the spaces after it): words repeat across labels and frames far more
    // than whole texts do, and neither kerning nor ligatures reach across a space.
    auto wordEnd = [&](size_t b)
    {
        // From 0 in "ab  cd" this ends at 4, after both spaces. Leading spaces form a word of
        // their own, and any start below count moves forward by at least one, so the loop in Shape
        // ends.
        size_t e = b;
        while (e < count && text[e] != ' ')
            ++e;
        while (e < count && text[e] == ' ')
            ++e;
        return e;
    };
    // Empty text and single words skip the joining and return the result of ShapeWord without a
    // copy.
    if (wordEnd(0) >= count) return ShapeWord(text, count);
    m_line.clear();
    for (size_t b = 0; b < count;)
    {
        const size_t e = wordEnd(b);
        // Each glyph is copied because the stored word must keep positions relative to its own
        // start. The reference is used up before the next ShapeWord call, which may clear the
        // store.
        for (UiShapedGlyph g : ShapeWord(text + b, e - b))
        {
            // In "ab cd" the second word starts at 3, so its cluster 1 becomes 4, the index of 'd'
            // in the whole text.
            g.cluster += uint32_t(b);
            m_line.push_back(g);
        }
        b = e;
    }
    return m_line;
}

// Looks the word up before touching the face, and stores only results made with an open face.
// Clusters count from the start of the word; Shape shifts them.
const std::vector<UiShapedGlyph>& UiFont::ShapeWord(const uint32_t* text, size_t count)
{
    m_key.assign(reinterpret_cast<const char32_t*>(text), count); // no allocation once it has grown
    if (auto it = m_shaped.find(m_key); it != m_shaped.end()) return it->second;
    if (!EnsureLoaded())
    {
        // Each character becomes glyph 0 with half an em of advance, so three characters take 1.5
        // em and layout still has widths to work with.
        m_unshaped.clear();
        for (size_t i = 0; i < count; ++i)
            m_unshaped.push_back({0, uint32_t(i), 0.5f, 0, 0});
        return m_unshaped;
    }
    std::vector<UiShapedGlyph> glyphs;
    if (m_shaper->Valid())
        m_shaper->Shape(text, count, glyphs);
    else
    {
        // Unshaped: one glyph per character at the face's own advance.
        FT_Face face = static_cast<FT_Face>(m_face);
        for (size_t i = 0; i < count; ++i)
        {
            const FT_UInt index = FT_Get_Char_Index(face, text[i]);
            FT_Fixed adv = 0;
            // FT_LOAD_NO_SCALE answers in font units whatever size is set, so the division gives
            // em: 500 units in a face of 1000 per em is 0.5.
            FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &adv);
            glyphs.push_back({index, uint32_t(i), float(adv) / float(face->units_per_EM), 0, 0});
        }
    }
    // The words of a screen repeat; a few screens' worth is kept, then the store starts again.
    if (m_shaped.size() >= 4096) m_shaped.clear();
    // The store is cleared before this insertion, not after, so the returned entry is still there.
    // Later insertions do not move it, as unordered_map keeps references valid when it rehashes.
    // The key is copied so m_key keeps its buffer.
    return m_shaped.emplace(m_key, std::move(glyphs)).first->second;
}

// The face holds one active size, shared by Metrics and GlyphById, so both call this before
// reading from it. The face must be open. Callers clamp to at least 1, so the initial
// m_currentSize of 0 never matches and the first call sets a size.
void UiFont::SetSize(int pixelSize)
{
    if (m_currentSize == pixelSize) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(m_face), 0, FT_UInt(pixelSize));
    m_currentSize = pixelSize;
}

// Zero stands both for a character the face lacks and for a face that cannot be read. The first
// kind is cached too, so asking again for an absent character stays cheap.
uint32_t UiFont::GlyphIndex(uint32_t codepoint)
{
    if (!EnsureLoaded()) return 0;
    // Asked for every character of every layout: the face's own lookup is a search, this a hash.
    if (auto it = m_charIndex.find(codepoint); it != m_charIndex.end()) return it->second;
    const uint32_t index = FT_Get_Char_Index(static_cast<FT_Face>(m_face), codepoint);
    m_charIndex.emplace(codepoint, index);
    return index;
}

bool UiFont::HasCharacter(uint32_t codepoint)
{
    return GlyphIndex(codepoint) != 0;
}

UiFontMetrics UiFont::Metrics(int pixelSize)
{
    // Clamped before the lookup, so sizes 0 and -3 share the entry of size 1.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = m_metrics.find(pixelSize); it != m_metrics.end()) return it->second;
    UiFontMetrics m;
    if (EnsureLoaded())
    {
        SetSize(pixelSize);
        const FT_Size_Metrics& sm = static_cast<FT_Face>(m_face)->size->metrics;
        // FreeType gives these in 1/64 pixel: 1216 becomes 19. Its descender is negative below the
        // baseline, so the sign is turned and -320 becomes 5.
        m.ascender = float(sm.ascender) / 64.0f;
        m.descender = float(-sm.descender) / 64.0f;
        m.lineHeight = float(sm.height) / 64.0f;
    }
    else
    {
        // Estimates for an unreadable face: at 20 px they are 16, 4 and 24. Caching them is fine
        // because a failed load is not tried again.
        m.ascender = float(pixelSize) * 0.8f;
        m.descender = float(pixelSize) * 0.2f;
        m.lineHeight = float(pixelSize) * 1.2f;
    }
    m_metrics[pixelSize] = m;
    return m;
}

// Packs rectangles in rows called shelves. Pages are tried in order; in each, the first shelf with
// enough height and width left wins, then a new shelf below the last, then the next page. The
// outputs are set only on success, with y counted from the top of the page.
bool UiFont::Place(int w, int h, int& page, int& x, int& y)
{
    const int pad = 1;
    // One empty pixel to the right and below keeps bilinear filtering from picking up the
    // neighbouring glyph.
    w += pad;
    h += pad;
    // With the padding, 1023 pixels is the largest side that fits. This test also guarantees that
    // a new, empty page can take the glyph.
    if (w > kPageSize || h > kPageSize) return false;
    for (size_t p = 0; p <= m_pages.size(); ++p)
    {
        // One step past the last page adds a page. m_pages, m_shelves and m_pageDirty are indexed
        // alike and must grow together.
        if (p == m_pages.size())
        {
            auto tex = std::make_shared<Texture2D>(kPageSize, kPageSize, false, true);
            tex->name = Cat(m_name, " glyphs ", p);
            tex->filter = TextureFilter::Bilinear;
            tex->wrap = TextureWrap::Clamp;
            // White everywhere: colour comes from the vertices, coverage from alpha.
            auto& d = tex->MutableData();
            for (size_t i = 0; i < d.size(); i += 4)
                d[i] = d[i + 1] = d[i + 2] = 255;
            m_pages.push_back(tex);
            m_shelves.emplace_back();
            m_pageDirty.push_back(true);
            if (m_pages.size() == 9)
                Log::Warning(
                    Cat("[UI] The font ", m_name, " uses more than 8 glyph pages; many sizes in use?"));
        }
        auto& shelves = m_shelves[p];
        // A padded glyph 9 wide and 13 high fits a shelf of height 14 filled up to 1010, and moves
        // its x to 1019. A shelf keeps the height of its first glyph, so lower ones leave the rest
        // unused.
        for (Shelf& s : shelves)
            if (h <= s.height && s.x + w <= kPageSize)
            {
                page = int(p);
                x = s.x;
                y = s.y;
                s.x += w;
                return true;
            }
        int top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
        if (top + h <= kPageSize)
        {
            // The new shelf's x starts at w because this glyph takes its beginning.
            shelves.push_back({top, h, w});
            page = int(p);
            x = 0;
            y = top;
            return true;
        }
    }
    return false;
}

// Goes through the glyph index, so characters that share a glyph also share one atlas image per
// size.
const UiGlyph& UiFont::Glyph(uint32_t codepoint, int pixelSize)
{
    return GlyphById(GlyphIndex(codepoint), pixelSize);
}

// Results are cached whether or not they can be drawn, so a failing glyph is tried once per size.
// Entries are not removed while the font lives, and unordered_map does not move them, so the
// returned reference lasts as long as the font.
const UiGlyph& UiFont::GlyphById(uint32_t index, int pixelSize)
{
    pixelSize = std::clamp(pixelSize, 1, 512);
    const uint64_t key = GlyphKey(index, pixelSize);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;
    UiGlyph g;
    if (!EnsureLoaded())
    {
        g.missing = true;
        g.advance = float(pixelSize) * 0.5f;
        return m_glyphs[key] = g;
    }
    FT_Face face = static_cast<FT_Face>(m_face);
    // Must come before FT_Load_Glyph, which renders at the face's active size.
    SetSize(pixelSize);
    // Index 0 is the face's own missing-glyph shape. It is still rendered below, and the flag lets
    // the caller tell it from a real glyph.
    g.missing = index == 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
    {
        g.missing = true;
        g.advance = float(pixelSize) * 0.5f;
        return m_glyphs[key] = g;
    }
    // The slot belongs to the face and the next load overwrites it, so metrics and pixels are
    // copied out before returning.
    FT_GlyphSlot slot = face->glyph;
    g.advance = float(slot->advance.x) / 64.0f;
    g.bearingX = float(slot->bitmap_left);
    g.bearingY = float(slot->bitmap_top);
    const FT_Bitmap& bm = slot->bitmap;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    int page = -1, px = 0, py = 0;
    // A space has an empty bitmap and a glyph over the page size gets no place; both keep page -1
    // and still advance the pen.
    if (g.width > 0 && g.height > 0 && Place(g.width, g.height, page, px, py))
    {
        Texture2D& tex = *m_pages[size_t(page)];
        auto& data = tex.MutableData();
        // Bitmap rows run top-down; texture rows bottom-up: bitmap row 0 is the glyph's top.
        for (int row = 0; row < g.height; ++row)
        {
            // Rows are pitch bytes apart, which can be more than the visible width.
            const unsigned char* src = bm.buffer + row * bm.pitch;
            // With py 10, bitmap row 0 lands in texture row 1013 and row 1 in 1012.
            int ty = kPageSize - 1 - (py + row);
            uint8_t* dst = &data[(size_t(ty) * kPageSize + size_t(px)) * 4];
            for (int col = 0; col < g.width; ++col)
                dst[col * 4 + 3] = src[col];
        }
        m_pageDirty[size_t(page)] = true;
        g.page = page;
        const float inv = 1.0f / float(kPageSize);
        // The v axis is flipped like the rows: a 16 px high glyph at py 0 spans v from 1008/1024
        // to 1, so uv0 is its bottom-left corner.
        g.uv0 = {float(px) * inv, float(kPageSize - (py + g.height)) * inv};
        g.uv1 = {float(px + g.width) * inv, float(kPageSize - py) * inv};
    }
    return m_glyphs[key] = g;
}

// Call after the frame's glyphs have been requested. However many glyphs a page gained since the
// last call, it is applied once.
void UiFont::ApplyPages()
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pageDirty[i])
        {
            m_pages[i]->Apply();
            m_pageDirty[i] = false;
        }
}

// ---- library ----

namespace
{
struct FontFile
{
    const char* file;
    const char* family; ///< face to pick in a collection, nullptr: face 0
};
struct SlotSpec
{
    const char* name;
    std::vector<FontFile> candidates; ///< file names looked for when fontconfig finds nothing
    const char* package;
    UiFontRequest request; ///< families and the languages they must cover, for fontconfig
    const char* language;  ///< BCP 47 tag for shaping, "" for the text's own script
    const char* languages; ///< the game's languages the slot draws, for the log
};

// The entries must stand in the order of the Slot enum, since Search and SlotName index them by
// slot. The three CJK slots name the same collection file and differ in the family picked from it.
const std::array<SlotSpec, size_t(UiFontLibrary::Slot::Count)>& Specs()
{
    // The Latin slot draws every language of the game that is not Japanese, Korean or Chinese.
    static const std::vector<std::string> latinLanguages = {"en", "de", "fr", "es", "it", "pt", "pl", "ru"};
    static const char* const latinNames =
        "English, German, French, Spanish, Italian, Portuguese, Polish, Russian";
    static const std::array<SlotSpec, size_t(UiFontLibrary::Slot::Count)> specs = {{
        {"Latin",
         {{"NotoSans-Regular.ttf", nullptr}, {"DejaVuSans.ttf", nullptr}},
         "fonts-noto-core",
         {{"Noto Sans", "DejaVu Sans"}, latinLanguages, false},
         "",
         latinNames},
        {"LatinBold",
         {{"NotoSans-Bold.ttf", nullptr}, {"DejaVuSans-Bold.ttf", nullptr}},
         "fonts-noto-core",
         {{"Noto Sans", "DejaVu Sans"}, latinLanguages, true},
         "",
         latinNames},
        {"Japanese",
         {{"NotoSansCJK-Regular.ttc", "Noto Sans CJK JP"}, {"NotoSansCJKjp-Regular.otf", nullptr}},
         "fonts-noto-cjk",
         {{"Noto Sans CJK JP"}, {"ja"}, false},
         "ja",
         "Japanese"},
        {"Korean",
         {{"NotoSansCJK-Regular.ttc", "Noto Sans CJK KR"}, {"NotoSansCJKkr-Regular.otf", nullptr}},
         "fonts-noto-cjk",
         {{"Noto Sans CJK KR"}, {"ko"}, false},
         "ko",
         "Korean"},
        {"Chinese",
         {{"NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"}, {"NotoSansCJKsc-Regular.otf", nullptr}},
         "fonts-noto-cjk",
         {{"Noto Sans CJK SC"}, {"zh-cn"}, false},
         "zh-Hans",
         "Chinese"},
    }};
    return specs;
}

struct LibraryState
{
    // Kept apart from scanned: FindFile needs only the folder scan, and Search skips the scan when
    // fontconfig fills every slot.
    bool searched = false;
    std::array<std::shared_ptr<UiFont>, size_t(UiFontLibrary::Slot::Count)> fonts;
    // False for a slot that borrows the Latin font, whose pointer in fonts is set all the same.
    std::array<bool, size_t(UiFontLibrary::Slot::Count)> found{};
    std::map<std::string, std::string> files; // file name -> first full path
    bool scanned = false;
};
LibraryState& State()
{
    static LibraryState s;
    return s;
}

// Maps file names to paths once per state. Errors go to ec instead of being thrown, so a folder
// that cannot be read ends its own walk and the next one follows.
void ScanFolders()
{
    LibraryState& s = State();
    if (s.scanned) return;
    s.scanned = true;
    for (const std::string& folder : UiFontLibrary::SearchFolders())
    {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec))
        {
            if (!it->is_regular_file(ec)) continue;
            std::string name = it->path().filename().string();
            s.files.emplace(name, it->path().string()); // the first folder wins
        }
    }
}

/// Face index of `family` in a font collection, or -1.
int FindFace(const std::string& path, const char* family)
{
    if (!family) return 0;
    FT_Library lib = Library();
    if (!lib) return -1;
    FT_Face face = nullptr;
    // A face index of -1 asks FreeType only how many faces the file holds.
    if (FT_New_Face(lib, path.c_str(), -1, &face) != 0) return -1;
    long count = face->num_faces;
    FT_Done_Face(face);
    for (long i = 0; i < count; ++i)
    {
        if (FT_New_Face(lib, path.c_str(), i, &face) != 0) continue;
        bool match = face->family_name && std::string(face->family_name) == family;
        FT_Done_Face(face);
        if (match) return int(i);
    }
    return -1;
}

// This and the folder override live outside LibraryState, so Reset keeps them.
UiFontLibrary::SystemLookup g_lookup;
std::vector<std::string> g_searchOverride;

// Fills every slot once: fontconfig, then file names, then the Latin font for what is still empty.
// Finally each font gets the others as fallbacks. Those links are weak because the fonts refer to
// each other, and strong ones would keep them alive in a cycle.
void Search()
{
    LibraryState& s = State();
    if (s.searched) return;
    s.searched = true;
    const auto& specs = Specs();
    std::vector<UiFontRequest> requests;
    requests.reserve(specs.size());
    for (const SlotSpec& spec : specs)
        requests.push_back(spec.request);
    // Fontconfig first: it knows the fonts by family and language, whatever their files are called.
    // With the search folders replaced (tests), it looks at those folders alone.
    std::vector<std::string> folders = g_searchOverride;
    // Decided before JW_FONT_DIR is added; afterwards that folder would look like an override and
    // shut out the system fonts.
    const bool systemFonts = folders.empty();
    if (const char* d = std::getenv("JW_FONT_DIR"); systemFonts && d && *d) folders.emplace_back(d);
    const std::vector<std::optional<UiFontFace>> faces =
        g_lookup ? g_lookup(requests, folders, systemFonts)
                 : UiFontQuery::Find(requests, folders, systemFonts);
    for (size_t i = 0; i < specs.size(); ++i)
    {
        // A replaced lookup may answer fewer entries than there are slots.
        if (i >= faces.size() || !faces[i]) continue;
        s.fonts[i] =
            std::make_shared<UiFont>(specs[i].name, faces[i]->path, faces[i]->index, specs[i].language);
        s.found[i] = true;
        Log::Info(Cat("[UI] Font for ", specs[i].languages, specs[i].request.bold ? " (bold)" : "", ": ",
                      faces[i]->family, " (", faces[i]->path, " #", faces[i]->index,
                      "), found by fontconfig"));
    }
    // Only what fontconfig did not find is looked for by file name.
    for (size_t i = 0; i < specs.size(); ++i)
    {
        if (s.fonts[i]) continue;
        ScanFolders();
        for (const FontFile& f : specs[i].candidates)
        {
            auto it = s.files.find(f.file);
            if (it == s.files.end()) continue;
            int face = FindFace(it->second, f.family);
            // The file could not be opened or lacks the wanted family, so the next candidate is
            // tried.
            if (face < 0) continue;
            s.fonts[i] = std::make_shared<UiFont>(specs[i].name, it->second, face, specs[i].language);
            s.found[i] = true;
            Log::Info(Cat("[UI] Font for ", specs[i].languages, specs[i].request.bold ? " (bold)" : "", ": ",
                          f.file, " (", it->second, " #", face,
                          "), found by file name; fontconfig found none"));
            break;
        }
    }
    const size_t latin = size_t(UiFontLibrary::Slot::Latin);
    if (!s.fonts[latin])
    {
        Log::Error("[UI] No Latin font found (NotoSans-Regular.ttf or DejaVuSans.ttf); install the packages "
                   "fonts-noto-core and fonts-dejavu-core, or point JW_FONT_DIR at a folder with them. "
                   "Texts will not be drawn.");
        // An object without a file, so the steps below and Get have a Latin font to hand out.
        // found stays false.
        s.fonts[latin] = std::make_shared<UiFont>("Latin", "", 0);
    }
    for (size_t i = 0; i < specs.size(); ++i)
        if (!s.fonts[i])
        {
            Log::Warning(Cat("[UI] No ", specs[i].name, " font found (looked for ",
                             specs[i].candidates[0].file, " in the font folders); install the package ",
                             specs[i].package, ". Its texts use the Latin font."));
            s.fonts[i] = s.fonts[latin];
        }
    // Characters a font lacks are looked up in the others, Latin first, so nothing is lost.
    for (size_t i = 0; i < specs.size(); ++i)
        for (size_t j : {latin, size_t(UiFontLibrary::Slot::Japanese), size_t(UiFontLibrary::Slot::Korean),
                         size_t(UiFontLibrary::Slot::Chinese)})
            if (s.fonts[j] != s.fonts[i]) s.fonts[i]->fallbacks.push_back(s.fonts[j]);
}
} // namespace

void UiFontLibrary::SetSearchFolders(std::vector<std::string> folders)
{
    g_searchOverride = std::move(folders);
    Reset();
}

// The order is the precedence, because ScanFolders keeps the first path seen for a name. A
// variable that is set but empty counts as unset.
std::vector<std::string> UiFontLibrary::SearchFolders()
{
    if (!g_searchOverride.empty()) return g_searchOverride;
    std::vector<std::string> out;
    if (const char* d = std::getenv("JW_FONT_DIR"); d && *d) out.emplace_back(d);
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        out.push_back((fs::path(x) / "fonts").string());
    if (const char* h = std::getenv("HOME"); h && *h)
    {
        out.push_back((fs::path(h) / ".local/share/fonts").string());
        out.push_back((fs::path(h) / ".fonts").string());
    }
    out.emplace_back("/usr/local/share/fonts");
    out.emplace_back("/usr/share/fonts");
    return out;
}

std::string UiFontLibrary::FindFile(const std::string& fileName)
{
    ScanFolders();
    auto it = State().files.find(fileName);
    return it == State().files.end() ? std::string() : it->second;
}

// Not null for any slot, as Search leaves none empty; a value out of range answers the Latin font.
std::shared_ptr<UiFont> UiFontLibrary::Get(Slot slot)
{
    Search();
    size_t i = size_t(slot);
    if (i >= size_t(Slot::Count)) i = size_t(Slot::Latin);
    return State().fonts[i];
}

bool UiFontLibrary::Found(Slot slot)
{
    Search();
    size_t i = size_t(slot);
    return i < size_t(Slot::Count) && State().found[i];
}

const char* UiFontLibrary::SlotName(Slot slot)
{
    size_t i = size_t(slot);
    return i < size_t(Slot::Count) ? Specs()[i].name : "?";
}

void UiFontLibrary::SetSystemLookup(SystemLookup lookup)
{
    g_lookup = std::move(lookup);
    Reset();
}

// Fonts that callers still hold live on, but the next Get returns new objects, so pointers from
// before and after do not compare equal.
void UiFontLibrary::Reset()
{
    State() = LibraryState();
}
