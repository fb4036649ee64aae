// Feeds arbitrary bytes to the puzzle editor's picture reader and traces what it answers: a picture
// within the size limits or an error that says why, an outline that closes in finite points, and
// nothing crashes.
#include "editor/PuzzleEditor/PictureOutline.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = []
    {
        Log::SetConsoleLevel(LogLevel(int(LogLevel::Error) + 1)); // nothing to the terminal
        return true;
    }();
    (void)quiet;
    // A few bytes can declare a picture of 8192 x 8192; larger ones take the same paths as those up to
    // 1024 x 1024, only slower, so they are left out to keep the run fast.
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0)
    {
        auto be32 = [&](size_t at)
        {
            return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                   data[at + 3];
        };
        if (uint64_t(be32(16)) * be32(20) > 1024u * 1024u) return 0;
    }
    std::string error;
    auto picture = PictureOutline::DecodePicture(data, size, "fuzz.png", error);
    if (!picture)
    {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    if (picture->Width() <= 0 || picture->Height() <= 0 || picture->Width() > PictureOutline::kMaxSide ||
        picture->Height() > PictureOutline::kMaxSide)
        std::abort();
    const PictureOutline::Result outline = PictureOutline::Trace(*picture);
    if (outline.points.empty() == outline.message.empty()) std::abort(); // points or a reason, not both
    // Picture units from the centre: half the picture's side, and a little for rounding.
    const float halfW = 0.5f * float(picture->Width()) / PictureOutline::kPixelsPerUnit + 0.01f,
                halfH = 0.5f * float(picture->Height()) / PictureOutline::kPixelsPerUnit + 0.01f;
    for (const Vec2& p : outline.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > halfW || std::fabs(p.y) > halfH)
            std::abort(); // every point lies on the picture
    return 0;
}
