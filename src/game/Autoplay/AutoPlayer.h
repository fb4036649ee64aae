#pragma once
// The built-in player's direct strategy, for a game scene without a user interface (--scene Game):
// it plays through the same entry points the widgets use. For each outline it drags the matching
// shape from its own shapes bar onto the board (ShapeButton's drag logic, so the plank's
// OnShapeDropped decides), presses the screw button at a rating (Screen_Main::ReportScrewPress, as
// the screen does) and holds it (Level::ScrewActivePlank every held frame) until the plank is in.
//
// Headless it acts as fast as frames allow; in a window it keeps a person's pace (a few tenths of a
// second between actions) and doubles as an attract mode. A level that cannot be played to its end
// (a piece without screws, a piece without outline, a board that never starts or stalls, a level
// over its budget, m_Budget) is reported with its name and skipped. The rules it shares with the
// widget strategy are in game/Autoplay/BuiltInPlayer.h.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "game/Autoplay/BuiltInPlayer.h"

#include <string>
#include <vector>

namespace Tollendal::Joinwright::Gameplay
{
class Level;
}
namespace Tollendal::Joinwright::UI
{
class ShapeButton;
}

class AutoPlayer : public Tollendal::Joinwright::Autoplay::BuiltInPlayer
{
public:
    using Precision = Tollendal::Joinwright::Autoplay::Precision;

    /// In a window: pauses of m_PauseMin … m_PauseMax seconds between actions.
    float m_PauseMin = 0.25f;
    float m_PauseMax = 0.6f;
    float m_DragSeconds = 0.45f;

    void Update() override;
    void OnDestroy() override;

    /// Levels reported as unplayable and skipped.
    int SkippedLevels() const { return m_Skipped; }

private:
    Routine _PlayLevel();
    Routine _Pause();
    Routine _Drag(int pieceIndex);
    void BuildShapesBar();
    void ClearShapesBar();
    Tollendal::Joinwright::UI::ShapeButton* ButtonFor(int pieceIndex) const;
    Vec2 ButtonScreenPosition(int pieceIndex) const;
    Vec2 OutlineScreenPosition() const;
    void SkipLevel(const std::string& reason);

    Handle<Tollendal::Joinwright::Gameplay::Level> m_Level;
    Handle<SceneObject> m_ShapesBar;
    RoutineRef m_Play;
    double m_LevelSeenAt = 0;
    bool m_LevelStarted = false;
    bool m_Holding = false;
    Precision m_Rating{};
    int m_Skipped = 0;
};
