// Feeds arbitrary bytes to the preference file reader. Whatever it keeps must be written back and
// read again unchanged, and nothing may crash.
#include "engine/core/Log.h"
#include "engine/services/Preferences.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = []
    {
        Log::SetConsoleLevel(LogLevel(int(LogLevel::Error) + 1)); // nothing to the terminal
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FilePreferences::ParseResult r = FilePreferences::Parse(text);
    if (!r.ok) return 0;
    const std::string written = FilePreferences::Serialize(r.values);
    FilePreferences::ParseResult again = FilePreferences::Parse(written);
    if (!again.ok || !again.dropped.empty() || !again.hadChecksum) std::abort();
    // Texts that were not UTF-8 come back with U+FFFD, so compare the second round trip.
    if (FilePreferences::Serialize(again.values) != written) std::abort();
    return 0;
}
