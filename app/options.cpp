#include "options.h"

#include <charconv>

namespace app {

std::string usage() {
    return "Usage: nightjar [options]\n"
           "  --headless          run without a window (also the default when there is no display)\n"
           "  --scene NAME        start at scene NAME instead of the first scene of the build order\n"
           "  --frames N          headless: run N frames, then quit (default 600)\n"
           "  --script FILE       headless: run a scenario script (see README), exit 1 if an expectation fails\n"
           "  --prefs-dir DIR     keep preferences in DIR instead of the user's data folder\n"
           "  --log FILE          also write the debug log to FILE\n"
           "  --seed N            seed the game's random numbers (default: fixed)\n"
           "  --dev-build         behave as a development build (test ad placements)\n"
           "  --content DIR       read scenes and assets from DIR\n"
           "  --help              show this text\n";
}

namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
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
        } else {
            return fail("unknown option '" + args[i] + "'");
        }
    }
    return true;
}

} // namespace app
