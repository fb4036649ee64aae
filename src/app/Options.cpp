/*
 * Turns the command line into an Options value and holds the help text. ParseOptions walks argv
 * once from left to right: a plain switch sets a flag, an option with a value fetches the next
 * word through the local helper `need`, and words that are not options gather in `rest` for the
 * level tools. The first problem ends the walk with an empty result and a message in `error`, so a
 * caller never receives a half-filled Options. A repeated option overwrites its earlier value.
 * Whole numbers go through two strict parsers that accept a word only when all of it is a number.
 */
#include "app/Options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace
{
// Reads a decimal long with nothing left over. from_chars skips no blanks and takes no plus sign,
// so " 5" and "+5" fail, as do "" and "12x", where r.ptr stops at the x. A number too large for a
// long gives an error code instead of wrapping. A minus sign is accepted, so callers check the
// range themselves.
bool ParseLong(const char* s, long& out)
{
    const char* end = s + std::strlen(s);
    auto r = std::from_chars(s, end, out);
    return r.ec == std::errc() && r.ptr == end;
}
// Same rule for an unsigned value. from_chars knows no minus sign for unsigned types, so "-1"
// fails instead of turning into a huge number.
bool ParseULL(const char* s, unsigned long long& out)
{
    const char* end = s + std::strlen(s);
    auto r = std::from_chars(s, end, out);
    return r.ec == std::errc() && r.ptr == end;
}
} // namespace

// The adjacent literals join into one string that lives as long as the program, so nobody frees
// it. Nothing ties the text to ParseOptions: a new option, default or limit has to be changed in
// both places.
const char* UsageText()
{
    return "Usage: joinwright [options]\n"
           "       joinwright levels check|mesh|preview ... (level tools, see README)\n"
           "\n"
           "Options:\n"
           "  --help                 show this text and exit\n"
           "  --version              print the version and exit\n"
           "  --scene NAME           start scene: MainScene (default), Game, PuzzleEditor or BoardEditor\n"
           "  --board-level NAME     play the board saved as NAME in <data>/BoardLevels (with --scene Game\n"
           "                         or MainScene)\n"
           "  --level NAME           play the level record NAME first (shipped or saved in the user's\n"
           "                         level folder)\n"
           "  --levels-folder DIR    where the puzzle editor saves level records and the game finds the\n"
           "                         user's (default DATA/PuzzleLevels; e.g. assets/PuzzleLevels)\n"
           "  --headless             no window, null renderer, fixed 1/60 s frames as fast as possible\n"
           "  --frames N             stop after N frames\n"
           "  --seconds S            stop S seconds after start (a still screen sleeps between frames,\n"
           "                         so it runs fewer than 60 frames a second)\n"
           "  --seed N               seed of the random source (default: from the clock)\n"
           "  --data-dir DIR         folder of preferences and the log file\n"
           "  --assets DIR           asset folder (default: ../share/joinwright beside the program, else "
           "the\n"
           "                         assets/ folder of the project)\n"
           "  --size WxH             window size in pixels (default: the window of the last run, else "
           "540x960\n"
           "                         shrunk to fit the screen)\n"
           "  --fullscreen           start in full screen\n"
           "  --stats                print frame statistics at exit\n"
           "  --frame-times FILE     write one line per frame to FILE: frame, ms since start, update ms,\n"
           "                         render ms, drawn (1/0), pixels redrawn\n"
           "  --autoplay             the built-in player plays\n"
           "  --autoplay-levels N    stop after N completed levels\n"
           "  --log-events FILE      write game events as JSON lines to FILE (- for standard output)\n"
           "  --screenshot FILE.png  write the last rendered frame as PNG at exit\n"
           "  --safe-area SPEC       simulate a notch: top, bottom, left, right, or L,B,R,T insets in "
           "pixels\n"
           "  --msaa N               anti-aliasing samples: 0 (off), 2, 4 (default; off on a software "
           "renderer\n"
           "                         unless asked for, or when taking a screenshot) or 8\n"
           "  --vsync                wait for the display's refresh (default: paced to 60 frames per "
           "second)\n"
           "  --redraw-all           draw every frame whole (by default a software renderer redraws only "
           "what changed)\n"
           "\n"
           "With --screenshot the game steps 1/60 s per frame, so frame N shows the same moment on any "
           "machine.\n"
           "Keys in the window: Escape closes the topmost window (quits from the bare game screen),\n"
           "Space holds the screw button, F11 or Alt+Enter switches full screen; development keys:\n"
           "F7 cycles anti-aliasing, F8 switches vertical sync.\n";
}

