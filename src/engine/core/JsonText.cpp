/*
 * Turns JSON text into a document that survives bad bytes and syntax errors. The text is first
 * scanned for bytes that are not UTF-8, and a repaired copy is made if there are some. The SAX
 * handler then grows a tree from the parser's events, so what stood in it when an error stopped
 * the parse is moved into the result. Line and column come from rescanning the text up to a byte
 * offset.
 */
#include "engine/core/JsonText.h"

#include "engine/core/Log.h"

#include <vector>

namespace
{
using json = nlohmann::json;

/// Length of the valid UTF-8 sequence at s[i], or 0 when the byte there starts none.
size_t Utf8Length(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    uint32_t cp = 0;
    // C0 and C1 are left out because they could start only overlong two-byte forms, which is why
    // the overlong check below covers lengths 3 and 4 alone.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
    {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC, the
        // euro sign.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

/// Builds the document as it is read, so that an error leaves what came before it.
class SalvagingSax : public json::json_sax_t
{
public:
    json root;
    // Containers not yet closed, innermost last, as pointers into root. They stay valid because a
    // container takes new members only while it is the last entry, so nothing grows around an open
    // child.
    std::vector<json*> open;
    std::string m_key;
    size_t errorByte = 0;
    std::string errorWhat;
    bool failed = false;

    bool null() override { return Add(json(nullptr)); }
    bool boolean(bool v) override { return Add(json(v)); }
    bool number_integer(number_integer_t v) override { return Add(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Add(json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return Add(json(v)); }
    bool string(string_t& v) override { return Add(json(v)); }
    bool binary(binary_t& v) override { return Add(json::binary(v)); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override
    {
        m_key = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override
    {
        failed = true;
        errorByte = position;
        errorWhat = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ..." -> the reason
        if (auto colon = errorWhat.find(": "); colon != std::string::npos)
            errorWhat = errorWhat.substr(colon + 2);
        return false;
    }

private:
    json* Place(json v)
    {
        if (open.empty())
        {
            root = std::move(v);
            return &root;
        }
        json& parent = *open.back();
        // The parser reports a key before its value, so m_key names this one; a repeated key
        // overwrites the earlier value.
        if (parent.is_object()) return &(parent[m_key] = std::move(v));
        parent.push_back(std::move(v));
        return &parent.back();
    }
    bool Add(json v)
    {
        Place(std::move(v));
        return true;
    }
    bool Open(json v)
    {
        open.push_back(Place(std::move(v)));
        return true;
    }
    bool Close()
    {
        if (!open.empty()) open.pop_back();
        return true;
    }
};
} // namespace

std::string JsonTextPosition(std::string_view text, size_t byteOffset)
{
    size_t line = 1, column = 1;
    // An offset past the end stops at the end of the text. Continuation bytes add no column: in C3
    // A9 78, offset 2 gives column 2.
    for (size_t i = 0; i < byteOffset && i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            column = 1;
        }
        else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    }
    return Cat("line ", line, ", column ", column);
}

SalvagedJson ParseJsonSalvaging(std::string_view text)
{
    SalvagedJson out;
    // Bytes that are not UTF-8 become U+FFFD, so one bad byte costs one character, not the file.
    std::string clean;
    size_t bad = 0, firstBad = 0;
    for (size_t i = 0; i < text.size();)
    {
        const size_t n = Utf8Length(text, i);
        if (n == 0)
        {
            // The copy starts at the first bad byte, so valid text is parsed without being copied.
            if (bad++ == 0)
            {
                clean.assign(text.substr(0, i));
                firstBad = i;
            }
            clean += "\xEF\xBF\xBD";
            // One byte at a time: a sequence cut short, such as E2 82 at the end, becomes two
            // replacement characters.
            ++i;
            continue;
        }
        if (bad) clean.append(text.substr(i, n));
        i += n;
    }
    const std::string_view parsed = bad ? std::string_view(clean) : text;
    if (bad)
        out.encodingWarning =
            Cat("byte ", firstBad, " (", JsonTextPosition(text, firstBad), ") is not UTF-8",
                bad > 1 ? Cat(", nor are ", bad - 1, " more") : std::string(), "; shown as \xEF\xBF\xBD");
    SalvagingSax sax;
    json::sax_parse(parsed, &sax);
    if (sax.failed)
    {
        // The reported position is one past the offending byte.
        const size_t at = sax.errorByte > 0 ? sax.errorByte - 1 : 0;
        // Counted in the repaired text, which is what the parser read. For {"a":1,} it stops at
        // byte 8, so offset 7 gives column 8, and the document keeps a = 1.
        out.error = Cat(JsonTextPosition(parsed, at), ": ", sax.errorWhat);
    }
    out.doc = std::move(sax.root);
    return out;
}
