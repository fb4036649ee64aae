#pragma once
// Device and app information.
#include <string>

class IDeviceInfo
{
public:
    virtual ~IDeviceInfo() = default;
    /// English name of the device language ("English", "German", …; "Unknown" when not known).
    virtual std::string DeviceLanguage() const = 0;
    virtual std::string VersionName() const = 0;
    virtual int VersionCode() const = 0;
    /// Opens an address in the browser; false when it could not be handed over.
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual bool AnalyticsOptOut() const = 0;
};

/// Fixed answers, set by tests.
class FixedDeviceInfo : public IDeviceInfo
{
public:
    std::string language = "English";
    std::string versionName = "0.1.0";
    int versionCode = 1;
    bool optOut = false;
    std::string lastOpenedUrl;
    std::string DeviceLanguage() const override { return language; }
    std::string VersionName() const override { return versionName; }
    int VersionCode() const override { return versionCode; }
    bool OpenUrl(const std::string& url) override
    {
        lastOpenedUrl = url;
        return true;
    }
    bool AnalyticsOptOut() const override { return optOut; }
};
