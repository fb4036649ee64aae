#pragma once
// Finding a font on this system by family and language, through the system's font configuration
// (fontconfig), whatever the files are called on this distribution.
#include <optional>
#include <string>
#include <vector>

/// A face the system offers: face `index` of the file at `path`.
struct UiFontFace
{
    std::string path;
    int index = 0;
    std::string family;
};

/// What a slot of the game's fonts needs.
struct UiFontRequest
{
    std::vector<std::string> families;  ///< in order of preference, e.g. {"Noto Sans", "DejaVu Sans"}
    std::vector<std::string> languages; ///< fontconfig language tags the face must cover ("ru", "zh-cn")
    bool bold = false;
};

namespace UiFontQuery
{
/// For each request: the upright face of regular (or bold) weight and normal width of its first
/// family that covers all its languages; else the configuration's best sans-serif face that covers
/// them; else nothing. The fonts of `folders` are looked at too, and with `systemFonts` false only
/// they are.
std::vector<std::optional<UiFontFace>> Find(const std::vector<UiFontRequest>& requests,
                                            const std::vector<std::string>& folders = {},
                                            bool systemFonts = true);
} // namespace UiFontQuery
