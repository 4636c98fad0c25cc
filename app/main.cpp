// Nightjar: in a window when there is a display, headless otherwise.
#include "autoplay.h"
#include "content_check.h"
#include "options.h"
#include "runtime.h"
#include "scenario.h"
#include "window.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace {

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A video driver asked for by name (the offscreen one renders with no display) counts too.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool namedDriver = driver && *driver && std::string_view(driver) != "dummy";
    return (x && *x) || (wayland && *wayland) || namedDriver;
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
    // With nothing else asked for, a headless run is the autoplay demo.
    if (options.autoplay || (!options.frames && options.scene.empty())) {
        bool allComplete = true;
        for (long run = 1; run <= options.autoplayRuns; ++run) {
            engine::World& world = runtime.world();
            if (run > 1) {
                // Back to the menu as the result screens would, for the next round.
                world.time().timeScale = 1.0f;
                world.loadScene("MainMenu");
            }
            app::Autoplay bot(world, std::cout);
            constexpr long kFrameLimit = 60L * 60 * 60 * 3;  // three hours of game time at most
            for (long i = 0; i < kFrameLimit && !bot.finished() && !world.device().quitRequested; ++i) {
                bot.beforeFrame();
                world.step(1.0 / 60.0);
            }
            bot.printSummary();
            allComplete = allComplete && bot.complete();
            if (options.autoplayRuns > 1) app::printRunFigures(std::cout, run, world);
        }
        runtime.world().shutdown();
        return allComplete ? 0 : 1;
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
    if (options.checkContent) {
        const auto content = options.contentDir.empty() ? std::filesystem::path(NIGHTJAR_CONTENT_DIR)
                                                        : std::filesystem::path(options.contentDir);
        const auto findings = app::checkContent(content);
        for (const auto& f : findings) std::cout << f << "\n";
        std::cout << "content check: " << findings.size() << " finding" << (findings.size() == 1 ? "" : "s") << "\n";
        return findings.empty() ? 0 : 1;
    }
    const bool window =
        !options.headless && options.script.empty() && (displayAvailable() || !options.screenshot.empty());
    app::Runtime runtime;
    if (!runtime.start(options, window, &error)) {
        std::cerr << "nightjar: " << error << "\n";
        return 1;
    }
    return window ? app::runWindow(runtime, options) : runHeadless(runtime, options);
}
