#pragma once
// The built-in player (--autoplay) and the rules both of its ways of playing share. It plays levels
// the way a person does: for each outline it drags the matching shape onto the board, presses the
// screw button at a rating and holds it until the plank is in; a level that cannot be played to its
// end is given up after its budget of game seconds.
//
// Two strategies stand on this base, and the game session picks one:
// - `UiAutoplayer` (game/Autoplay/UiAutoplayer.h) drives the real widgets of the main screen with
//   pointer input, when a user interface exists: windows, the shapes bar, the screw meter, rewards.
// - `AutoPlayer` (game/Autoplay/AutoPlayer.h) calls the gameplay entry points the widgets call, when
//   the game scene runs without one (`--scene Game`).
// New behaviour of the player (a new window to get through, bigger levels, other screen sizes) goes
// into the strategy that meets it; what both must agree on (ratings, the meter's bands, the level
// budget) goes here.
//
// Ratings come from a shuffled bag of all five, drawn with the engine's random source, so a run is
// the same for a seed and every rating occurs.
#include "engine/scene/Component.h"
#include "game/Gameplay/Screw.h"

#include <vector>

namespace Tollendal::Joinwright::Autoplay
{
using Precision = Gameplay::Screw::ESCREWPRECISION;

/// A shuffled bag of the five ratings; refilled and shuffled again when empty.
class RatingBag
{
public:
    Precision Next();

private:
    std::vector<Precision> m_Bag;
};

/// True when the meter's button at `x` UI units from the centre is well inside the band of `rating`
/// (the game's own bands, Screen_Main::kRatingBands), so that a frame of drift stays in it.
bool AimsAt(Precision rating, float x);

/// "PERFECT", "EXCELLENT", … for logs.
const char* RatingName(Precision rating);

/// How long a level may take before the player gives up on it.
struct LevelBudget
{
    float baseSeconds = 60.0f;
    float secondsPerPiece = 20.0f;
    /// Game seconds for a level of `pieces` pieces.
    double Seconds(int pieces) const
    {
        return double(baseSeconds) + double(secondsPerPiece) * double(pieces);
    }
};

class BuiltInPlayer : public Component
{
public:
    /// Headless: as fast as frames allow. Otherwise a person's pace (pauses between actions).
    bool m_Headless = true;
    LevelBudget m_Budget;

    /// Ratings pressed so far, in order (for tests and the run's summary).
    const std::vector<Precision>& PressedRatings() const { return m_Pressed; }

protected:
    Precision NextRating() { return m_Bag.Next(); }
    void NotePress(Precision rating) { m_Pressed.push_back(rating); }
    /// One info line with the count of presses per rating (nothing when none was pressed).
    void LogPressSummary() const;

private:
    RatingBag m_Bag;
    std::vector<Precision> m_Pressed;
};
} // namespace Tollendal::Joinwright::Autoplay
