// How fast the headless game runs: the autoplay over all ten missions (game
// seconds per wall second, and the mean cost of one of its frames against the
// engine benchmark's dispatch baseline, 10,000 plain virtual calls), and the
// wall time to load the mission scene.
#include "autoplay.h"
#include "bench_world.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
struct Plain : PlainBase {
    int count = 0;
    void update() override { ++count; }
};

double dispatchBaselineSeconds() {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < 10000; ++i) objects.push_back(std::make_unique<Plain>());
    const auto start = Clock::now();
    constexpr int rounds = 2000;
    for (int r = 0; r < rounds; ++r)
        for (auto& o : objects) o->update();
    return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}

} // namespace

int main() {
    bench::BenchWorld bw(nullptr, NIGHTJAR_CONTENT_DIR);
    engine::World& world = bw.world();
    std::string error;
    if (!world.readBuildOrder(&error) || !world.loadSceneNow("Consent", &error)) {
        std::fprintf(stderr, "autoplay bench: %s\n", error.c_str());
        return 1;
    }
    world.step(1.0 / 60.0);

    std::ostringstream quiet;
    app::Autoplay bot(world, quiet);
    const double gameStart = world.time().time;
    long frames = 0;
    auto start = Clock::now();
    while (!bot.finished() && frames < 60L * 60 * 60) {
        bot.beforeFrame();
        world.step(1.0 / 60.0);
        ++frames;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double game = world.time().time - gameStart;
    const double baseline = dispatchBaselineSeconds();

    // Then the mission scene, loaded again and again (as restarts and next mission do).
    constexpr int loads = 20;
    start = Clock::now();
    for (int i = 0; i < loads; ++i)
        if (!world.loadSceneNow("Mission", &error)) {
            std::fprintf(stderr, "autoplay bench: %s\n", error.c_str());
            return 1;
        }
    const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / loads;
    bot.printSummary();
    const std::string summary = quiet.str();
    std::printf("%s", summary.substr(summary.rfind("autoplay:")).c_str());
    std::printf("%-58s %8.0f game s / wall s (%.1f s of game time in %.3f s)\n", "headless autoplay speed", game / wall, game,
                wall);
    std::printf("%-58s %8.2fx (%.1f us a frame, baseline %.1f us)\n", "  one autoplay frame vs 10,000 plain virtual calls",
                (wall / frames) / baseline, wall / frames * 1e6, baseline * 1e6);
    std::printf("%-58s %8.2f ms\n", "mission scene load (synchronous, cached templates)", loadMs);
    return bot.complete() ? 0 : 1;
}
