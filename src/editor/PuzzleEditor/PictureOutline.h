#pragma once
// The outline of a picture: the boundary of its opaque region (alpha at least 50 %), traced by
// marching squares through the pixel centres, the largest outer contour when there are several
// islands (holes are ignored), simplified with a tolerance of half a pixel so straight edges do not
// carry a point per pixel, counter-clockwise, in picture units: origin at the picture's centre,
// 100 pixels per unit, y up.
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Texture2D;

namespace PictureOutline
{
/// Pixels per picture unit.
inline constexpr float kPixelsPerUnit = 100.0f;
/// Largest side of a picture the editor opens (larger ones are refused with a message).
inline constexpr int kMaxSide = 8192;
/// Largest picture file the editor reads.
inline constexpr size_t kMaxFileBytes = size_t(64) << 20;

struct Result
{
    std::vector<Vec2> points; ///< picture units, counter-clockwise; empty when there is no outline
    std::string message;      ///< why there is no outline (empty on success)
};

/// Traces RGBA pixels (rows bottom to top, as Texture2D holds them).
Result Trace(const uint8_t* rgba, int width, int height);
Result Trace(const Texture2D& picture);

/// Reads a PNG for tracing. nullptr and `error` (naming the file and the fault) when it is not a
/// readable PNG (other formats are refused), is empty, is larger than kMaxSide on a side or than
/// kMaxFileBytes.
std::shared_ptr<Texture2D> LoadPicture(const std::string& path, std::string& error);
/// The same for a file's bytes already read; `file` names it in the messages.
std::shared_ptr<Texture2D> DecodePicture(const uint8_t* bytes, size_t size, const std::string& file,
                                         std::string& error);
} // namespace PictureOutline
