/*
 * Wraps text in a colour tag for UI labels.
 */
#include "game/Services/StringExtension.h"

#include <cmath>
#include <cstdio>

namespace StringExtension
{
std::string Color(const std::string& stringToModify, Rgba color)
{
    // NaN counts as 0. A channel of 0.5 gives 127.5, which rounds to 128 and is written as 80.
    auto byte = [](float c)
    { return unsigned(std::lround((std::isnan(c) ? 0.0f : Math::Clamp01(c)) * 255.0f)); };
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b),
                  byte(color.a));
    return "<color=#" + std::string(hex) + ">" + stringToModify + "</color>";
}
} // namespace StringExtension