// --help and --version only set flags and parsing goes on, so "--help --bogus" still fails.
// `error` is not cleared here, so callers should test the returned optional and not the string.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error)
{
    Options o;
    // Returns the value of the option at argv[i], or null with `error` set. `i` comes in by
    // reference and moves only when the value is accepted; the loop's own ++i then steps past it.
    // For "--frames 10" at i = 1 it returns argv[2], leaves i at 2, and the loop goes on at 3.
    auto need = [&](int& i, const char* name) -> const char*
    {
        if (i + 1 >= argc)
        {
            error = std::string("option ") + name + " needs a value";
            return nullptr;
        }
        // Two dashes mark an option; a single dash has to pass, because "--log-events -" means
        // standard output. "--frames -5" passes too and is refused by that option's own range
        // check.
        const char* v = argv[i + 1];
        // "--data-dir --headless" is a forgotten value, not a folder named "--headless".
        if (v[0] == '-' && v[1] == '-')
        {
            error = std::string("option ") + name + " needs a value, but the next word is the option '" + v +
                    "'; put the value right after " + name;
            return nullptr;
        }
        if (v[0] == '\0')
        {
            error = std::string("option ") + name + " needs a non-empty value";
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--stats")
            o.stats = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--vsync")
            o.vsync = true;
        else if (a == "--redraw-all")
            o.redrawAll = true;
        else if (a == "--msaa")
        {
            const char* v = need(i, "--msaa");
            if (!v) return std::nullopt;
            long n = 0;
            if (!ParseLong(v, n) || (n != 0 && n != 1 && n != 2 && n != 4 && n != 8))
            {
                error = std::string("--msaa takes 0, 1, 2, 4 or 8 samples, not '") + v + "'";
                return std::nullopt;
            }
            o.msaa = int(n);
            // `msaa` starts at 4, so only this flag tells an explicit "--msaa 4" from no option at
            // all.
            o.msaaGiven = true;
        }
        else if (a == "--autoplay-levels")
        {
            const char* v = need(i, "--autoplay-levels");
            if (!v) return std::nullopt;
            // -1 is the stored default for "no limit", so the range test also keeps it from being
            // typed: "-1" and "0" are both refused.
            if (!ParseLong(v, o.autoplayLevels) || o.autoplayLevels < 1)
            {
                error = std::string("--autoplay-levels takes a whole number of 1 or more, not '") + v + "'";
                return std::nullopt;
            }
            // The limit switches the built-in player on, so "--autoplay-levels 3" works without
            // --autoplay.
            o.autoplay = true;
        }
        else if (a == "--log-events" || a == "--screenshot" || a == "--safe-area")
        {
            const char* v = need(i, a.c_str());
            if (!v) return std::nullopt;
            // Picks the member to fill. Whatever is neither --log-events nor --screenshot falls
            // through to safeArea, so another option added to this branch needs its own arm here.
            std::string& dst =
                a == "--log-events" ? o.logEvents : (a == "--screenshot" ? o.screenshot : o.safeArea);
            dst = v;
            if (dst.empty())
            {
                error = "option " + a + " needs a non-empty value";
                return std::nullopt;
            }
            if (a == "--safe-area")
            {
                o.safeAreaInsets = SafeAreaInsets::Parse(dst, error);
                if (!o.safeAreaInsets) return std::nullopt;
            }
            else if (a == "--screenshot")
            {
                // "shot.PNG" gives ".PNG", lowered to ".png", and passes. A name under four
                // characters gives "" and is refused; the length test also keeps size() - 4 from
                // wrapping around.
                std::string ext = dst.size() >= 4 ? dst.substr(dst.size() - 4) : "";
                // tolower is undefined for negative values, which the bytes of a UTF-8 name can be
                // where char is signed, hence the cast.
                for (char& c : ext)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                if (ext != ".png")
                {
                    error = "--screenshot writes a PNG file; give a name ending in .png, not '" + dst + "'";
                    return std::nullopt;
                }
            }
        }
        else if (a == "--frame-times")
        {
            const char* v = need(i, "--frame-times");
            if (!v) return std::nullopt;
            o.frameTimes = v;
        }
        else if (a == "--level" || a == "--levels-folder")
        {
            const char* v = need(i, a == "--level" ? "--level" : "--levels-folder");
            if (!v) return std::nullopt;
            if (*v == '\0')
            {
                error = a + " needs a non-empty value";
                return std::nullopt;
            }
            (a == "--level" ? o.level : o.levelsFolder) = v;
        }
        else if (a == "--scene")
        {
            const char* v = need(i, "--scene");
            if (!v) return std::nullopt;
            o.scene = v;
        }
        else if (a == "--frames")
        {
            const char* v = need(i, "--frames");
            if (!v) return std::nullopt;
            if (!ParseLong(v, o.frames) || o.frames < 0)
            {
                error = std::string("--frames takes a whole number of 0 or more, not '") + v + "'";
                return std::nullopt;
            }
        }
        else if (a == "--seconds")
        {
            const char* v = need(i, "--seconds");
            if (!v) return std::nullopt;
            char* end = nullptr;
            o.seconds = std::strtod(v, &end);
            // strtod is looser than ParseLong: it also reads "1e3", "nan" and "inf". `end == v`
            // catches a word with no number and `*end` catches leftovers such as "5s". The form
            // !(x >= 0) refuses NaN, which x < 0 would let through, and the upper bound refuses
            // infinity.
            if (end == v || *end || !(o.seconds >= 0) || o.seconds > 1e7)
            {
                error = std::string("--seconds takes a number of seconds of 0 or more, not '") + v + "'";
                return std::nullopt;
            }
        }
        else if (a == "--seed")
        {
            const char* v = need(i, "--seed");
            if (!v) return std::nullopt;
            if (!ParseULL(v, o.seed))
            {
                error = std::string("--seed takes a whole number of 0 or more, not '") + v + "'";
                return std::nullopt;
            }
            // Zero is a valid seed, so no value of `seed` could mean "not given".
            o.seedGiven = true;
        }
        else if (a == "--board-level")
        {
            const char* v = need(i, "--board-level");
            if (!v) return std::nullopt;
            o.boardLevel = v;
        }
        else if (a == "--data-dir")
        {
            const char* v = need(i, "--data-dir");
            if (!v) return std::nullopt;
            o.dataDir = v;
        }
        else if (a == "--assets")
        {
            const char* v = need(i, "--assets");
            if (!v) return std::nullopt;
            o.assetsDir = v;
        }
        else if (a == "--size")
        {
            const char* v = need(i, "--size");
            if (!v) return std::nullopt;
            std::string s = v;
            size_t x = s.find('x');
            long w = 0, h = 0;
            // "540x960" splits at index 3 into "540" and "960". The npos test has to come first,
            // since npos + 1 wraps to 0 and would select the whole text as the height. "540x960x2"
            // leaves "960x2", which ParseLong refuses. The range tests run only once both numbers
            // are read.
            if (x == std::string::npos || !ParseLong(s.substr(0, x).c_str(), w) ||
                !ParseLong(s.substr(x + 1).c_str(), h) || w < 64 || h < 64 || w > 16384 || h > 16384)
            {
                error = "--size takes WIDTHxHEIGHT in pixels (64 to 16384 each), not '" + s + "'";
                return std::nullopt;
            }
            o.width = int(w);
            o.height = int(h);
            o.sizeGiven = true;
        }
        else if (!a.empty() && a[0] == '-' && !(!o.rest.empty() && o.rest[0] == "levels"))
        {
            // After "levels" the tool's own options (--piece, --out, ...) pass through to it.
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
        else
            o.rest.push_back(a);
    }
    return o;
}
