// How fast the headless game runs: the autoplay over all ten missions (game
// seconds per wall second, and the median cost of one of its frames against
// the engine benchmark's dispatch baseline, 10,000 plain virtual calls), both
// counted over mission time only (frames whose active scene is the mission,
// not the menus and the ads between), the wall time to load the mission
// scene, as the median of repeated loads, and the hitch at a mission's start:
// the longest frame from the mission's load request (loads are in lockstep:
// the request's frame, then the frame that ends with the scene's activation)
// to its first fight frame (the first route asked for), against the median
// mission frame, with the frames of a start kept to 60 a second as a
// player's are. Run it on two cores (taskset -c 0,1) for the phone's case.
#include "autoplay.h"
#include "bench_world.h"
#include "plain_calls.h"

#include "kit/navigation.h"
#include "mission/player_behaviour_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double spread(const std::vector<double>& v) {
    const double m = median(v);
    return m > 0 ? (*std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end())) / m : 0.0;
}

// Seconds for one round of calls, a sample per round.
std::vector<double> dispatchBaselineSamples() {
    const auto objects = bench::makePlainObjects(10000);
    std::vector<double> samples;
    for (int r = 0; r < 200; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < 10; ++i) bench::callAll(objects);
        samples.push_back(std::chrono::duration<double>(Clock::now() - start).count() / 10);
    }
    return samples;
}

}  // namespace

int main() {
    bench::BenchWorld bw(nullptr, NIGHTJAR_CONTENT_DIR);
    engine::World& world = bw.world();
    std::string error;
    if (!world.readBuildOrder(&error) || !world.loadSceneNow("Consent", &error)) {
        std::fprintf(stderr, "autoplay bench: %s\n", error.c_str());
        return 1;
    }
    world.setLockstepLoads(true);
    app::HeadlessFrames steps(world);
    steps.step(1.0 / 60.0);

    std::ostringstream quiet;
    app::Autoplay bot(world, steps, quiet);
    long frames = 0;
    double missionGame = 0.0, missionWall = 0.0;
    std::vector<double> missionFrames;  // wall seconds of each mission frame
    std::vector<double> startHitches;   // per mission start: its longest frame, seconds
    double previous = 0.0;              // the frame before this one
    bool starting = false;              // from a load request to the first fight frame
    int routesBefore = 0;
    double startLongest = 0.0;
    engine::Ref<PlayerBehaviourController> mission;  // of the mission scene active now
    auto routesAsked = [&] {
        const kit::Navigation* nav = world.findPart<kit::Navigation>();
        return nav ? nav->routesAsked() : 0;
    };
    while (!bot.finished() && frames < 60L * 60 * 60) {
        bot.beforeFrame();
        const bool isMission = world.activeSceneName() == "Mission";
        const double before = world.time().time;
        const auto start = Clock::now();
        steps.step(1.0 / 60.0);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        ++frames;
        // A mission scene made active at the end of this frame: its load was asked for in the one before.
        if (!mission.alive())
            if (PlayerBehaviourController* made = world.findFirst<PlayerBehaviourController>()) {
                if (starting) startHitches.push_back(startLongest);  // left before fighting
                mission = made;
                starting = true;
                startLongest = std::max(previous, wall);
                routesBefore = routesAsked();
            }
        if (starting && routesAsked() > routesBefore) {
            startHitches.push_back(std::max(startLongest, wall));
            starting = false;
        } else if (starting) {
            startLongest = std::max(startLongest, wall);
        }
        previous = wall;
        // A player's frames come at the display's rate, not as fast as the
        // machine can step: through a start the run keeps to it, so the
        // loading and baking threads get the time a device would give them.
        if (starting) std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        if (!isMission) continue;
        missionFrames.push_back(wall);
        missionWall += wall;
        missionGame += world.time().time - before;
    }
    const std::vector<double> baseline = dispatchBaselineSamples();

    // Then the mission scene, loaded again and again (as restarts and next mission do).
    std::vector<double> loads;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        if (!world.loadSceneNow("Mission", &error)) {
            std::fprintf(stderr, "autoplay bench: %s\n", error.c_str());
            return 1;
        }
        loads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    bot.printSummary();
    const std::string summary = quiet.str();
    std::printf("%s", summary.substr(summary.rfind("autoplay:")).c_str());
    std::printf("%-58s %8.0f game s / wall s (%.1f s of mission time in %.3f s; %ld frames in all)\n",
                "headless autoplay speed, mission time", missionWall > 0 ? missionGame / missionWall : 0.0, missionGame,
                missionWall, frames);
    std::printf("%-58s %8.2fx (median %.1f us a frame, spread %.0f%%; baseline %.1f us, spread %.0f%%)\n",
                "  one mission frame vs 10,000 plain virtual calls", median(missionFrames) / median(baseline),
                median(missionFrames) * 1e6, spread(missionFrames) * 100, median(baseline) * 1e6,
                spread(baseline) * 100);
    std::printf("%-58s %8.2f ms (median of %zu, spread %.0f%%)\n", "mission scene load (synchronous, cached templates)",
                median(loads), loads.size(), spread(loads) * 100);
    if (!startHitches.empty()) {
        const double worst = *std::max_element(startHitches.begin(), startHitches.end());
        const kit::Navigation* nav = world.findPart<kit::Navigation>();
        std::printf(
            "%-58s %8.2f ms (median of %zu starts, spread %.0f%%; worst %.2f ms; median mission frame %.3f ms)\n",
            "mission start: longest frame, load request to first fight", median(startHitches) * 1e3,
            startHitches.size(), spread(startHitches) * 100, worst * 1e3, median(missionFrames) * 1e3);
        std::printf("%-58s %8.2f ms  (target <= 16.70 ms) %s\n", "  worst mission start's longest frame", worst * 1e3,
                    worst * 1e3 <= 16.7 ? "ok" : "OVER");
        if (nav)
            std::printf("%-58s %5d of %d\n", "  meshes baked ahead of their first route", nav->bakedAhead(),
                        nav->bakes());
    }
    return bot.complete() ? 0 : 1;
}
