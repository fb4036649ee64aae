/*
 * Answers questions about the device from environment variables and build-time constants, and
 * hands addresses to the desktop's opener. Env is the single way to the environment, so a
 * replacement getenv reaches the language and opt-out answers alike. Language lookups reduce a
 * locale to its bare code and search one fixed table. OpenUrl starts a child process and leaves a
 * detached thread to collect it.
 */
#include "engine/platform/SystemDeviceInfo.h"

#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace
{
// Several codes may share one name: "iw" is the older code for "he" and "in" for "id", and "sr",
// "hr" and "bs" all give SerboCroatian. Keys must be lower case, because LanguageOfLocale lowers
// its input before the lookup.
const std::map<std::string, std::string>& Languages()
{
    // ISO 639-1 (and a few 639-2) codes of the languages a device can report.
    static const std::map<std::string, std::string> m = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},     {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},    {"cs", "Czech"},
        {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},    {"et", "Estonian"},
        {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},     {"de", "German"},
        {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},     {"hu", "Hungarian"},
        {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"}, {"it", "Italian"},
        {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},    {"lt", "Lithuanian"},
        {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},  {"pl", "Polish"},
        {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},    {"sr", "SerboCroatian"},
        {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},       {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"},      {"fil", "Filipino"},
        {"tl", "Filipino"},      {"ms", "Malay"},
    };
    return m;
}

// Matches "C.UTF-8" through the "C." prefix. An empty locale is not neutral, so LANGUAGE still
// counts when no locale variable is set.
bool IsNeutral(const std::string& locale)
{
    return locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}
} // namespace

SystemDeviceInfo::SystemDeviceInfo(std::function<const char*(const char*)> getenvFn)
    : m_getenv(std::move(getenvFn))
{
}

const char* SystemDeviceInfo::Env(const char* name) const
{
    const char* v = m_getenv ? m_getenv(name) : std::getenv(name);
    // An empty variable counts as unset: with LC_ALL="" and LANG="de_DE.UTF-8", DeviceLanguage
    // moves on to LANG.
    return v && *v ? v : nullptr;
}

std::string SystemDeviceInfo::LanguageOfLocale(const std::string& locale)
{
    std::string code;
    // Only the part before the territory, encoding or modifier is kept: "pt_BR.UTF-8" becomes
    // "pt", which is Portuguese. The cast matters because std::tolower is undefined for negative
    // char values.
    for (char c : locale)
    {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    auto it = Languages().find(code);
    return it == Languages().end() ? "Unknown" : it->second;
}

std::string SystemDeviceInfo::DeviceLanguage() const
{
    // The locale that sets the messages' language: LC_ALL, then LC_MESSAGES, then LANG.
    std::string locale;
    // The first variable with a value wins, even if its language turns out to be unknown.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = Env(var))
        {
            locale = v;
            break;
        }
    // LANGUAGE is a list of preferences ("de:en") that gettext honours unless the locale is C.
    if (const char* list = Env("LANGUAGE"); list && !IsNeutral(locale))
    {
        // Entries that the table does not know are passed over: "xx:de" gives German. If none is
        // known, the locale itself decides below.
        std::stringstream ss(list);
        std::string item;
        while (std::getline(ss, item, ':'))
            if (!item.empty())
            {
                std::string name = LanguageOfLocale(item);
                if (name != "Unknown") return name;
            }
    }
    if (locale.empty()) return "Unknown";
    if (IsNeutral(locale)) return "English"; // untranslated messages are English
    return LanguageOfLocale(locale);
}

std::string SystemDeviceInfo::VersionName() const
{
    return JW_VERSION;
}

// Reads up to three numbers separated by dots and gives each two decimal places in the code.
// Reading stops at anything else, so "2.0-beta" gives 20000.
int SystemDeviceInfo::VersionCodeOf(const std::string& versionName)
{
    auto digit = [&](size_t i)
    { return i < versionName.size() && std::isdigit(static_cast<unsigned char>(versionName[i])); };
    int parts[3] = {0, 0, 0};
    size_t i = 0;
    for (int k = 0; k < 3 && digit(i); ++k)
    {
        // Capping at 99 after each digit keeps a part from spilling into the next one and from
        // overflowing: "1.120" goes 1, 12, 99 and gives 19900.
        while (digit(i))
            parts[k] = std::min(99, parts[k] * 10 + (versionName[i++] - '0'));
        if (i < versionName.size() && versionName[i] == '.')
            ++i;
        else
            break;
    }
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

int SystemDeviceInfo::VersionCode() const
{
#ifdef JW_VERSION_CODE
    // A code set by the build takes precedence over the one worked out from the version name.
    return JW_VERSION_CODE;
#else
    return VersionCodeOf(VersionName());
#endif
}

bool SystemDeviceInfo::OpenUrl(const std::string& url)
{
    // rfind with position 0 tests only the start of the string, so a listed scheme further along
    // in the address does not count.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0 && url.rfind("market://", 0) != 0 &&
        url.rfind("itms-apps://", 0) != 0)
    {
        Log::Warning(Cat("Not opening '", url, "': only web and store addresses are opened"));
        return false;
    }
    // The address goes to the opener as one argument: no shell sees it.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    // posix_spawnp returns an error number rather than setting errno. Success means only that the
    // opener was started, not that it managed to show the address.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    {
        Log::Warning(Cat("Cannot open ", url, ": xdg-open is not available (install xdg-utils)"));
        return false;
    }
    // The opener may take its time (a browser starting): the game does not wait for it. A small
    // detached thread reaps the child so it does not linger as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool SystemDeviceInfo::AnalyticsOptOut() const
{
    const char* v = Env("DO_NOT_TRACK");
    // Only "0", an empty value or no variable at all leaves analytics on; any other text, even
    // "false", counts as opting out.
    return v && std::strcmp(v, "0") != 0;
}
