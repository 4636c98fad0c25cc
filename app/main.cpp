// Nightjar: in a window when there is a display, headless otherwise.
#include "options.h"
#include "runtime.h"
#include "scenario.h"
#include "window.h"

#include <cstdlib>
#include <iostream>

namespace {

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

int runHeadless(app::Runtime& runtime, const app::Options& options) {
    if (!options.script.empty()) {
        std::vector<app::ScenarioLine> lines;
        std::string error;
        if (!app::readScenario(options.script, lines, &error)) {
            std::cerr << "nightjar: " << error << "\n";
            return 2;
        }
        const int code = app::runScenario(runtime, options.script, lines);
        runtime.world().shutdown();
        return code;
    }
    const long frames = options.frames.value_or(600);
    for (long i = 0; i < frames && !runtime.world().device().quitRequested; ++i) runtime.world().step(1.0 / 60.0);
    runtime.world().shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, &error)) {
        std::cerr << "nightjar: " << error;
        return 2;
    }
    if (options.help) {
        std::cout << app::usage();
        return 0;
    }
    const bool window = !options.headless && options.script.empty() && displayAvailable();
    app::Runtime runtime;
    if (!runtime.start(options, window, &error)) {
        std::cerr << "nightjar: " << error << "\n";
        return 1;
    }
    return window ? app::runWindow(runtime, options) : runHeadless(runtime, options);
}
