#pragma once
// Analytics events with parameter pairs, and user properties. Nothing is sent anywhere: the
// program has no analytics backend (the null one is the engine's default); the recording one keeps
// what it was handed, for tests.
#include "engine/core/Listeners.h"
#include "engine/services/RecordingLimit.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using AnalyticsPairs = std::vector<std::pair<std::string, std::string>>;

/// Every event and user property goes to the backend and to the listeners (the event log of
/// --log-events listens here, whatever the backend).
class IAnalytics
{
public:
    using EventListeners = Listeners<const std::string& /*name*/, const AnalyticsPairs& /*pairs*/>;

    virtual ~IAnalytics() = default;
    void LogEvent(const std::string& name, const AnalyticsPairs& pairs)
    {
        SendEvent(name, pairs);
        m_listeners.Notify(name, pairs);
    }
    void SetUserProperty(const std::string& name, const std::string& value) { SendUserProperty(name, value); }
    /// Listeners of every event (told after the backend).
    EventListeners& OnEvent() { return m_listeners; }

protected:
    virtual void SendEvent(const std::string& name, const AnalyticsPairs& pairs) = 0;
    virtual void SendUserProperty(const std::string& name, const std::string& value) = 0;

private:
    EventListeners m_listeners;
};

/// Sends nothing (the program has no analytics backend).
class NullAnalytics final : public IAnalytics
{
protected:
    void SendEvent(const std::string&, const AnalyticsPairs&) override {}
    void SendUserProperty(const std::string&, const std::string&) override {}
};

/// Keeps what it was handed, the most recent kRecordingLimit of each (tests).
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

protected:
    void SendEvent(const std::string& name, const AnalyticsPairs& pairs) override
    {
        RecordBounded(events, Event{name, pairs});
    }
    void SendUserProperty(const std::string& name, const std::string& value) override
    {
        RecordBounded(properties, std::pair<std::string, std::string>(name, value));
    }
};
