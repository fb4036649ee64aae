#pragma once
// Fingers on the screen, fed by the mouse (left button as finger 0) and by touch events.
// Finger-down listeners are notified in the frame's touch phase, before any per-frame call.
#include "engine/math/Math.h"

#include <functional>
#include <vector>

class InputState;
class Camera;

struct Finger
{
    int id = 0;                  ///< 0 for the mouse; touch ids otherwise
    Vec2 startScreenPosition{0}; ///< pixels, origin bottom-left
    Vec2 screenPosition{0};
    Vec2 lastScreenPosition{0};
    double startTime = 0; ///< real time of the press
    bool startedOverUi = false;
    bool down = false; ///< pressed this frame
    bool up = false;   ///< released this frame (kept one frame, then removed)
};

class TouchService
{
public:
    void FingerDown(int id, Vec2 pos);
    void FingerMove(int id, Vec2 pos);
    void FingerUp(int id, Vec2 pos);
    /// Treat mouse button 0 as finger 0 (on by default).
    void SetSimulateWithMouse(bool on) { m_simulateMouse = on; }

    /// Advances fingers for a new frame from the queued touch events and the mouse.
    void BeginFrame(const InputState& input, double realTime);
    /// Calls the finger-down listeners for fingers pressed this frame.
    void Dispatch();

    /// Fingers touching the screen (including those lifted this frame).
    const std::vector<Finger>& Fingers() const { return m_fingers; }
    int AddFingerDownListener(std::function<void(const Finger&)> f);
    void RemoveFingerDownListener(int id);

    /// Whether a screen point is over a UI element (answered by the UI toolkit once it exists).
    bool IsOverUi(Vec2 screenPos) const { return m_overUi && m_overUi(screenPos); }
    void SetOverUiQuery(std::function<bool(Vec2)> q) { m_overUi = std::move(q); }

    /// The ray from `camera` through the finger's start point.
    static Ray StartRay(const Camera& camera, const Finger& finger);

private:
    Finger* FindFinger(int id);
    struct Raw
    {
        enum Kind
        {
            Down,
            Move,
            Up
        } kind;
        int id;
        Vec2 pos;
    };
    std::vector<Raw> m_raw;
    std::vector<Finger> m_fingers;
    std::vector<std::pair<int, std::function<void(const Finger&)>>> m_listeners;
    std::function<bool(Vec2)> m_overUi;
    int m_nextListener = 1;
    bool m_simulateMouse = true;
};
