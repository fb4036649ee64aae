#include "engine/ui/UiFont.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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

FT_Library Library()
{
    if (!g_ft && FT_Init_FreeType(&g_ft) != 0)
    {
        Log::Error("[UI] FreeType could not start; texts will not be drawn");
        g_ft = nullptr;
    }
    return g_ft;
}

uint64_t GlyphKey(uint32_t cp, int size)
{
    return (uint64_t(uint32_t(size)) << 32) | cp;
}
} // namespace

UiFont::UiFont(std::string name, std::string path, int faceIndex)
    : m_name(std::move(name)), m_path(std::move(path)), m_faceIndex(faceIndex)
{
}

UiFont::~UiFont()
{
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
}

int UiFont::FaceLoadCount()
{
    return g_faceLoads;
}

bool UiFont::EnsureLoaded()
{
    if (m_face) return true;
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
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    m_face = face;
    ++g_faceLoads;
    return true;
}

void UiFont::SetSize(int pixelSize)
{
    if (m_currentSize == pixelSize) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(m_face), 0, FT_UInt(pixelSize));
    m_currentSize = pixelSize;
}

bool UiFont::HasCharacter(uint32_t codepoint)
{
    if (!EnsureLoaded()) return false;
    return FT_Get_Char_Index(static_cast<FT_Face>(m_face), codepoint) != 0;
}

UiFontMetrics UiFont::Metrics(int pixelSize)
{
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = m_metrics.find(pixelSize); it != m_metrics.end()) return it->second;
    UiFontMetrics m;
    if (EnsureLoaded())
    {
        SetSize(pixelSize);
        const FT_Size_Metrics& sm = static_cast<FT_Face>(m_face)->size->metrics;
        m.ascender = float(sm.ascender) / 64.0f;
        m.descender = float(-sm.descender) / 64.0f;
        m.lineHeight = float(sm.height) / 64.0f;
    }
    else
    {
        m.ascender = float(pixelSize) * 0.8f;
        m.descender = float(pixelSize) * 0.2f;
        m.lineHeight = float(pixelSize) * 1.2f;
    }
    m_metrics[pixelSize] = m;
    return m;
}

bool UiFont::Place(int w, int h, int& page, int& x, int& y)
{
    const int pad = 1;
    w += pad;
    h += pad;
    if (w > kPageSize || h > kPageSize) return false;
    for (size_t p = 0; p <= m_pages.size(); ++p)
    {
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
            shelves.push_back({top, h, w});
            page = int(p);
            x = 0;
            y = top;
            return true;
        }
    }
    return false;
}

const UiGlyph& UiFont::Glyph(uint32_t codepoint, int pixelSize)
{
    pixelSize = std::clamp(pixelSize, 1, 512);
    const uint64_t key = GlyphKey(codepoint, pixelSize);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;
    UiGlyph g;
    if (!EnsureLoaded())
    {
        g.missing = true;
        g.advance = float(pixelSize) * 0.5f;
        return m_glyphs[key] = g;
    }
    FT_Face face = static_cast<FT_Face>(m_face);
    SetSize(pixelSize);
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    g.missing = index == 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
    {
        g.missing = true;
        g.advance = float(pixelSize) * 0.5f;
        return m_glyphs[key] = g;
    }
    FT_GlyphSlot slot = face->glyph;
    g.advance = float(slot->advance.x) / 64.0f;
    g.bearingX = float(slot->bitmap_left);
    g.bearingY = float(slot->bitmap_top);
    const FT_Bitmap& bm = slot->bitmap;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    int page = -1, px = 0, py = 0;
    if (g.width > 0 && g.height > 0 && Place(g.width, g.height, page, px, py))
    {
        Texture2D& tex = *m_pages[size_t(page)];
        auto& data = tex.MutableData();
        // Bitmap rows run top-down; texture rows bottom-up: bitmap row 0 is the glyph's top.
        for (int row = 0; row < g.height; ++row)
        {
            const unsigned char* src = bm.buffer + row * bm.pitch;
            int ty = kPageSize - 1 - (py + row);
            uint8_t* dst = &data[(size_t(ty) * kPageSize + size_t(px)) * 4];
            for (int col = 0; col < g.width; ++col)
                dst[col * 4 + 3] = src[col];
        }
        m_pageDirty[size_t(page)] = true;
        g.page = page;
        const float inv = 1.0f / float(kPageSize);
        g.uv0 = {float(px) * inv, float(kPageSize - (py + g.height)) * inv};
        g.uv1 = {float(px + g.width) * inv, float(kPageSize - py) * inv};
    }
    return m_glyphs[key] = g;
}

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
    std::vector<FontFile> candidates;
    const char* package;
};

const std::array<SlotSpec, size_t(UiFontLibrary::Slot::Count)>& Specs()
{
    static const std::array<SlotSpec, size_t(UiFontLibrary::Slot::Count)> specs = {{
        {"Latin", {{"NotoSans-Regular.ttf", nullptr}, {"DejaVuSans.ttf", nullptr}}, "fonts-noto-core"},
        {"LatinBold", {{"NotoSans-Bold.ttf", nullptr}, {"DejaVuSans-Bold.ttf", nullptr}}, "fonts-noto-core"},
        {"Japanese",
         {{"NotoSansCJK-Regular.ttc", "Noto Sans CJK JP"}, {"NotoSansCJKjp-Regular.otf", nullptr}},
         "fonts-noto-cjk"},
        {"Korean",
         {{"NotoSansCJK-Regular.ttc", "Noto Sans CJK KR"}, {"NotoSansCJKkr-Regular.otf", nullptr}},
         "fonts-noto-cjk"},
        {"Chinese",
         {{"NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"}, {"NotoSansCJKsc-Regular.otf", nullptr}},
         "fonts-noto-cjk"},
    }};
    return specs;
}

struct LibraryState
{
    bool searched = false;
    std::array<std::shared_ptr<UiFont>, size_t(UiFontLibrary::Slot::Count)> fonts;
    std::array<bool, size_t(UiFontLibrary::Slot::Count)> found{};
    std::map<std::string, std::string> files; // file name -> first full path
    bool scanned = false;
};
LibraryState& State()
{
    static LibraryState s;
    return s;
}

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

void Search()
{
    LibraryState& s = State();
    if (s.searched) return;
    s.searched = true;
    ScanFolders();
    const auto& specs = Specs();
    for (size_t i = 0; i < specs.size(); ++i)
    {
        for (const FontFile& f : specs[i].candidates)
        {
            auto it = s.files.find(f.file);
            if (it == s.files.end()) continue;
            int face = FindFace(it->second, f.family);
            if (face < 0) continue;
            s.fonts[i] = std::make_shared<UiFont>(specs[i].name, it->second, face);
            s.found[i] = true;
            break;
        }
    }
    const size_t latin = size_t(UiFontLibrary::Slot::Latin);
    if (!s.fonts[latin])
    {
        Log::Error("[UI] No Latin font found (NotoSans-Regular.ttf or DejaVuSans.ttf); install the packages "
                   "fonts-noto-core and fonts-dejavu-core, or point JW_FONT_DIR at a folder with them. "
                   "Texts will not be drawn.");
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

namespace
{
std::vector<std::string> g_searchOverride;
}

void UiFontLibrary::SetSearchFolders(std::vector<std::string> folders)
{
    g_searchOverride = std::move(folders);
    Reset();
}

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

void UiFontLibrary::Reset()
{
    State() = LibraryState();
}
