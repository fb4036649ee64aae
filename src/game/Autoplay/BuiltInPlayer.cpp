/*
 * Supplies the ratings, the aiming test and the log lines for the built-in player. A rating is
 * drawn from a bag, the aiming test tells whether a meter position suits it, and the presses noted
 * are counted at the end. The aim windows are checked against the game's bands while compiling, so
 * a band change that no longer contains them stops the build.
 */
#include "game/Autoplay/BuiltInPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/UI/Screen_Main.h"

#include <algorithm>
#include <cmath>

namespace Tollendal::Joinwright::Autoplay
{
using Gameplay::Screw;
using UI::Screen_Main;

namespace
{
/// Where the player aims inside each rating's band (shares of the meter's half range): the middle
/// of the band, clear of its edges, so the press lands in it although the button moves on.
struct AimWindow
{
    Precision rating;
    float from;
    float to;
};
constexpr AimWindow kAimWindows[] = {
    {Screw::PERFECT, 0.0f, 0.05f}, {Screw::EXCELLENT, 0.11f, 0.2f}, {Screw::GREAT, 0.3f, 0.44f},
    {Screw::GOOD, 0.54f, 0.65f},   {Screw::NICE, 0.8f, 1e30f},
};

constexpr bool AimWindowsLieInTheirBands()
{
    for (const AimWindow& aim : kAimWindows)
    {
        // Stays false when no band carries the rating, so a missing band fails the check too.
        bool inside = false;
        for (const Screen_Main::RatingBand& band : Screen_Main::kRatingBands)
            if (band.rating == aim.rating) inside = aim.from >= band.from && aim.to <= band.to;
        if (!inside) return false;
    }
    return true;
}
static_assert(AimWindowsLieInTheirBands(), "every aim window lies inside the game's band of its rating");
} // namespace

Precision RatingBag::Next()
{
    if (m_Bag.empty())
    {
        m_Bag = {Screw::NICE, Screw::GOOD, Screw::GREAT, Screw::EXCELLENT, Screw::PERFECT};
        // Swaps each place from the last down with a random one at or before it. The upper end of
        // the range must be exclusive: for i = 4 the call is Range(0, 5).
        for (size_t i = m_Bag.size() - 1; i > 0; --i)
            std::swap(m_Bag[i], m_Bag[size_t(Random::Range(0, int(i) + 1))]);
    }
    const Precision p = m_Bag.back();
    m_Bag.pop_back();
    return p;
}

bool AimsAt(Precision rating, float x)
{
    const float d = std::fabs(x) / Screen_Main::kMeterHalfRange;
    for (const AimWindow& aim : kAimWindows)
        if (aim.rating == rating)
            // The centre itself belongs to the innermost window.
            return (d > aim.from || aim.from == 0.0f) && d < aim.to &&
                   Screen_Main::RateScrewPress(x) == rating;
    // A rating without a window accepts every position, so a caller waiting on it goes ahead at
    // once.
    return true;
}

const char* RatingName(Precision rating)
{
    switch (rating)
    {
    case Screw::NICE:
        return "NICE";
    case Screw::GOOD:
        return "GOOD";
    case Screw::GREAT:
        return "GREAT";
    case Screw::EXCELLENT:
        return "EXCELLENT";
    case Screw::PERFECT:
        return "PERFECT";
    }
    return "?";
}

void BuiltInPlayer::LogPressSummary() const
{
    if (m_Pressed.empty()) return;
    int counts[5] = {};
    // The counts are indexed by the enum's number and printed with 0 as NICE and 4 as PERFECT, so
    // the enum's order matters here.
    for (Precision p : m_Pressed)
        ++counts[std::clamp(int(p), 0, 4)];
    Log::Info(Cat("[Autoplay] screw presses: PERFECT ", counts[4], ", EXCELLENT ", counts[3], ", GREAT ",
                  counts[2], ", GOOD ", counts[1], ", NICE ", counts[0]));
}
} // namespace Tollendal::Joinwright::Autoplay
