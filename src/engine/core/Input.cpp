/*
 * Queues key and mouse-button events and replays them in order in BeginFrame, which updates the
 * held state and marks the changes seen since the last frame. Pointer moves skip the queue and
 * show at once.
 */
#include "engine/core/Input.h"

void InputState::PressKey(Key k)
{
    m_events.push_back({Event::KeyDown, uint16_t(k)});
}
void InputState::ReleaseKey(Key k)
{
    m_events.push_back({Event::KeyUp, uint16_t(k)});
}
void InputState::PressMouse(int b)
{
    if (b >= 0 && b < 3) m_events.push_back({Event::MouseDown, uint16_t(b)});
}
void InputState::ReleaseMouse(int b)
{
    if (b >= 0 && b < 3) m_events.push_back({Event::MouseUp, uint16_t(b)});
}
void InputState::MovePointer(Vec2 p)
{
    m_pointer = p;
}

void InputState::BeginFrame()
{
    m_down.fill(false);
    m_up.fill(false);
    m_mouseDown.fill(false);
    m_mouseUp.fill(false);
    for (const Event& e : m_events)
    {
        switch (e.kind)
        {
        case Event::KeyDown:
            // Only a change from released counts as down, so repeated presses of a held key are
            // ignored. A tap sets both down and up and ends not held.
            if (!m_held[e.code]) m_down[e.code] = true;
            m_held[e.code] = true;
            break;
        case Event::KeyUp:
            if (m_held[e.code]) m_up[e.code] = true;
            m_held[e.code] = false;
            break;
        case Event::MouseDown:
            if (!m_mouseHeld[e.code]) m_mouseDown[e.code] = true;
            m_mouseHeld[e.code] = true;
            break;
        case Event::MouseUp:
            if (m_mouseHeld[e.code]) m_mouseUp[e.code] = true;
            m_mouseHeld[e.code] = false;
            break;
        }
    }
    m_events.clear();
    m_scroll = m_pendingScroll;
    m_pendingScroll = 0;
    // Swapping publishes the pending text and leaves last frame's buffer to be cleared and reused.
    m_text.swap(m_pendingText);
    m_pendingText.clear();
    m_drops.swap(m_pendingDrops);
    m_pendingDrops.clear();
}

bool InputState::AnyKeyDown() const
{
    for (bool b : m_down)
        if (b) return true;
    return m_mouseDown[0] || m_mouseDown[1] || m_mouseDown[2];
}
