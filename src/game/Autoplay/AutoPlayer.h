#pragma once
// The built-in player (--autoplay): plays levels the way a person does, through the same entry points
// the user interface uses. For each outline it drags the matching shape from its own shapes bar onto
// the board (ShapeButton's drag logic, so the plank's OnShapeDropped decides), presses the screw
// button at a rating and holds it (Level::ScrewActivePlank every held frame) until the plank is in.
//
// Ratings come from a shuffled bag of all five, drawn with the engine's random source, so a run is
// reproducible for a seed and every rating occurs. Headless it acts as fast as frames allow; in a
// window it keeps a person's pace (a few tenths of a second between actions) and doubles as an
// attract mode. A level that cannot be played to its end (a piece without screws, a piece without
// outline, a board that never starts or stalls) is reported with its name and skipped.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "game/Gameplay/Screw.h"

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

class AutoPlayer : public Component
{
public:
    using Precision = Tollendal::Joinwright::Gameplay::Screw::ESCREWPRECISION;

    /// Headless: no pauses. Otherwise pauses of m_PauseMin … m_PauseMax seconds between actions.
    bool m_Headless = true;
    float m_PauseMin = 0.25f;
    float m_PauseMax = 0.6f;
    float m_DragSeconds = 0.45f;
    /// A level that has not ended after this many game seconds (plus m_SecondsPerPiece per piece)
    /// is reported and skipped.
    float m_LevelBudgetSeconds = 60.0f;
    float m_SecondsPerPiece = 20.0f;

    void Update() override;
    void OnDestroy() override;

    /// Ratings pressed so far, in order (for tests and the run's summary).
    const std::vector<Precision>& PressedRatings() const { return m_Pressed; }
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
    Precision NextRating();
    void SkipLevel(const std::string& reason);
    std::string LevelName() const;

    Handle<Tollendal::Joinwright::Gameplay::Level> m_Level;
    Handle<SceneObject> m_ShapesBar;
    RoutineRef m_Play;
    double m_LevelSeenAt = 0;
    bool m_LevelStarted = false;
    bool m_Holding = false;
    Precision m_Rating{};
    std::vector<Precision> m_Bag;
    std::vector<Precision> m_Pressed;
    int m_Skipped = 0;
};
