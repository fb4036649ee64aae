#include "game/templates/GameTemplates.h"

#include "engine/scene/Templates.h"

#include <string>

void RegisterGameplayTemplates()
{
    Templates::Register(std::string(GameplayTemplates::kBaseLevelTemplate),
                        GameplayTemplates::BuildLevelTemplate);
    Templates::Register(std::string(GameplayTemplates::kScrewTemplate),
                        GameplayTemplates::BuildScrewTemplate);
    Templates::Register(std::string(GameplayTemplates::kOutlineTemplate),
                        GameplayTemplates::BuildOutlineTemplate);
}

namespace GameplayCurves
{
AnimationCurve PlankFall()
{
    return AnimationCurve({
        {0.0f, 0.0f, 0.0f, 0.3f},     // leaves the sky gently, like something let go of
        {0.85f, 1.0f, 2.6f, -0.8f},   // hits the board at 0.85 of the drop, when the screen shakes
        {0.925f, 0.965f, 0.0f, 0.0f}, // a small rebound (3.5 % of the drop) sells the weight
        {1.0f, 1.0f, 0.8f, 0.0f},     // and it settles exactly on its place, ready to spring back
    });
}

AnimationCurve PlankSink()
{
    return AnimationCurve({
        {0.0f, 0.0f, 0.0f, 5.0f}, // the last screw bites: a quick press into the board
        {0.3f, 1.0f, 0.0f, 0.0f}, // deepest at 0.3, so the press reads as one firm click
        {1.0f, 0.0f, 0.0f, 0.0f}, // and eases back up flush, so the finished board stays level
    });
}

AnimationCurve EndSpinIntro()
{
    // Starts from rest and ends at the middle turn's speed (slope 1.5 over 0.75 s = 720 deg/s).
    return AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.5f, 1.5f}});
}

AnimationCurve EndSpinMiddle()
{
    // One full-speed turn in 0.5 s (720 deg/s), so the spin peaks without a hitch.
    return AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
}

AnimationCurve EndSpinEnd()
{
    // Picks up at 720 deg/s (slope 2 over 1 s) and glides to a stop facing the player.
    return AnimationCurve({{0.0f, 0.0f, 2.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
}
} // namespace GameplayCurves
