#pragma once
// The one entry point through which the game reports play events (a level completed, a wood finish
// or a screw head bought) to the analytics service, unless the player opted out.
#include "engine/scene/Component.h"

#include <string>
#include <vector>

class GameAnalytics : public Component
{
public:
    enum class GameAnalyticsEvent : int
    {
        None = 0,
        LevelCompleted = 1,
        WoodUnlocked = 2,
        ScrewUnlocked = 3,
    };
    enum class GameAnalyticsUserProperty : int
    {
        None = 0,
        Audio = 1,
    };

    /// True until a GameAnalytics starts; then the opposite of the device's opt-out state.
    static inline bool m_AllowAnalytics = true;

    void Start() override;
    void OnDestroy() override;
    static GameAnalytics* Instance();

    /// Hands the event (by its enumerator's name) and its name/value pairs to the analytics service
    /// when analytics are allowed. An odd trailing name gets an empty value.
    static void LogEvent(GameAnalyticsEvent analyticsEvent, const std::vector<std::string>& parameterPairs);
    static void SetUserProperty(GameAnalyticsUserProperty property, const std::string& sValue);

    /// "LevelCompleted", "WoodUnlocked", "ScrewUnlocked", "Audio", … ("None" for None).
    static const char* EventName(GameAnalyticsEvent e);
    static const char* PropertyName(GameAnalyticsUserProperty p);
};
