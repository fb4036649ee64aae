#pragma once
// The built-in player that plays through the main screen's widgets, with the same pointer input a
// mouse gives (Engine::Get().Input(): MovePointer, PressMouse, ReleaseMouse; pixels, origin
// bottom-left). It accepts the data-usage notice with its toggle and okay button, drags the shape
// of the active outline from the shapes bar onto the board, presses and holds the screw bar when the
// sliding button is inside the band of the rating it aims for, collects the star circle's reward and
// presses the next-level button.
//
// Now and then it lifts the finger early (the screws still go in). Headless it keeps pauses short;
// in a window it keeps a person's pace. The rules it shares with the direct player are in
// game/Autoplay/BuiltInPlayer.h.
#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "game/Autoplay/BuiltInPlayer.h"

#include <string>
#include <vector>

class SceneObject;
class GameWindow;

namespace Tollendal::Joinwright::UI
{
class Screen_Main;

/// A level not finished within its budget (m_Budget: 90 s and 25 s per piece) is finished with F3.
class UiAutoplayer : public Autoplay::BuiltInPlayer
{
public:
    using Precision = Autoplay::Precision;

    UiAutoplayer() { m_Budget = {90.0f, 25.0f}; }

    /// Chance that the finger is lifted soon after the screw press instead of held.
    float m_EarlyReleaseChance = 0.25f;

    /// True while a UI autoplayer exists (the session uses it instead of the direct player).
    static bool IsActive();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    int LevelsFinishedByKey() const { return m_ForcedLevels; }

private:
    Routine _Play();
    Routine _Click(Handle<SceneObject> target);
    Routine _Pause(float headlessSeconds, float minSeconds, float maxSeconds);
    Routine _AcceptDataUsage();
    Routine _DragActiveShape(Screen_Main* main);
    Routine _Screw(Screen_Main* main);
    /// Between levels, as a player would: the shop while something is affordable, the gallery with a
    /// few pages, and once per run the settings (music off and on, another language and back).
    Routine _VisitWindows();
    Routine _VisitSettings();
    Routine _VisitShop();
    Routine _VisitGallery();
    Routine _ClickChild(GameWindow* window, std::string path);
    static Vec2 ScreenPosition(const SceneObject& object, Vec2 localOffset = {0, 0});
    Screen_Main* MainScreen() const;

    float m_LastButtonX = 0;
    float m_ButtonX = 0;
    double m_LevelStartedAt = -1;
    int m_LevelPieces = 0;
    int m_ForcedLevels = 0;
    bool m_SettingsVisited = false;
    bool m_Busy = false;
    static inline int s_Count = 0;
};
} // namespace Tollendal::Joinwright::UI
