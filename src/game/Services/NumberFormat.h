#pragma once
// Whole numbers as a language writes them: 12,345 in English, 12.345 in German, 12 345 in French.
#include <string>

namespace NumberFormat
{
/// `value` without decimals, thousands grouped by the convention of `language` (the game's language
/// names: "English", "German", …; an unknown language groups with commas).
std::string Grouped(long long value, const std::string& language);
} // namespace NumberFormat
