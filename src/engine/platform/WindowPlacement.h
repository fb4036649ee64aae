#pragma once
// Where the window opens, and what is remembered of it between runs. Pure decisions on rectangles in
// the desktop's window units (origin top-left, as the window system reports them), so they are
// tested without a display; SdlWindow asks the displays and applies the answer.
//
// - A size from the command line is used as it is, centred on the first display.
// - What the last run left (<data>/window.json: position, size, full screen) comes next, if it is
//   sane: a size of at least kMinSide on each side that fits one of the displays, and a position
//   that leaves a grip of the window's top edge on that display. A stored value that is not is
//   ignored (the position alone when only the position is off-screen).
// - Otherwise the default size, shrunk to 90 % of the usable height at 9:16 when it does not fit
//   the usable bounds, centred.
#include "engine/math/Math.h"

#include <optional>
#include <string>
#include <vector>

struct WindowRect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};

/// What is remembered of the window.
struct RememberedWindow
{
    WindowRect rect; ///< the window's place and size when it was last windowed
    bool fullscreen = false;
};

namespace WindowPlacement
{
inline constexpr int kMinSide = 160;
/// A grip of the top edge at least this wide (and the title bar's height) must lie on a display.
inline constexpr int kGripWidth = 96, kGripHeight = 24;

/// `wanted` where it fits `usable`; else 90 % of the usable height at 9:16 (90 % of the usable width
/// where even that is too wide); centred in `usable` either way.
WindowRect FitToScreen(Vec2i wanted, const WindowRect& usable);

struct Request
{
    Vec2i size{540, 960};
    bool sizeGiven = false;                 ///< --size: exactly this, nothing remembered
    std::optional<RememberedWindow> stored; ///< what the last run left
    std::vector<WindowRect> displays;       ///< usable bounds of each display; the first is primary
};
struct Decision
{
    WindowRect rect;
    bool fullscreen = false;
    std::string note; ///< why a stored value was not used ("" when it was, or there was none)
};
/// Without any display known the wanted size is answered at (0, 0).
Decision Decide(const Request& request);

/// Reads the remembered window from `path`; nothing when the file is missing or holds no sane
/// values (a damaged file is set aside, as every save of the game).
std::optional<RememberedWindow> Load(const std::string& path);
/// Writes it atomically (temporary file, sync, rename); false with an error logged on failure.
bool Save(const std::string& path, const RememberedWindow& window);
} // namespace WindowPlacement
