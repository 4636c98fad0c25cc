// Nightjar: in a window when there is a display (always on a phone or in a
// browser), headless otherwise.
#include "autoplay.h"
#include "content_check.h"
#include "options.h"
#include "runtime.h"
#include "scenario.h"
#include "window.h"

#include "port/host.h"
#include "port/page.h"

#include <SDL_main.h>  // on a phone, SDL's activity calls this main as SDL_main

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

// A scenario script (read before the game starts), on the given frames; 0 when every expectation held.
int runScript(app::Runtime& runtime, app::Frames& frames, const app::Options& options, const app::Scenario& script) {
    return app::runScenario(runtime, frames, options.script, script.lines);
}

// The autoplay demo, on the given frames; 0 when every round played every mission.
int runAutoplay(app::Runtime& runtime, app::Frames& frames, const app::Options& options) {
    bool allComplete = true;
    engine::World& world = runtime.world();
    for (long run = 1; run <= options.autoplayRuns && !frames.closed(); ++run) {
        if (run > 1) {
            // Back to the menu as the result screens would, for the next round.
            world.time().timeScale = 1.0f;
            world.loadScene("MainMenu");
        }
        app::Autoplay bot(world, frames, std::cout, options.autoplayMissions, options.skill, options.seed.value_or(0));
        bot.saveScreens(options.autoplayShots);
        bot.playBy(options.autoplayDevice);
        constexpr long kFrameLimit = 60L * 60 * 60 * 3;  // three hours of game time at most
        for (long i = 0; i < kFrameLimit && !bot.finished() && !frames.closed(); ++i) {
            bot.beforeFrame();
            frames.step(1.0 / 60.0);
            // --screenshot FILE --at-frame N: a picture of the bot's game at frame N, then the run ends.
            if (!options.screenshot.empty() && i + 1 >= options.atFrame) {
                std::string error;
                if (!frames.screenshot(options.screenshot, &error)) {
                    std::cerr << "nightjar: " << error << "\n";
                    return 1;
                }
                return 0;
            }
        }
        bot.printSummary();
        allComplete = allComplete && bot.complete();
        if (options.autoplayRuns > 1) app::printRunFigures(std::cout, run, world);
    }
    return allComplete ? 0 : 1;
}

// What a run does with its frames: a script, the bot, or (null) nothing asked for.
app::WindowDrive driveFor(app::Runtime& runtime, const app::Options& options, const app::Scenario& script) {
    if (!options.script.empty())
        return [&](app::Frames& frames) { return runScript(runtime, frames, options, script); };
    if (options.autoplay) return [&](app::Frames& frames) { return runAutoplay(runtime, frames, options); };
    return {};
}

int runHeadless(app::Runtime& runtime, const app::Options& options, const app::WindowDrive& scripted) {
    const auto& e = options.safeArea;
    app::HeadlessFrames frames(runtime.world(), (options.dpi > 0.0f ? options.dpi : app::kPhonePixelsPerInch) / 25.4f,
                               e ? engine::UiInsets{(*e)[0], (*e)[1], (*e)[2], (*e)[3]} : engine::UiInsets{});
    app::WindowDrive drive = scripted;
    // With nothing else asked for, a headless run is the autoplay demo.
    if (!drive && !options.frames && options.scene.empty())
        drive = [&](app::Frames& f) { return runAutoplay(runtime, f, options); };
    int code = 0;
    if (drive) {
        code = drive(frames);
    } else {
        const long n = options.frames.value_or(600);
        for (long i = 0; i < n && !runtime.world().device().quitRequested; ++i) frames.step(1.0 / 60.0);
    }
    runtime.world().shutdown();
    return code;
}

}  // namespace

int main(int argc, char* argv[]) {
    port::setHostHints();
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
        const auto findings = app::checkContent(app::contentFolder(options));
        for (const auto& f : findings) std::cout << f << "\n";
        std::cout << "content check: " << findings.size() << " finding" << (findings.size() == 1 ? "" : "s") << "\n";
        return findings.empty() ? 0 : 1;
    }
    if (options.scriptHelp) {
        std::cout << app::scenarioCommandTable();
        return 0;
    }
    // A malformed script stops the start; its first line may name the scene to start at.
    app::Scenario script;
    if (!options.script.empty()) {
        if (!app::readScenario(options.script, script, &error)) {
            std::cerr << "nightjar: " << error << "\n";
            return 2;
        }
        if (options.scene.empty()) options.scene = script.scene;
    }
    const bool window = port::kPhone || (!options.headless && (displayAvailable() || !options.screenshot.empty()));
    app::Runtime runtime;
    if (!runtime.start(options, window, &error)) {
        std::cerr << "nightjar: " << error << "\n";
        port::pageStartFailed(error);
        return 1;
    }
    const app::WindowDrive drive = driveFor(runtime, options, script);
    // Only a player's window runs on the clock: everything else takes fixed
    // steps, and its loads as many frames on every machine.
    const bool playersWindow = window && !drive && options.screenshot.empty();
    runtime.world().setLockstepLoads(!playersWindow);
    return window ? app::runWindow(runtime, options, drive) : runHeadless(runtime, options, drive);
}
