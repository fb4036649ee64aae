#pragma once
// Inline colour markup for UI labels.
#include "engine/math/Math.h"

#include <string>

namespace StringExtension
{
/// "<color=#RRGGBBAA>text</color>": each channel clamped to 0-1, times 255, rounded, upper-case hex.
std::string Color(const std::string& stringToModify, Rgba color);
} // namespace StringExtension
