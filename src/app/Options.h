#pragma once
// The command line of the joinwright executable.
#include "engine/platform/PlatformEvents.h"

#include <optional>
#include <string>
#include <vector>

struct Options
{
    bool help = false;
    bool version = false;
    std::string scene = "MainScene";
    bool headless = false;
    long frames = -1;    ///< stop after this many frames; -1 runs until closed
    double seconds = -1; ///< stop this many seconds after start; -1: no time limit
    unsigned long long seed = 0;
    bool seedGiven = false;
    std::string dataDir;
    std::string level;        ///< --level: the record played first
    std::string levelsFolder; ///< --levels-folder: the user's level folder
    std::string assetsDir;
    bool stats = false;
    int width = 540, height = 960;
    bool sizeGiven = false; ///< --size was on the command line (it wins over the remembered window)
    bool fullscreen = false;
    bool autoplay = false;
    long autoplayLevels = -1; ///< stop after this many completed levels; -1: never
    std::string logEvents;    ///< file for the event log, "-" for standard output
    std::string screenshot;   ///< PNG written at the end of the run
    std::string frameTimes;   ///< --frame-times: one line per frame (its times, drawn or not)
    std::string safeArea; ///< simulated notch: "top", "bottom", "left", "right" or "L,B,R,T" insets in pixels
    std::optional<SafeAreaInsets> safeAreaInsets; ///< `safeArea` parsed
    int msaa = 4;                                 ///< multisample anti-aliasing samples (0 or 1: off)
    bool msaaGiven = false;                       ///< --msaa was on the command line
    bool vsync = false;                           ///< wait for the display's refresh
    bool redrawAll = false;                       ///< no partial redraws on a software renderer
    std::string boardLevel;                       ///< --board-level: a saved board to play
    std::vector<std::string> rest;                ///< sub-command words (levels check, …)
};

/// Parses argv; on a bad option returns nothing and sets `error` to a one-line message.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();
