/*
 * Chooses where the window opens and reads and writes the remembered placement. Decide tries its
 * sources in order: a size given for this run, the stored rectangle if it still suits the
 * displays, then the default size fitted to the primary display. Load does not judge the numbers
 * it reads; Decide checks them against the displays.
 */
#include "engine/platform/WindowPlacement.h"

#include "engine/core/Log.h"
#include "engine/services/Preferences.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace WindowPlacement
{
namespace
{
// A 540x960 window on a 1920x1080 display at 0,0 lands at 690,60.
WindowRect Centred(int width, int height, const WindowRect& in)
{
    // A window larger than the screen keeps its top-left corner (and its title bar) on it.
    return {std::max(in.x, in.x + (in.width - width) / 2), std::max(in.y, in.y + (in.height - height) / 2),
            width, height};
}

bool Fits(Vec2i size, const WindowRect& d)
{
    return size.x <= d.width && size.y <= d.height;
}

/// Whether a grip of the window's top edge lies on the display.
bool GripOn(const WindowRect& w, const WindowRect& d)
{
    // Intersects the top strip of the window with the display. The strip must be visible at its
    // full height, so a window whose top lies above the display fails, while a window narrower
    // than the grip need only show its whole width.
    const int left = std::max(w.x, d.x), right = std::min(w.x + w.width, d.x + d.width);
    const int top = std::max(w.y, d.y), bottom = std::min(w.y + kGripHeight, d.y + d.height);
    return right - left >= std::min(kGripWidth, w.width) && bottom - top >= kGripHeight;
}
} // namespace

WindowRect FitToScreen(Vec2i wanted, const WindowRect& usable)
{
    if (Fits(wanted, usable)) return Centred(wanted.x, wanted.y, usable);
    // Takes nine tenths of the height in 9:16 shape: a usable 1366x768 gives 389x691. If that is
    // too wide, the width leads instead: a usable 400x1000 first gives 506x900, then 360x640.
    int height = int(std::lround(0.9 * usable.height));
    int width = int(std::lround(height * 9.0 / 16.0));
    if (width > usable.width)
    {
        width = int(std::lround(0.9 * usable.width));
        height = int(std::lround(width * 16.0 / 9.0));
    }
    return Centred(std::max(1, width), std::max(1, height), usable);
}

Decision Decide(const Request& r)
{
    Decision d;
    if (r.displays.empty())
    {
        // With no display known there is nothing to fit or centre on, so the requested size is
        // used unchanged.
        d.rect = {0, 0, r.size.x, r.size.y};
        return d;
    }
    const WindowRect& primary = r.displays.front();
    // A given size overrides the stored window and is not shrunk, even if it is larger than the
    // display.
    if (r.sizeGiven)
    {
        d.rect = Centred(r.size.x, r.size.y, primary);
        return d;
    }
    if (r.stored)
    {
        const WindowRect& s = r.stored->rect;
        // Rejects sizes that are too small or absurdly large, such as those from a damaged file,
        // before they are compared with the displays.
        const bool sane =
            s.width >= kMinSide && s.height >= kMinSide && s.width <= 16384 && s.height <= 16384;
        const WindowRect* home = nullptr;
        // `home` only records that some display can hold the window and shows its grip; the stored
        // rectangle is then used as it is.
        for (const WindowRect& display : r.displays)
            if (sane && GripOn(s, display) && Fits({s.width, s.height}, display)) home = &display;
        if (home)
        {
            d.rect = s;
            d.fullscreen = r.stored->fullscreen;
            return d;
        }
        const bool sizeFits = sane && std::any_of(r.displays.begin(), r.displays.end(),
                                                  [&](const WindowRect& x) {
                                                      return Fits({s.width, s.height}, x);
                                                  });
        // The window moves to the primary display, so its size has to fit there. A 540x960 window
        // remembered at x = 2500 with only a 1920x1080 display left is centred at 690,60 and keeps
        // its full screen state.
        if (sizeFits && Fits({s.width, s.height}, primary))
        {
            d.rect = Centred(s.width, s.height, primary);
            d.fullscreen = r.stored->fullscreen;
            d.note = Cat("the remembered position ", s.x, ",", s.y, " is off the screens; centred");
            return d;
        }
        d.note = Cat("the remembered size ", s.width, "x", s.height, " does not fit the screen; not used");
    }
    d.rect = FitToScreen(r.size, primary);
    return d;
}

std::optional<RememberedWindow> Load(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    FilePreferencesOptions how;
    how.kind = "Window placement file";
    how.fallback = "the window opens at its default size";
    FilePreferences file(path, how);
    // All four numbers are required, since a partial rectangle is no use. "Fullscreen" may be
    // absent.
    for (const char* key : {"X", "Y", "Width", "Height"})
        if (!file.HasKey(key)) return std::nullopt;
    RememberedWindow w;
    w.rect = {file.GetInt("X"), file.GetInt("Y"), file.GetInt("Width"), file.GetInt("Height")};
    w.fullscreen = file.GetInt("Fullscreen") != 0;
    return w;
}

bool Save(const std::string& path, const RememberedWindow& w)
{
    FilePreferences file(path);
    // Clears the old keys first, so the file holds only the five values written here.
    file.DeleteAll();
    file.SetInt("X", w.rect.x);
    file.SetInt("Y", w.rect.y);
    file.SetInt("Width", w.rect.width);
    file.SetInt("Height", w.rect.height);
    file.SetInt("Fullscreen", w.fullscreen ? 1 : 0);
    return file.Flush();
}
} // namespace WindowPlacement
