#include "game/Services/NumberFormat.h"

namespace NumberFormat
{
std::string Grouped(long long value, const std::string& language)
{
    // Dots in German, Spanish, Italian and Portuguese; a narrow no-break space in French, Polish and
    // Russian; commas in English, Japanese and Korean.
    std::string separator = ",";
    if (language == "German" || language == "Spanish" || language == "Italian" || language == "Portuguese")
        separator = ".";
    else if (language == "French" || language == "Polish" || language == "Russian")
        separator = "\u202F";
    const bool negative = value < 0;
    unsigned long long v =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(v);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}
} // namespace NumberFormat
