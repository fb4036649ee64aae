// Where the window opens: the default size fitted to the screen, --size as given, and the window the
// last run left, unless what is stored is damaged or off every screen.
#include "engine/platform/WindowPlacement.h"
#include "engine/core/Log.h"

#include "engine/EngineTestSupport.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace
{
std::string Str(const WindowRect& r)
{
    return Cat(r.x, ",", r.y, " ", r.width, "x", r.height);
}
} // namespace

TEST(WindowPlacement, TheFirstWindowFitsTheScreenItOpensOn)
{
    // Worked for the laptop row: 960 is taller than 741, so the height becomes 90 % of 741,
    // rounded to 667, and the width 667 * 9 / 16 = 375. Centring adds half of the space left to
    // the area's own origin: x = (1366 - 375) / 2 = 495 and y = 27 + (741 - 667) / 2 = 64.
    const struct
    {
        WindowRect usable;
        WindowRect expected;
    } cases[] = {
        {{0, 0, 1920, 1050}, {690, 45, 540, 960}},    // fits: as it is, centred
        {{0, 27, 1366, 741}, {495, 64, 375, 667}},    // a laptop under its top bar: 90 % of 741 at 9:16
        {{1920, 0, 1280, 900}, {2332, 45, 456, 810}}, // a second display, its left edge not at 0
        {{0, 0, 400, 1000}, {20, 180, 360, 640}},     // narrow and tall: 90 % of the width at 9:16
    };
    for (const auto& c : cases)
    {
        const WindowRect r = WindowPlacement::FitToScreen({540, 960}, c.usable);
        EXPECT_EQ(r, c.expected) << Str(c.usable) << " gave " << Str(r);
        EXPECT_LE(r.height, c.usable.height);
        EXPECT_LE(r.width, c.usable.width);
    }
}

TEST(WindowPlacement, ARememberedWindowIsUsedOnlyWhenSaneAndOnAScreen)
{
    // Two displays side by side, the second starting at x 1366 where the first ends. Fallback
    // positions below are centred on the first: 400x600 lands at x (1366 - 400) / 2 = 483 and y 27
    // + (741 - 600) / 2 = 97, halves dropped.
    const std::vector<WindowRect> displays = {{0, 27, 1366, 741}, {1366, 0, 1920, 1080}};
    auto stored = [](WindowRect r, bool full = false) { return RememberedWindow{r, full}; };
    const struct
    {
        const char* what;
        std::optional<RememberedWindow> stored;
        bool sizeGiven;
        // An unusable position costs a stored window its place but not its size, while an unusable
        // size discards both and gives the fitted default, 495,64 375x667.
        WindowRect expected;
        bool fullscreen;
        bool noted;
    } cases[] = {
        {"nothing stored", std::nullopt, false, {495, 64, 375, 667}, false, false},
        {"on the laptop", stored({100, 40, 400, 600}), false, {100, 40, 400, 600}, false, false},
        {"on the second screen, in full screen",
         stored({2000, 50, 540, 960}, true),
         false,
         {2000, 50, 540, 960},
         true,
         false},
        {"partly off the right edge, its top edge grippable",
         stored({3100, 50, 540, 960}),
         false,
         {3100, 50, 540, 960},
         false,
         false},
        {"off every screen", stored({9000, 9000, 400, 600}), false, {483, 97, 400, 600}, false, true},
        {"above the screens: no title bar to grab",
         stored({100, -590, 400, 600}),
         false,
         {483, 97, 400, 600},
         false,
         true},
        {"too small", stored({100, 40, 20, 30}), false, {495, 64, 375, 667}, false, true},
        {"negative size", stored({100, 40, -400, 600}), false, {495, 64, 375, 667}, false, true},
        {"larger than every screen", stored({0, 0, 5000, 5000}), false, {495, 64, 375, 667}, false, true},
        {"--size wins (taller than the screen: the title bar stays on it)",
         stored({100, 40, 400, 600}, true),
         true,
         {413, 27, 540, 960},
         false,
         false},
    };
    for (const auto& c : cases)
    {
        WindowPlacement::Request r;
        r.size = {540, 960};
        // A given size sets the stored window aside, its full screen flag included. 540x960 is
        // then kept although the laptop has 741 rows: centring would put the top edge above the
        // usable area, so y stays at 27.
        r.sizeGiven = c.sizeGiven;
        r.stored = c.stored;
        r.displays = displays;
        const WindowPlacement::Decision d = WindowPlacement::Decide(r);
        EXPECT_EQ(d.rect, c.expected) << c.what << ": " << Str(d.rect);
        EXPECT_EQ(d.fullscreen, c.fullscreen) << c.what;
        // A note is expected where a stored window was rejected or moved; an empty store and an
        // explicit size stay silent.
        EXPECT_EQ(!d.note.empty(), c.noted) << c.what << ": " << d.note;
    }
}

TEST(WindowPlacement, TheWindowFileRoundTripsAndADamagedOneIsIgnored)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / Cat("jw_window_", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "window.json").string();
    EXPECT_FALSE(WindowPlacement::Load(path)) << "no file yet";
    ASSERT_TRUE(WindowPlacement::Save(path, {{12, 34, 480, 854}, true}));
    const auto back = WindowPlacement::Load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rect, (WindowRect{12, 34, 480, 854}));
    EXPECT_TRUE(back->fullscreen);

    Log::Capture capture;
    std::filesystem::remove(path + ".bak");
    // The temporary stream closes at the end of the statement, so the cut-off JSON is on disk
    // before Load reads it.
    std::ofstream(path, std::ios::trunc) << "{\"X\": 12, \"Width\": 4";
    EXPECT_FALSE(WindowPlacement::Load(path));
    // Named as the window's file, not as the save game.
    EXPECT_TRUE(capture.Contains("Window placement file"));
    EXPECT_TRUE(capture.Contains("the window opens at its default size"));
    EXPECT_FALSE(capture.Contains("the game starts from defaults"));
    std::ofstream(path, std::ios::trunc) << "{\"X\": 1, \"Y\": 2}"; // no size
    EXPECT_FALSE(WindowPlacement::Load(path));
    fs::remove_all(dir);
}
