#pragma once
// Game clock (scaled) and real clock (unscaled), advanced once per frame by Engine::Step.
#include <cstdint>

struct TimeState
{
    double time = 0;             ///< game seconds since start (scaled)
    double realTime = 0;         ///< real seconds since start (unscaled)
    float deltaTime = 0;         ///< game seconds of this frame
    float unscaledDeltaTime = 0; ///< real seconds of this frame (0 while paused)
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    uint64_t frameCount = 0; ///< frames stepped so far (the current frame's number)
    bool paused = false;     ///< window minimised or without focus: no time passes
};

namespace Time
{
const TimeState& State();
inline float DeltaTime()
{
    return State().deltaTime;
}
inline float UnscaledDeltaTime()
{
    return State().unscaledDeltaTime;
}
inline double GameTime()
{
    return State().time;
}
inline double RealTime()
{
    return State().realTime;
}
inline uint64_t FrameCount()
{
    return State().frameCount;
}
inline float TimeScale()
{
    return State().timeScale;
}
void SetTimeScale(float s);
} // namespace Time
