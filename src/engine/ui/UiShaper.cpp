#include "engine/ui/UiShaper.h"

#include <hb.h>

namespace
{
hb_font_t* Font(void* f)
{
    return static_cast<hb_font_t*>(f);
}
hb_buffer_t* Buffer(void* b)
{
    return static_cast<hb_buffer_t*>(b);
}

/// Characters that belong to no script of their own (spaces, digits, punctuation, marks) take the
/// script of the text around them.
bool JoinsNeighbours(hb_script_t s)
{
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}
} // namespace

UiShaper::UiShaper(const std::string& path, int faceIndex, const std::string& language)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) return;
    // As with FreeType and fontconfig, bits 16 and up name a variable font's instance (1-based).
    hb_face_t* face = hb_face_create(blob, unsigned(faceIndex) & 0xFFFFu);
    hb_blob_destroy(blob);
    const unsigned upem = hb_face_get_upem(face);
    if (hb_face_get_glyph_count(face) == 0 || upem == 0)
    {
        hb_face_destroy(face);
        return;
    }
    hb_font_t* font = hb_font_create(face);
    hb_face_destroy(face);
    if (const unsigned instance = unsigned(faceIndex) >> 16; instance > 0)
        hb_font_set_var_named_instance(font, instance - 1);
    // Unscaled: positions come out in font units, turned into em below.
    hb_font_set_scale(font, int(upem), int(upem));
    m_font = font;
    m_invUpem = 1.0f / float(upem);
    m_buffer = hb_buffer_create();
    m_language = language.empty() ? nullptr : hb_language_from_string(language.c_str(), -1);
}

UiShaper::~UiShaper()
{
    if (m_buffer) hb_buffer_destroy(Buffer(m_buffer));
    if (m_font) hb_font_destroy(Font(m_font));
}

void UiShaper::Shape(const uint32_t* text, size_t count, std::vector<UiShapedGlyph>& out)
{
    if (!m_font)
    {
        for (size_t i = 0; i < count; ++i)
            out.push_back({0, uint32_t(i), 0.5f, 0, 0});
        return;
    }
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    hb_buffer_t* buf = Buffer(m_buffer);
    size_t begin = 0;
    while (begin < count)
    {
        // The stretch of one script starting at `begin`.
        hb_script_t script = HB_SCRIPT_COMMON;
        size_t end = begin;
        for (; end < count; ++end)
        {
            const hb_script_t s = hb_unicode_script(unicode, text[end]);
            if (JoinsNeighbours(s)) continue;
            if (JoinsNeighbours(script))
                script = s;
            else if (s != script)
                break;
        }
        hb_buffer_clear_contents(buf);
        // The whole text is context (for the shapes that depend on neighbours); clusters count
        // from text[0].
        hb_buffer_add_codepoints(buf, text, int(count), unsigned(begin), int(end - begin));
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, JoinsNeighbours(script) ? HB_SCRIPT_LATIN : script);
        if (m_language) hb_buffer_set_language(buf, static_cast<hb_language_t>(m_language));
        hb_buffer_guess_segment_properties(buf);
        hb_shape(Font(m_font), buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        for (unsigned i = 0; i < n; ++i)
            out.push_back({info[i].codepoint, info[i].cluster, float(pos[i].x_advance) * m_invUpem,
                           float(pos[i].x_offset) * m_invUpem, float(pos[i].y_offset) * m_invUpem});
        begin = end;
    }
}
