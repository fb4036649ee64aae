#pragma once
// Turns SDL events into the engine's input and screen facts:
//   keys and mouse buttons -> InputState (pointer in pixels, origin bottom-left: SDL's y is flipped)
//   touch fingers          -> TouchService (SDL's normalised positions scaled to the screen; the
//                             mouse events SDL synthesises from touches are ignored)
//   size changes           -> ScreenState width, height and safe area, then the refit callback
//   minimise / restore,    -> TimeState::paused and IAudio::SetPaused (game time, tweens, sounds
//   focus lost / gained       and music hold still while the window is minimised or has no focus)
//   close, quit            -> CloseRequested()
// Works without a window, so tests can feed it made-up events.
#include "engine/math/Math.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class Engine;
struct ScreenState;
union SDL_Event;
enum class Key : uint16_t;

/// Insets of a simulated notch, kept across size changes. Presets are fractions of the screen
/// (a phone's status area); explicit insets are pixels.
struct SafeAreaInsets
{
    float left = 0, bottom = 0, right = 0, top = 0;
    bool fractions = false;

    /// "top", "bottom", "left", "right" or "L,B,R,T" pixels (whole numbers, 0 or more); nothing and
    /// `error` set otherwise.
    static std::optional<SafeAreaInsets> Parse(const std::string& spec, std::string& error);
    /// The safe rectangle on a screen of this size (origin bottom-left; never negative).
    Rect On(int width, int height) const;
};

enum class FingerPhase : uint8_t
{
    Down,
    Move,
    Up
};

class PlatformEvents
{
public:
    /// Decodes one SDL event into the calls below.
    void Handle(const SDL_Event& e, Engine& engine);

    // What the events mean. Window positions are in window units from the top-left corner, as SDL
    // reports them; `windowSize` is the window's size in the same units.
    void PointerMoved(Engine& engine, Vec2 windowPos, Vec2 windowSize);
    /// Button 0 left, 1 right, 2 middle.
    void MouseButton(Engine& engine, int button, bool down, Vec2 windowPos, Vec2 windowSize);
    void KeyChanged(Engine& engine, Key key, bool down, bool repeat);
    /// A touch finger; `normalised` is 0-1 across the window from the top-left.
    void TouchFinger(Engine& engine, FingerPhase phase, int64_t fingerId, Vec2 normalised);
    void SetMinimised(Engine& engine, bool on);
    /// The window lost (false) or regained (true) the keyboard focus.
    void SetFocused(Engine& engine, bool on);

    bool CloseRequested() const { return m_close; }
    void RequestClose() { m_close = true; }
    bool Minimised() const { return m_minimised; }
    bool Focused() const { return m_focused; }
    /// The game holds still: minimised, hidden or without focus (while it holds still in the
    /// background).
    bool Paused() const { return m_holdStill && (m_minimised || !m_focused); }
    /// On (the default): the game holds still in the background, as above. Off for the built-in
    /// player's runs and fixed-step runs: what happens by frame N must not depend on which other
    /// windows share the display and take the focus.
    void SetHoldsStillInBackground(Engine& engine, bool on);
    /// True once after the window's contents may have been lost (exposed, shown, restored, resized):
    /// the next frame must be drawn even if nothing in the game changed.
    bool TakeExposed()
    {
        const bool e = m_exposed;
        m_exposed = false;
        return e;
    }

    /// Called after the screen size changed (new width and height in pixels): refit cameras here.
    void SetRefitCallback(std::function<void(int, int)> f) { m_refit = std::move(f); }
    /// A simulated notch; nothing: the whole screen is safe.
    void SetSimulatedSafeArea(std::optional<SafeAreaInsets> insets) { m_insets = insets; }
    /// New drawable size: updates the screen facts and calls the refit callback when it changed.
    void Resize(Engine& engine, int width, int height);
    /// Fills the safe area of `screen` for its current size.
    void ApplySafeArea(ScreenState& screen) const;

private:
    void ApplyPause(Engine& engine);
    bool m_close = false;
    bool m_minimised = false;
    bool m_focused = true;
    bool m_holdStill = true;
    bool m_exposed = false;
    std::optional<SafeAreaInsets> m_insets;
    std::function<void(int, int)> m_refit;
};

/// Key of an SDL key code (Key::None for keys the engine does not know).
Key KeyFromSdl(int sdlKeycode);
