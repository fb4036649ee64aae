#pragma once
// Keys and mouse buttons: down, up and held this frame, and the pointer position in screen pixels
// (origin bottom-left). The platform layer (or a test) feeds raw events; Engine::Step turns them
// into this frame's state before any component runs.
#include "engine/math/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Key : uint16_t
{
    None = 0,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Delete,
    Home,
    End,
    Count
};

class InputState
{
public:
    // Raw events (platform layer or tests)
    void PressKey(Key k);
    void ReleaseKey(Key k);
    void PressMouse(int button);
    void ReleaseMouse(int button);
    void MovePointer(Vec2 screenPixels);
    void Scroll(float delta) { m_pendingScroll += delta; }
    /// Text typed (UTF-8, after the keyboard layout and any input method): SDL text events or tests.
    void AddText(std::string_view utf8) { m_pendingText.append(utf8); }
    /// A file dropped onto the window (its path).
    void DropFile(std::string path) { m_pendingDrops.push_back(std::move(path)); }
    /// A key pressed and released within the same frame still reads as down this frame.
    void TapKey(Key k)
    {
        PressKey(k);
        ReleaseKey(k);
    }

    /// Turns queued events into this frame's state.
    void BeginFrame();

    bool GetKey(Key k) const { return m_held[Index(k)]; }
    bool GetKeyDown(Key k) const { return m_down[Index(k)]; }
    bool GetKeyUp(Key k) const { return m_up[Index(k)]; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && m_mouseHeld[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && m_mouseDown[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && m_mouseUp[b]; }
    Vec2 PointerPosition() const { return m_pointer; }
    float ScrollDelta() const { return m_scroll; }
    bool AnyKeyDown() const;
    /// The text typed since the last frame (UTF-8; empty when nothing was typed).
    const std::string& TextThisFrame() const { return m_text; }
    /// Paths of the files dropped onto the window since the last frame.
    const std::vector<std::string>& DroppedFiles() const { return m_drops; }

private:
    static size_t Index(Key k) { return size_t(k) < size_t(Key::Count) ? size_t(k) : 0; }
    struct Event
    {
        enum Kind : uint8_t
        {
            KeyDown,
            KeyUp,
            MouseDown,
            MouseUp
        } kind;
        uint16_t code;
    };
    std::vector<Event> m_events;
    std::array<bool, size_t(Key::Count)> m_held{}, m_down{}, m_up{};
    std::array<bool, 3> m_mouseHeld{}, m_mouseDown{}, m_mouseUp{};
    Vec2 m_pointer{0};
    float m_pendingScroll = 0, m_scroll = 0;
    std::string m_pendingText, m_text;
    std::vector<std::string> m_pendingDrops, m_drops;
};

namespace Input
{
const InputState& State();
inline bool GetKey(Key k)
{
    return State().GetKey(k);
}
inline bool GetKeyDown(Key k)
{
    return State().GetKeyDown(k);
}
inline bool GetKeyUp(Key k)
{
    return State().GetKeyUp(k);
}
inline bool GetMouseButton(int b)
{
    return State().GetMouseButton(b);
}
inline bool GetMouseButtonDown(int b)
{
    return State().GetMouseButtonDown(b);
}
inline bool GetMouseButtonUp(int b)
{
    return State().GetMouseButtonUp(b);
}
inline Vec2 MousePosition()
{
    return State().PointerPosition();
}
} // namespace Input
