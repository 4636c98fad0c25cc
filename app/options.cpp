#include "options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <type_traits>

#include <SDL.h>

#include "port/host.h"

namespace app {

std::filesystem::path defaultContentFolder() {
    if constexpr (!port::kPhone) {
        if (char* base = SDL_GetBasePath()) {
            const std::filesystem::path installed = std::filesystem::path(base) / NIGHTJAR_INSTALLED_CONTENT;
            SDL_free(base);
            std::error_code ec;
            if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal();
        }
    }
    return std::filesystem::path(NIGHTJAR_CONTENT_DIR);
}

std::filesystem::path contentFolder(const Options& options) {
    return options.contentDir.empty() ? defaultContentFolder() : std::filesystem::path(options.contentDir);
}

std::string usage() {
    return "Usage: nightjar [options]\n"
           "  --headless          run without a window (also the default when there is no display)\n"
           "  --scene NAME        start at scene NAME instead of the first scene of the build order\n"
           "  --frames N          run N frames, then quit (headless: 600 unless told; a window: until closed unless told)\n"
           "  --script FILE       run a scenario script (see README; in a window when there is one), exit 1 if an expectation fails;\n"
           "                      a first line \"# scene: NAME\" starts it at NAME unless --scene says otherwise\n"
           "  --script-help       list the scenario commands (a Markdown table, as in the README)\n"
           "  --prefs-dir DIR     keep preferences in DIR instead of the user's data folder\n"
           "  --log FILE          also write the whole debug log to FILE (info included)\n"
           "  --verbose           print info messages on the console too (default: warnings and errors)\n"
           "  --seed N            seed the game's random numbers (default: fixed)\n"
           "  --dev-build         behave as a development build (test ad placements; every Debug build is one)\n"
           "  --content DIR       read scenes and assets from DIR\n"
           "  --autoplay          a bot plays consent, menu and every mission (default when headless;\n"
           "                      in a window too, e.g. for a screenshot of a fight)\n"
           "  --autoplay-runs N   autoplay N times in a row in one process, with memory and object counts\n"
           "  --autoplay-missions N  autoplay the first N missions (1-10), then the next one's briefing\n"
           "  --autoplay-mouse    the autoplay bot plays by mouse and keys (WASD, mouse look, right button\n"
           "                      aims, left fires, E uses; clicks on the screens) instead of touches\n"
           "  --autoplay-pad      the autoplay bot plays by a game controller (SDL's virtual pad: sticks,\n"
           "                      triggers, A uses; the d-pad and A on the screens) instead of touches\n"
           "  --autoplay-shots DIR   window autoplay: save each screen the bot meets in DIR (consent.png, ...)\n"
           "  --skill novice|expert|thumb  how the autoplay bot plays (default expert; a novice reacts late,\n"
           "                      aims off at first and stands still to shoot; a thumb plays with two thumbs\n"
           "                      on a phone: the stick or AIM, looking or firing, with a thumb's swing)\n"
           "  --check-content     check every scene and template the game relies on, print the findings, exit\n"
           "  --screenshot FILE   window: save frame N (see --at-frame) as a PNG file and quit; frames then\n"
           "                      advance 1/60 s each, and with no display SDL's offscreen driver is used\n"
           "  --at-frame N        the frame --screenshot saves, counted from 1 (default 1)\n"
           "  --gl core|es        window: OpenGL 3.3 core (the desktop default) or OpenGL ES 3.0\n"
           "  --size WxH          window: its size in pixels (default 1280x720)\n"
           "  --scene-scale S     window: draw the 3D scene at S (0.1 to 1) of the window's width and height,\n"
           "                      then stretch it; the interface stays sharp (1 for full size). Unless told, the\n"
           "                      graphics_resolution setting decides: automatic (the default) moves it from\n"
           "                      0.35 to 1 to hold the frame rate in a player's own frames, 0.5 in fixed steps\n"
           "  --dpi N             the screen's pixels per inch, as a phone's player sees them: the interface\n"
           "                      is sized in millimetres by it (default: the display's; headless 400)\n"
           "  --safe-area L,T,R,B pixels at the left, top, right and bottom edges that a display cut-out or a\n"
           "                      bar covers; the interface keeps clear of them (default: the display's; headless 0)\n"
           "  --help              show this text\n"
           "Exit codes: 0 done, 1 the game could not start, 2 bad arguments, 3 no OpenGL window could be made.\n";
}

namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    if constexpr (std::is_floating_point_v<T>) {
        // The browser build's library has from_chars for integers only;
        // strtod in the "C" locale reads the same numbers.
        if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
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

} // namespace

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string* error) {
    auto fail = [&](const std::string& message) {
        *error = message + "\n" + usage();
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        auto takeValue = [&](std::string& into) {
            if (hasInlineValue) {
                into = value;
            } else {
                if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return false;
                into = args[++i];
            }
            return !into.empty();
        };
        auto flag = [&](bool& into) {
            if (hasInlineValue) return false;
            into = true;
            return true;
        };
        if (arg == "--headless") {
            if (!flag(out.headless)) return fail("--headless takes no value");
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--script-help") {
            if (!flag(out.scriptHelp)) return fail("--script-help takes no value");
        } else if (arg == "--autoplay") {
            if (!flag(out.autoplay)) return fail("--autoplay takes no value");
        } else if (arg == "--autoplay-runs") {
            std::string v;
            long n = 0;
            if (!takeValue(v) || !parseNumber(v, n) || n < 1 || n > 100000)
                return fail("--autoplay-runs needs a whole number from 1, got '" + v + "'");
            out.autoplayRuns = n;
            out.autoplay = true;
        } else if (arg == "--autoplay-missions") {
            std::string v;
            long n = 0;
            if (!takeValue(v) || !parseNumber(v, n) || n < 1 || n > 10)
                return fail("--autoplay-missions needs a whole number from 1 to 10, got '" + v + "'");
            out.autoplayMissions = static_cast<int>(n);
            out.autoplay = true;
        } else if (arg == "--autoplay-mouse" || arg == "--autoplay-pad") {
            out.autoplayDevice = arg == "--autoplay-pad" ? BotDevice::Pad : BotDevice::Mouse;
            out.autoplay = true;
        } else if (arg == "--autoplay-shots") {
            if (!takeValue(out.autoplayShots)) return fail("--autoplay-shots needs a folder");
            out.autoplay = true;
        } else if (arg == "--skill") {
            std::string v;
            if (!takeValue(v) || (v != "novice" && v != "expert" && v != "thumb"))
                return fail("--skill needs 'novice', 'expert' or 'thumb', got '" + v + "'");
            out.skill = v == "novice" ? Skill::Novice : v == "thumb" ? Skill::Thumb : Skill::Expert;
            out.autoplay = true;
        } else if (arg == "--check-content") {
            if (!flag(out.checkContent)) return fail("--check-content takes no value");
        } else if (arg == "--verbose") {
            if (!flag(out.verbose)) return fail("--verbose takes no value");
        } else if (arg == "--dev-build") {
            if (!flag(out.devBuild)) return fail("--dev-build takes no value");
        } else if (arg == "--scene") {
            if (!takeValue(out.scene)) return fail("--scene needs a scene name");
        } else if (arg == "--script") {
            if (!takeValue(out.script)) return fail("--script needs a file");
        } else if (arg == "--prefs-dir") {
            if (!takeValue(out.prefsDir)) return fail("--prefs-dir needs a folder");
        } else if (arg == "--log") {
            if (!takeValue(out.logFile)) return fail("--log needs a file");
        } else if (arg == "--content") {
            if (!takeValue(out.contentDir)) return fail("--content needs a folder");
        } else if (arg == "--frames") {
            std::string v;
            long n = 0;
            if (!takeValue(v) || !parseNumber(v, n) || n < 0)
                return fail("--frames needs a whole number of frames (0 or more), got '" + v + "'");
            out.frames = n;
        } else if (arg == "--seed") {
            std::string v;
            std::uint32_t n = 0;
            if (!takeValue(v) || !parseNumber(v, n)) return fail("--seed needs a whole number from 0 to 4294967295, got '" + v + "'");
            out.seed = n;
        } else if (arg == "--screenshot") {
            if (!takeValue(out.screenshot)) return fail("--screenshot needs a file");
        } else if (arg == "--at-frame") {
            std::string v;
            long n = 0;
            if (!takeValue(v) || !parseNumber(v, n) || n < 1)
                return fail("--at-frame needs a whole number of frames (1 or more), got '" + v + "'");
            out.atFrame = n;
            out.atFrameGiven = true;
        } else if (arg == "--gl") {
            if (!takeValue(out.gl) || (out.gl != "core" && out.gl != "es"))
                return fail("--gl needs 'core' or 'es', got '" + out.gl + "'");
        } else if (arg == "--scene-scale") {
            std::string v;
            float s = 0.0f;
            if (!takeValue(v) || !parseNumber(v, s) || !(s >= 0.1f && s <= 1.0f))
                return fail("--scene-scale needs a share of the window from 0.1 to 1, got '" + v + "'");
            out.sceneScale = s;
        } else if (arg == "--size") {
            std::string v;
            if (!takeValue(v)) return fail("--size needs a size like 1280x720");
            const auto at = v.find('x');
            int w = 0;
            int h = 0;
            if (at == std::string::npos || !parseNumber(v.substr(0, at), w) || !parseNumber(v.substr(at + 1), h) || w < 16 || h < 16 ||
                w > 16384 || h > 16384)
                return fail("--size needs a size like 1280x720 (16 to 16384 pixels a side), got '" + v + "'");
            out.windowWidth = w;
            out.windowHeight = h;
        } else if (arg == "--dpi") {
            std::string v;
            float d = 0.0f;
            if (!takeValue(v) || !parseNumber(v, d) || !(d >= 20.0f && d <= 2000.0f))
                return fail("--dpi needs the screen's pixels per inch, 20 to 2000, got '" + v + "'");
            out.dpi = d;
        } else if (arg == "--safe-area") {
            std::string v;
            if (!takeValue(v)) return fail("--safe-area needs four pixel margins like 120,0,120,60");
            std::array<float, 4> edges{};
            std::size_t from = 0, n = 0;
            bool ok = true;
            for (; n < 4 && ok; ++n) {
                const std::size_t comma = v.find(',', from);
                const bool last = comma == std::string::npos;
                ok = (last == (n == 3)) && parseNumber(v.substr(from, last ? std::string::npos : comma - from), edges[n]) &&
                     edges[n] >= 0.0f && edges[n] <= 16384.0f;
                from = last ? v.size() : comma + 1;
            }
            if (!ok)
                return fail("--safe-area needs four pixel margins (left, top, right, bottom, 0 or more) like 120,0,120,60, got '" +
                            v + "'");
            out.safeArea = edges;
        } else {
            return fail("unknown option '" + args[i] + "'");
        }
    }
    if (!out.autoplayShots.empty() && out.headless) return fail("--autoplay-shots needs the window: it does not go with --headless");
    if (out.atFrameGiven && out.screenshot.empty()) return fail("--at-frame goes with --screenshot");
    if (!out.screenshot.empty() && (out.headless || !out.script.empty()))
        return fail("--screenshot needs the window: it does not go with --headless or --script");
    return true;
}

} // namespace app
