#pragma once
// Device and app information of a desktop (Linux) system: the language from the locale environment
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as gettext reads them), the program's version, opening
// addresses with the desktop's opener, and the analytics opt-out (DO_NOT_TRACK=1).
#include "engine/services/DeviceInfo.h"

#include <functional>
#include <string>

class SystemDeviceInfo : public IDeviceInfo
{
public:
    /// `getenv` is replaceable for tests; by default the process environment.
    explicit SystemDeviceInfo(std::function<const char*(const char*)> getenvFn = {});

    std::string DeviceLanguage() const override;
    std::string VersionName() const override;
    /// The package's version code set in CMake (JW_VERSION_CODE).
    int VersionCode() const override;
    /// Starts xdg-open with the address as one argument (no shell) and does not wait for it.
    bool OpenUrl(const std::string& url) override;
    bool AnalyticsOptOut() const override;

    /// The English name of a locale's language ("de_DE.UTF-8" -> "German"), "Unknown" when the
    /// language is not one the platform names.
    static std::string LanguageOfLocale(const std::string& locale);
    /// The version code of a version name ("1.4.2" -> 10402; 0 when it has no leading number).
    static int VersionCodeOf(const std::string& versionName);

private:
    const char* Env(const char* name) const;
    std::function<const char*(const char*)> m_getenv;
};
