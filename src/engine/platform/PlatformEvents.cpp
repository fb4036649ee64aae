/*
 * Translates SDL events into the engine's input, touch, screen and pause state. Handle picks the
 * event apart and passes plain values to small methods, which convert coordinates to screen pixels
 * with a bottom-left origin and write to the engine. Minimising, focus and the hold-still setting
 * are kept as separate flags that meet in ApplyPause, the one place that changes the engine's
 * pause. Requests to close and exposed windows are just noted in flags. The safe area is parsed
 * from a text option and worked out again at each accepted resize.
 */
#include "engine/platform/PlatformEvents.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

Key KeyFromSdl(int k)
{
    // SDL's codes for letters, digits and F1 to F12 each run without gaps, so an offset is enough:
    // SDLK_c is 2 past SDLK_a and becomes Key::A + 2. This needs the same unbroken runs in Key.
    if (k >= SDLK_a && k <= SDLK_z) return Key(uint16_t(Key::A) + uint16_t(k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(uint16_t(Key::Num0) + uint16_t(k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(uint16_t(Key::F1) + uint16_t(k - SDLK_F1));
    switch (k)
    {
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_RSHIFT:
        return Key::RightShift;
    case SDLK_LCTRL:
        return Key::LeftCtrl;
    case SDLK_RCTRL:
        return Key::RightCtrl;
    case SDLK_LALT:
        return Key::LeftAlt;
    case SDLK_RALT:
        return Key::RightAlt;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    // KeyChanged drops Key::None, so unlisted keys have no effect.
    default:
        return Key::None;
    }
}

// ---------------------------------------------------------------- safe area

std::optional<SafeAreaInsets> SafeAreaInsets::Parse(const std::string& spec, std::string& error)
{
    // Presets: a phone's status strip or home bar, about 5 % of the long side.
    SafeAreaInsets s;
    s.fractions = true;
    if (spec == "top")
    {
        s.top = 0.054f;
        return s;
    }
    if (spec == "bottom")
    {
        s.bottom = 0.042f;
        return s;
    }
    if (spec == "left")
    {
        s.left = 0.054f;
        return s;
    }
    if (spec == "right")
    {
        s.right = 0.054f;
        return s;
    }
    // No preset matched, so the rest is read as whole pixels rather than shares of the long side.
    s.fractions = false;
    std::vector<std::string> parts;
    // Splits at the commas and keeps empty parts, so "1,2,,4" yields four parts and then fails on
    // the empty third, while "1,2,3" fails on the count.
    for (size_t pos = 0;;)
    {
        size_t end = spec.find(',', pos);
        parts.push_back(spec.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    float v[4] = {};
    bool ok = parts.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i)
    {
        const std::string& part = parts[i];
        long n = -1;
        auto r = std::from_chars(part.data(), part.data() + part.size(), n);
        // The number must fill the whole part: from_chars stops at the first character it can't
        // use, so "12px" leaves ptr short of the end. It also accepts a minus sign, hence the test
        // against 0.
        ok = !part.empty() && r.ec == std::errc() && r.ptr == part.data() + part.size() && n >= 0 &&
             n <= 16384;
        v[i] = float(n);
    }
    if (!ok)
    {
        error =
            "--safe-area takes top, bottom, left, right or LEFT,BOTTOM,RIGHT,TOP insets in pixels, not '" +
            spec + "'";
        return std::nullopt;
    }
    // The order is that of the option: "0,34,0,44" means 34 pixels at the bottom and 44 at the
    // top.
    s.left = v[0];
    s.bottom = v[1];
    s.right = v[2];
    s.top = v[3];
    return s;
}

Rect SafeAreaInsets::On(int width, int height) const
{
    const float w = float(std::max(0, width)), h = float(std::max(0, height));
    const float longSide = std::max(w, h);
    // Shares are taken of the long side for all four edges, then rounded to whole pixels. The
    // "top" preset on 1080 x 1920 gives 0.054 * 1920 = 103.68, so 104, and a safe area of 1080 x
    // 1816 starting at the bottom-left corner.
    auto px = [&](float v) { return fractions ? std::round(v * longSide) : v; };
    float l = px(left), b = px(bottom), r = px(right), t = px(top);
    // Insets wider than the screen leave an empty safe area, never a negative one.
    float x = std::min(l, w), y = std::min(b, h);
    return {x, y, std::max(0.0f, w - l - r), std::max(0.0f, h - b - t)};
}

// ---------------------------------------------------------------- events

void PlatformEvents::ApplySafeArea(ScreenState& s) const
{
    s.safeAreaSimulated = m_insets.has_value();
    s.safeArea = m_insets ? m_insets->On(s.width, s.height) : Rect{0, 0, float(s.width), float(s.height)};
}

void PlatformEvents::Resize(Engine& engine, int width, int height)
{
    // Returning here keeps the last real size, so nothing is refitted to an empty screen.
    if (width <= 0 || height <= 0) return; // minimised windows report 0 x 0 on some systems
    ScreenState& s = engine.Screen();
    const bool changed = s.width != width || s.height != height;
    s.width = width;
    s.height = height;
    // Has to follow the new width and height, since the insets are worked out from them.
    ApplySafeArea(s);
    // Called last, so the callback finds size and safe area already up to date, and skipped when
    // the size is the same.
    if (changed && m_refit) m_refit(width, height);
}

void PlatformEvents::SetMinimised(Engine& engine, bool on)
{
    if (m_minimised == on) return;
    m_minimised = on;
    ApplyPause(engine);
}

void PlatformEvents::SetFocused(Engine& engine, bool on)
{
    if (m_focused == on) return;
    m_focused = on;
    ApplyPause(engine);
}

void PlatformEvents::SetHoldsStillInBackground(Engine& engine, bool on)
{
    // No early return is needed for an unchanged value: ApplyPause itself does nothing when the
    // pause state stays as it is.
    m_holdStill = on;
    ApplyPause(engine);
}

void PlatformEvents::ApplyPause(Engine& engine)
{
    const bool paused = Paused();
    // Several flags can change without altering the outcome, such as losing the focus while
    // already minimised; audio, haptics and the log are touched just on a real change.
    if (engine.Time().paused == paused) return;
    engine.Time().paused = paused;
    engine.Audio().SetPaused(paused);
    // A controller must not go on buzzing for a screw that holds still in the background; a held
    // screw button renews the buzz once the game goes on.
    if (paused) engine.Haptics().StopContinuous();
    Log::Info(paused ? (m_minimised ? "Window minimised: the game holds still"
                                    : "Window lost the focus: the game holds still")
                     : "Window back: the game goes on");
}

namespace
{
/// Window units from the top-left to screen pixels from the bottom-left.
Vec2 ToScreen(const ScreenState& screen, Vec2 windowPos, Vec2 windowSize)
{
    // Window units and pixels differ on high-density displays. With an 800 x 600 window on a 1600
    // x 1200 screen both factors are 2, and the half unit aims at the middle of the window unit:
    // (0, 0) becomes (1, 1199). An unknown window size of 0 falls back to a factor of 1.
    float sx = windowSize.x > 0 ? float(screen.width) / windowSize.x : 1.0f;
    float sy = windowSize.y > 0 ? float(screen.height) / windowSize.y : 1.0f;
    return {(windowPos.x + 0.5f) * sx, float(screen.height) - (windowPos.y + 0.5f) * sy};
}
} // namespace

void PlatformEvents::PointerMoved(Engine& engine, Vec2 windowPos, Vec2 windowSize)
{
    engine.Input().MovePointer(ToScreen(engine.Screen(), windowPos, windowSize));
}

void PlatformEvents::MouseButton(Engine& engine, int button, bool down, Vec2 windowPos, Vec2 windowSize)
{
    // Handle passes -1 for buttons other than left, right and middle, and they end here.
    if (button < 0 || button > 2) return;
    InputState& in = engine.Input();
    // The pointer moves first, so the press or release takes place where the event happened even
    // if no motion event came before it.
    in.MovePointer(ToScreen(engine.Screen(), windowPos, windowSize));
    if (down)
        in.PressMouse(button);
    else
        in.ReleaseMouse(button);
}

void PlatformEvents::KeyChanged(Engine& engine, Key key, bool down, bool repeat)
{
    // Auto-repeat is dropped so that a held key counts as one press; releases of known keys always
    // go through, so no key stays stuck.
    if (key == Key::None || (down && repeat)) return;
    if (down)
        engine.Input().PressKey(key);
    else
        engine.Input().ReleaseKey(key);
}

void PlatformEvents::TouchFinger(Engine& engine, FingerPhase phase, int64_t fingerId, Vec2 n)
{
    // Finger 0 is the mouse; touch ids start at 1.
    const ScreenState& s = engine.Screen();
    // The mask keeps 30 bits, so the result is positive and fits an int even after adding 1.
    int id = 1 + int(fingerId & 0x3FFFFFFF);
    // SDL gives touch positions as 0 to 1 from the top-left, so y is turned over: (0.5, 0.25) on a
    // 1000 x 2000 screen is (500, 1500).
    Vec2 p{n.x * float(s.width), (1.0f - n.y) * float(s.height)};
    switch (phase)
    {
    case FingerPhase::Down:
        engine.Touch().FingerDown(id, p);
        break;
    case FingerPhase::Move:
        engine.Touch().FingerMove(id, p);
        break;
    case FingerPhase::Up:
        engine.Touch().FingerUp(id, p);
        break;
    }
}

void PlatformEvents::Handle(const SDL_Event& e, Engine& engine)
{
    auto windowSize = [](Uint32 windowId)
    {
        int w = 0, h = 0;
        // The size stays 0 x 0 when the window no longer exists, which ToScreen copes with.
        if (SDL_Window* win = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(win, &w, &h);
        return Vec2(float(w), float(h));
    };
    switch (e.type)
    {
    case SDL_QUIT:
        m_close = true;
        break;
    case SDL_WINDOWEVENT:
        // These events can leave the window's contents out of date. The flag is raised apart from
        // the switch below because some of them also change the pause state or the size.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            m_exposed = true;
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_CLOSE:
            m_close = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        // A hidden window counts as minimised, and any of shown, restored or maximised ends that
        // state.
        case SDL_WINDOWEVENT_HIDDEN:
            SetMinimised(engine, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetMinimised(engine, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocused(engine, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocused(engine, true);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        {
            int w = e.window.data1, h = e.window.data2;
            // The event carries window units, while the screen state needs pixels, so the drawable
            // size replaces them when the window can be found.
            if (SDL_Window* win = SDL_GetWindowFromID(e.window.windowID)) SDL_GL_GetDrawableSize(win, &w, &h);
            Resize(engine, w, h);
            break;
        }
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        KeyChanged(engine, KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    // Mouse events that SDL makes up from touches are skipped: the fingers arrive on their own.
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            PointerMoved(engine, {float(e.motion.x), float(e.motion.y)}, windowSize(e.motion.windowID));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID)
        {
            // The engine numbers the buttons 0 left, 1 right, 2 middle, unlike SDL, where the
            // middle one comes before the right.
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            MouseButton(engine, b, e.type == SDL_MOUSEBUTTONDOWN, {float(e.button.x), float(e.button.y)},
                        windowSize(e.button.windowID));
        }
        break;
    case SDL_MOUSEWHEEL:
        // With a flipped wheel, as in natural scrolling, SDL reports the opposite sign; negating
        // it gives the same meaning for both settings.
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
            engine.Input().Scroll(
                float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
        break;
    case SDL_TEXTINPUT: // committed text, also what an input method composed
        engine.Input().AddText(e.text.text);
        break;
    case SDL_DROPFILE:
        if (e.drop.file)
        {
            engine.Input().DropFile(e.drop.file);
            // SDL2 hands the file name over to the receiver of the event, so it must be freed
            // here, after its last use.
            SDL_free(e.drop.file);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        TouchFinger(engine,
                    e.type == SDL_FINGERDOWN     ? FingerPhase::Down
                    : e.type == SDL_FINGERMOTION ? FingerPhase::Move
                                                 : FingerPhase::Up,
                    int64_t(e.tfinger.fingerId), {e.tfinger.x, e.tfinger.y});
        break;
    default:
        break;
    }
}
