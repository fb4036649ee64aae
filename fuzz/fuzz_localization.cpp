// Feeds arbitrary bytes to the localization table loader: it keeps what it can read, reports the
// rest, and never crashes.
#include "engine/core/Log.h"
#include "engine/ui/UiLocalization.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = []
    {
        Log::SetConsoleLevel(LogLevel(int(LogLevel::Error) + 1)); // nothing to the terminal
        return true;
    }();
    (void)quiet;
    Log::Capture discard; // nothing to the terminal, nothing kept after the run
    UiLocalization::LoadTable(std::string_view(reinterpret_cast<const char*>(data), size), false, "fuzz");
    for (const std::string& key : UiLocalization::Keys())
        (void)UiLocalization::Get(key);
    UiLocalization::Reset();
    return 0;
}
