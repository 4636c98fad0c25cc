/*
 * Turns the command line into an Options struct and finds the folder the content is read from. The
 * table kOptions drives both the parser and the usage text: parseOptions() splits an argument into
 * name and value, finds the row of that name and lets the row's function check and store the
 * value. Those functions share the small number and text helpers above the table. Rules that span
 * two options are checked only after the last argument, so options can come in any order.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include <SDL.h>

#include "port/host.h"

namespace app {

std::filesystem::path defaultContentFolder() {
    if constexpr (!port::kPhone) {
        // SDL_GetBasePath() may return null, which leads to the built-in folder below. Otherwise
        // the string belongs to the caller, so the path is built from it before SDL_free().
        if (char* base = SDL_GetBasePath()) {
            const std::filesystem::path installed = std::filesystem::path(base) / NIGHTJAR_INSTALLED_CONTENT;
            SDL_free(base);
            // With an error code, a folder that is absent or cannot be read counts as "not
            // installed" instead of throwing.
            std::error_code ec;
            if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal();
        }
    }
    return std::filesystem::path(NIGHTJAR_CONTENT_DIR);
}

// A folder given by the player is returned as typed, with no check here that it exists.
std::filesystem::path contentFolder(const Options& options) {
    return options.contentDir.empty() ? defaultContentFolder() : std::filesystem::path(options.contentDir);
}

namespace {

// The whole text has to be the number: "", "12x" and " 12" all fail, and so does a value too large
// for T. In the integer case `out` may already hold 12 when "12x" fails, so callers parse into a
// local and copy it on success.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    if constexpr (std::is_floating_point_v<T>) {
        // The browser build's library has from_chars for integers only;
        // strtod in the "C" locale reads the same numbers.
        if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
        // strtod sets errno on a range error but does not clear it on success, so an old ERANGE
        // would fail a good number without the reset. Comparing `stop` with the end of the text
        // refuses trailing characters.
        char* stop = nullptr;
        errno = 0;
        const double value = std::strtod(text.c_str(), &stop);
        if (stop != end || errno == ERANGE) return false;
        out = static_cast<T>(value);
        return true;
    } else {
        auto [ptr, ec] = std::from_chars(text.data(), end, out);
        return ec == std::errc() && ptr == end && !text.empty();
    }
}

// Both ends are allowed, and `out` is written only on success, so an option's default survives a
// bad value.
template <class T>
bool inRange(const std::string& text, T low, T high, T& out) {
    T n{};
    // The test is a negated "inside the range" because strtod reads "nan" as a number. Every
    // comparison with NaN is false, so this form refuses it, where `n < low || n > high` would let
    // it through.
    if (!parseNumber(text, n) || !(n >= low && n <= high)) return false;
    out = n;
    return true;
}

// Returns whether there was any text, so a row can store and check in one expression, or go on
// with && to set a second field.
bool setText(std::string& into, const std::string& v) {
    into = v;
    return !v.empty();
}

bool setSize(Options& o, const std::string& v) {
    // Splits at the first 'x': "1280x720" gives "1280" and "720". In "1280x720x2" the second part
    // is "720x2", which is no whole number, so the size is refused.
    const auto at = v.find('x');
    int w = 0, h = 0;
    if (at == std::string::npos || !inRange(v.substr(0, at), 16, 16384, w) || !inRange(v.substr(at + 1), 16, 16384, h))
        return false;
    // Stored only once both sides have passed, so a bad height does not leave a new width behind.
    o.windowWidth = w;
    o.windowHeight = h;
    return true;
}

bool setSafeArea(Options& o, const std::string& v) {
    std::array<float, 4> edges{};
    std::size_t from = 0;
    for (std::size_t n = 0; n < 4; ++n) {
        // For "120,0,120,60" the numbers start at 0, 4, 6 and 10, and the fourth search finds no
        // comma.
        const std::size_t comma = v.find(',', from);
        const bool last = comma == std::string::npos;
        // The number without a comma after it must be exactly the fourth. "1,2,3" runs out of
        // commas at n = 2 and "1,2,3,4,5" still has one at n = 3, so both fail before a number is
        // read there.
        if (last != (n == 3) ||
            !inRange(v.substr(from, last ? std::string::npos : comma - from), 0.0f, 16384.0f, edges[n]))
            return false;
        from = last ? v.size() : comma + 1;
    }
    o.safeArea = edges;
    return true;
}

// One row per option: its name, its value's shape (empty for a switch, which
// takes none), the usage text (lines after the first start under it), what a
// bad value is told it needs, and how the value lands in Options (false when
// it does not fit). usage() and parseOptions() both read this table.
struct OptionSpec {
    std::string_view name;
    std::string_view value;
    std::string_view help;
    // Completes the sentence "--frames needs ...", so it is worded as a noun phrase. It stays
    // empty for a switch, whose errors do not use it.
    std::string_view need;
    // A plain function pointer, so a row's lambda must not capture anything.
    bool (*set)(Options&, const std::string& value);
};

// The order of the rows is the order of the usage text; the lookup goes by exact name. Rows that
// tune the bot also set `autoplay`, so "--autoplay-runs 3" needs no separate --autoplay, and the
// && sets it only when the value fits.
const OptionSpec kOptions[] = {
    {"--headless", "", "run without a window (also the default when there is no display)", "",
     [](Options& o, const std::string&) { return o.headless = true; }},
    {"--scene", "NAME", "start at scene NAME instead of the first scene of the build order", "a scene name",
     [](Options& o, const std::string& v) { return setText(o.scene, v); }},
    {"--frames", "N", "run N frames, then quit (headless: 600 unless told; a window: until closed unless told)",
     "a whole number of frames (0 or more)",
     [](Options& o, const std::string& v) {
         // `frames` is an optional, so the number goes through a local. "--frames 0" is stored as
         // a real 0, distinct from the option being left out.
         long n = 0;
         if (!inRange(v, 0L, std::numeric_limits<long>::max(), n)) return false;
         o.frames = n;
         return true;
     }},
    {"--script", "FILE",
     "run a scenario script (see README; in a window when there is one), exit 1 if an expectation fails;\n"
     "a first line \"# scene: NAME\" starts it at NAME unless --scene says otherwise",
     "a file", [](Options& o, const std::string& v) { return setText(o.script, v); }},
    {"--script-help", "", "list the scenario commands (a Markdown table, as in the README)", "",
     [](Options& o, const std::string&) { return o.scriptHelp = true; }},
    {"--prefs-dir", "DIR", "keep preferences in DIR instead of the user's data folder", "a folder",
     [](Options& o, const std::string& v) { return setText(o.prefsDir, v); }},
    {"--log", "FILE", "also write the whole debug log to FILE (info included)", "a file",
     [](Options& o, const std::string& v) { return setText(o.logFile, v); }},
    {"--verbose", "", "print info messages on the console too (default: warnings and errors)", "",
     [](Options& o, const std::string&) { return o.verbose = true; }},
    {"--seed", "N", "seed the game's random numbers (default: fixed)", "a whole number from 0 to 4294967295",
     [](Options& o, const std::string& v) {
         // The type sets the range here: 4294967296 overflows 32 bits and "-1" is no unsigned
         // number, so parseNumber() refuses both.
         std::uint32_t n = 0;
         if (!parseNumber(v, n)) return false;
         o.seed = n;
         return true;
     }},
    {"--dev-build", "", "behave as a development build (test ad placements; every Debug build is one)", "",
     [](Options& o, const std::string&) { return o.devBuild = true; }},
    {"--content", "DIR", "read scenes and assets from DIR", "a folder",
     [](Options& o, const std::string& v) { return setText(o.contentDir, v); }},
    {"--autoplay", "",
     "a bot plays consent, menu and every mission (default when headless;\n"
     "in a window too, e.g. for a screenshot of a fight)",
     "", [](Options& o, const std::string&) { return o.autoplay = true; }},
    {"--autoplay-runs", "N", "autoplay N times in a row in one process, with memory and object counts",
     "a whole number from 1",
     [](Options& o, const std::string& v) { return inRange(v, 1L, 100000L, o.autoplayRuns) && (o.autoplay = true); }},
    {"--autoplay-missions", "N", "autoplay the first N missions (1-10), then the next one's briefing",
     "a whole number from 1 to 10",
     [](Options& o, const std::string& v) { return inRange(v, 1, 10, o.autoplayMissions) && (o.autoplay = true); }},
    {"--autoplay-mouse", "",
     "the autoplay bot plays by mouse and keys (WASD, mouse look, right button\n"
     "aims, left fires, E uses; clicks on the screens) instead of touches",
     "",
     [](Options& o, const std::string&) {
         // When --autoplay-mouse and --autoplay-pad are both given, the later one decides the
         // device.
         o.autoplayDevice = BotDevice::Mouse;
         return o.autoplay = true;
     }},
    {"--autoplay-pad", "",
     "the autoplay bot plays by a game controller (SDL's virtual pad: sticks,\n"
     "triggers, A uses; the d-pad and A on the screens) instead of touches",
     "",
     [](Options& o, const std::string&) {
         o.autoplayDevice = BotDevice::Pad;
         return o.autoplay = true;
     }},
    {"--autoplay-shots", "DIR", "window autoplay: save each screen the bot meets in DIR (consent.png, ...)", "a folder",
     [](Options& o, const std::string& v) { return setText(o.autoplayShots, v) && (o.autoplay = true); }},
    {"--skill", "novice|expert|thumb",
     "how the autoplay bot plays (default expert; a novice reacts late,\n"
     "aims off at first and stands still to shoot; a thumb plays with two thumbs\n"
     "on a phone: the stick or AIM, looking or firing, with a thumb's swing)",
     "'novice', 'expert' or 'thumb'",
     [](Options& o, const std::string& v) {
         // Unknown words are turned away first, so the last branch of the choice below can only
         // mean "expert".
         if (v != "novice" && v != "expert" && v != "thumb") return false;
         o.skill = v == "novice" ? Skill::Novice : v == "thumb" ? Skill::Thumb : Skill::Expert;
         return o.autoplay = true;
     }},
    {"--check-content", "", "check every scene and template the game relies on, print the findings, exit", "",
     [](Options& o, const std::string&) { return o.checkContent = true; }},
    {"--screenshot", "FILE",
     "window: save frame N (see --at-frame) as a PNG file and quit; frames then\n"
     "advance 1/60 s each, and with no display SDL's offscreen driver is used",
     "a file", [](Options& o, const std::string& v) { return setText(o.screenshot, v); }},
    {"--at-frame", "N", "the frame --screenshot saves, counted from 1 (default 1)",
     "a whole number of frames (1 or more)",
     [](Options& o, const std::string& v) {
         // `atFrame` is 1 by default, so the value alone cannot tell "--at-frame 1" from no option
         // at all. The flag lets parseOptions() refuse --at-frame without --screenshot.
         return inRange(v, 1L, std::numeric_limits<long>::max(), o.atFrame) && (o.atFrameGiven = true);
     }},
    {"--gl", "core|es", "window: OpenGL 3.3 core (the desktop default) or OpenGL ES 3.0", "'core' or 'es'",
     [](Options& o, const std::string& v) { return (v == "core" || v == "es") && setText(o.gl, v); }},
    {"--size", "WxH", "window: its size in pixels (default 1280x720)",
     "a size like 1280x720 (16 to 16384 pixels a side)", setSize},
    {"--scene-scale", "S",
     "window: draw the 3D scene at S (0.1 to 1) of the window's width and height,\n"
     "then stretch it; the interface stays sharp (1 for full size). Unless told, the\n"
     "graphics_resolution setting decides: automatic (the default) moves it from\n"
     "0.35 to 1 to hold the frame rate in a player's own frames, 0.5 in fixed steps",
     "a share of the window from 0.1 to 1",
     [](Options& o, const std::string& v) { return inRange(v, 0.1f, 1.0f, o.sceneScale); }},
    {"--dpi", "N",
     "the screen's pixels per inch, as a phone's player sees them: the interface\n"
     "is sized in millimetres by it (default: the display's; headless 400)",
     "the screen's pixels per inch, 20 to 2000",
     [](Options& o, const std::string& v) { return inRange(v, 20.0f, 2000.0f, o.dpi); }},
    {"--safe-area", "L,T,R,B",
     "pixels at the left, top, right and bottom edges that a display cut-out or a\n"
     "bar covers; the interface keeps clear of them (default: the display's; headless 0)",
     "four pixel margins (left, top, right, bottom, 0 or more) like 120,0,120,60", setSafeArea},
    {"--help", "", "show this text", "", [](Options& o, const std::string&) { return o.help = true; }},
};

}  // namespace

std::string usage() {
    std::string text = "Usage: nightjar [options]\n";
    for (const OptionSpec& spec : kOptions) {
        std::string line = "  ";
        line.append(spec.name);
        if (!spec.value.empty()) {
            line.push_back(' ');
            line.append(spec.value);
        }
        // Help starts at column 22. "  --frames N" is 12 characters long and gets 10 spaces; "
        // --skill novice|expert|thumb" is already past the column and gets one. The size test also
        // keeps the unsigned subtraction from wrapping round.
        line.append(line.size() < 22 ? 22 - line.size() : 1, ' ');
        for (char c : spec.help) {  // the help's further lines start under its first
            line.push_back(c);
            if (c == '\n') line.append(22, ' ');
        }
        line.push_back('\n');
        text += line;
    }
    return text +
           "Exit codes: 0 done, 1 the game could not start, 2 bad arguments, 3 no OpenGL window could be made.\n";
}

// Takes "--name value" and "--name=value". `error` must not be null, as each failure writes to it.
// On failure `out` may already hold the options read before the bad one. The message ends with the
// usage text and its newline, so a caller need not add one.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string* error) {
    auto fail = [&](const std::string& message) {
        *error = message + "\n" + usage();
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' separates, so a value may contain more of them: "--log=a=b" gives the
        // file "a=b".
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        if (arg == "-h") arg = "--help";
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : kOptions)
            if (s.name == arg) spec = &s;
        if (!spec) return fail("unknown option '" + args[i] + "'");
        // A switch refuses "--verbose=1". It also leaves the next argument alone, which is then
        // read as an option of its own.
        if (spec->value.empty()) {
            if (inlineValue) return fail(arg + " takes no value");
            spec->set(out, {});
            continue;
        }
        std::string value;
        // The next argument is taken as the value unless it starts with "--", so "--scene
        // --verbose" reports a lacking scene name instead of swallowing the switch. A value that
        // does start with "--" has to be written after '='. The ++i skips the argument just used.
        if (inlineValue) value = *inlineValue;
        else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) value = args[++i];
        // An empty value, as in "--scene=", never reaches the row's function, and the message then
        // leaves out the "got" part.
        if (value.empty() || !spec->set(out, value))
            return fail(arg + " needs " + std::string(spec->need) + (value.empty() ? "" : ", got '" + value + "'"));
    }
    if (!out.autoplayShots.empty() && out.headless)
        return fail("--autoplay-shots needs the window: it does not go with --headless");
    if (out.atFrameGiven && out.screenshot.empty()) return fail("--at-frame goes with --screenshot");
    if (!out.screenshot.empty() && (out.headless || !out.script.empty()))
        return fail("--screenshot needs the window: it does not go with --headless or --script");
    return true;
}

}  // namespace app
