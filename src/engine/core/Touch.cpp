/*
 * Queues raw touch events as they arrive and turns them into per-frame finger state. BeginFrame
 * drops the fingers lifted last frame, replays the queue, then reads the mouse. Dispatch has to
 * follow it in the same frame, because the next BeginFrame clears the down flags it looks for.
 */
#include "engine/core/Touch.h"

#include "engine/core/Input.h"
#include "engine/render/Camera.h"

#include <algorithm>

void TouchService::FingerDown(int id, Vec2 pos)
{
    m_raw.push_back({Raw::Down, id, pos});
}
void TouchService::FingerMove(int id, Vec2 pos)
{
    m_raw.push_back({Raw::Move, id, pos});
}
void TouchService::FingerUp(int id, Vec2 pos)
{
    m_raw.push_back({Raw::Up, id, pos});
}

Finger* TouchService::FindFinger(int id)
{
    for (auto& f : m_fingers)
        if (f.id == id) return &f;
    return nullptr;
}

void TouchService::BeginFrame(const InputState& input, double realTime)
{
    // Fingers lifted last frame are gone now.
    std::erase_if(m_fingers, [](const Finger& f) { return f.up; });
    for (auto& f : m_fingers)
    {
        f.down = false;
        // Saved before the new events are applied, so the difference to screenPosition is this
        // frame's movement.
        f.lastScreenPosition = f.screenPosition;
    }
    auto press = [&](int id, Vec2 pos)
    {
        if (FindFinger(id)) return;
        Finger f;
        f.id = id;
        f.startScreenPosition = f.screenPosition = f.lastScreenPosition = pos;
        f.startTime = realTime;
        f.startedOverUi = IsOverUi(pos);
        f.down = true;
        m_fingers.push_back(f);
    };
    // Replayed in arrival order: a press and a lift queued in one frame leave a finger with both
    // down and up set, which Dispatch still announces. A move or lift with no matching finger is
    // dropped.
    for (const Raw& r : m_raw)
    {
        if (r.kind == Raw::Down)
            press(r.id + 1, r.pos); // touch ids start at 1; 0 is the mouse
        else if (Finger* f = FindFinger(r.id + 1))
        {
            f->screenPosition = r.pos;
            if (r.kind == Raw::Up) f->up = true;
        }
    }
    m_raw.clear();
    if (m_simulateMouse)
    {
        Vec2 p = input.PointerPosition();
        if (input.GetMouseButtonDown(0)) press(0, p);
        if (Finger* f = FindFinger(0))
        {
            f->screenPosition = p;
            if (!input.GetMouseButton(0)) f->up = true;
        }
    }
}

void TouchService::Dispatch()
{
    std::vector<Finger> downs;
    for (auto& f : m_fingers)
        if (f.down) downs.push_back(f);
    if (downs.empty()) return;
    // Callbacks may add or remove listeners, which would upset a loop over m_listeners itself;
    // those added now wait for the next Dispatch.
    auto listeners = m_listeners;
    for (const Finger& f : downs)
        for (auto& [id, fn] : listeners)
        {
            // A listener removed by an earlier one hears nothing more.
            const int lid = id;
            if (std::any_of(m_listeners.begin(), m_listeners.end(),
                            [lid](auto& p) { return p.first == lid; }))
                fn(f);
        }
}

int TouchService::AddFingerDownListener(std::function<void(const Finger&)> f)
{
    m_listeners.emplace_back(m_nextListener, std::move(f));
    // Ids start at 1 and count upward, so removing a listener does not free its id for another.
    return m_nextListener++;
}

void TouchService::RemoveFingerDownListener(int id)
{
    std::erase_if(m_listeners, [id](auto& p) { return p.first == id; });
}

Ray TouchService::StartRay(const Camera& camera, const Finger& finger)
{
    return camera.ScreenPointToRay(finger.startScreenPosition);
}
