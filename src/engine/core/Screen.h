#pragma once
// Facts about the screen the game draws on (the window, or the simulated one when headless).
#include "engine/math/Math.h"

enum class ScreenOrientation
{
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight
};
enum class PlatformKind
{
    Desktop,
    Android,
    IPhone,
    Editor
};

struct ScreenState
{
    int width = 540;
    int height = 960;
    float dpi = 160;
    Rect safeArea{0, 0, 540, 960}; ///< pixels, origin bottom-left
    bool safeAreaSimulated = false;
    int targetFrameRate = 60;
    bool vsync = false;
    int msaaSamples = 4;
    bool fullscreen = false;
    PlatformKind platform = PlatformKind::Desktop;

    float Aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
    ScreenOrientation Orientation() const
    {
        return height >= width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    }
};

namespace Screen
{
ScreenState& State();
inline int Width()
{
    return State().width;
}
inline int Height()
{
    return State().height;
}
inline Rect SafeArea()
{
    return State().safeArea;
}
} // namespace Screen
