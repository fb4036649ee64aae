/*
 * Turns enumerated game events into named events with name/value pairs and passes them to the
 * engine's analytics service. Start records the running component and reads the device's opt-out
 * into a static flag, which LogEvent checks, so logging needs no instance.
 */
#include "game/Gameplay/GameAnalytics.h"

#include "engine/core/Engine.h"
#include "game/GameState.h"

namespace
{
Handle<GameAnalytics>& InstanceHandle()
{
    static Handle<GameAnalytics> instance;
    return instance;
}
} // namespace

void GameAnalytics::Start()
{
    InstanceHandle() = Handle<GameAnalytics>(this);
    m_AllowAnalytics = !Engine::Get().Device().AnalyticsOptOut();
}

void GameAnalytics::OnDestroy()
{
    // Clears the handle only if it still points here; a newer instance that took it over in Start
    // stays registered.
    if (InstanceHandle().Get() == this) InstanceHandle().Reset();
}

GameAnalytics* GameAnalytics::Instance()
{
    return InstanceHandle().Get();
}

const char* GameAnalytics::EventName(GameAnalyticsEvent e)
{
    switch (e)
    {
    case GameAnalyticsEvent::LevelCompleted:
        return "LevelCompleted";
    case GameAnalyticsEvent::WoodUnlocked:
        return "WoodUnlocked";
    case GameAnalyticsEvent::ScrewUnlocked:
        return "ScrewUnlocked";
    case GameAnalyticsEvent::None:
        break;
    }
    return "None";
}

const char* GameAnalytics::PropertyName(GameAnalyticsUserProperty p)
{
    return p == GameAnalyticsUserProperty::Audio ? "Audio" : "None";
}

void GameAnalytics::LogEvent(GameAnalyticsEvent analyticsEvent,
                             const std::vector<std::string>& parameterPairs)
{
    if (!m_AllowAnalytics || !Engine::Exists()) return;
    AnalyticsPairs pairs;
    // Steps by two: {"Level", "7", "Extra"} becomes ("Level", "7") and ("Extra", "").
    for (size_t i = 0; i < parameterPairs.size(); i += 2)
        pairs.emplace_back(parameterPairs[i],
                           i + 1 < parameterPairs.size() ? parameterPairs[i + 1] : std::string());
    Engine::Get().Analytics().LogEvent(EventName(analyticsEvent), pairs);
}

void GameAnalytics::SetUserProperty(GameAnalyticsUserProperty property, const std::string& sValue)
{
    if (!Engine::Exists()) return;
    Engine::Get().Analytics().SetUserProperty(PropertyName(property), sValue);
}

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
// Being play state, the flag returns to true when the main scene is built and holds that value
// until a Start reads the device again.
const GameStateReset kStaticsReset("GameAnalytics", GameStateKind::Play,
                                   [] { GameAnalytics::m_AllowAnalytics = true; });
} // namespace
