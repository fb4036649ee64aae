#pragma once
// Analytics events with parameter pairs, and user properties. Nothing is sent anywhere: the
// program has no analytics backend; the recording one keeps what it was handed.
#include <functional>
#include <string>
#include <utility>
#include <vector>

using AnalyticsPairs = std::vector<std::pair<std::string, std::string>>;

class IAnalytics
{
public:
    virtual ~IAnalytics() = default;
    virtual void LogEvent(const std::string& name, const AnalyticsPairs& pairs) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

class RecordingAnalytics : public IAnalytics
{
public:
    struct Event
    {
        std::string name;
        AnalyticsPairs pairs;
    };
    std::vector<Event> events;
    std::vector<std::pair<std::string, std::string>> properties;
    /// Extra observer (the event log of --log-events).
    std::function<void(const std::string&, const AnalyticsPairs&)> observer;

    void LogEvent(const std::string& name, const AnalyticsPairs& pairs) override
    {
        events.push_back({name, pairs});
        if (observer) observer(name, pairs);
    }
    void SetUserProperty(const std::string& name, const std::string& value) override
    {
        properties.emplace_back(name, value);
    }
};
