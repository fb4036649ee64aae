// Feeds arbitrary bytes to the atlas description reader over a small picture: every sprite it keeps
// lies inside the picture, and nothing crashes.
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiAtlas.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = []
    {
        Log::SetConsoleLevel(LogLevel(int(LogLevel::Error) + 1)); // nothing to the terminal
        return true;
    }();
    (void)quiet;
    Log::Capture discard;
    auto atlas = UiAtlas::FromJson(std::string(reinterpret_cast<const char*>(data), size),
                                   std::make_shared<Texture2D>(64, 32, false), "fuzz");
    if (!atlas) return 0;
    for (const auto& name : atlas->SpriteNames())
    {
        const UiSpriteData* s = atlas->Find(name);
        if (!s || s->uv0.x < 0 || s->uv0.y < 0 || s->uv1.x > 1.0f || s->uv1.y > 1.0f) std::abort();
    }
    return 0;
}
