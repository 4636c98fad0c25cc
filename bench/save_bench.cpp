// Whether saving preferences stalls a frame: the frames over 5 ms of a
// 50-round autoplay (50 missions played by the bot through its inputs) with
// the store saving to disk, against the same run with a store that never
// saves. (The longest frame, printed for reference, is a mission's start in
// every mode, so it cannot tell a stall from saving.) The
// game changes a setting once a game second here, far more often than a
// player does, so the run saves about as often as it can. For reference, the
// third run waits for each write at the end of its frame, as a store that
// saved on the frame would.
//
// Each figure is the median of the samples, with the spread (lowest to
// highest); the ratio compares medians.
#include "autoplay.h"
#include "frames.h"
#include "register.h"

#include "engine/headless/headless_world.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

enum class Saving { Off, Background, OnTheFrame };

constexpr int kRounds = 50;

constexpr double kSlowFrameMs = 5.0;
struct Sample {
    double longestMs = 0.0;
    long slowFrames = 0;  // over kSlowFrameMs
    long frames = 0;
    long writes = 0;                   // changes the store was asked to keep
    int won = 0, lost = 0, other = 0;  // the rounds' outcomes
};

Sample play(Saving saving, const fs::path& scratch) {
    fs::remove_all(scratch);
    fs::create_directories(scratch / "prefs");
    // A store that cannot read its file runs in memory and never writes:
    // the same store, every call made, no disk.
    if (saving == Saving::Off) fs::create_directories(scratch / "prefs" / "prefs.json");

    engine::Registry registry;
    game::registerTypes(registry);
    engine::HeadlessWorld::Options options;
    options.prefsDir = scratch / "prefs";
    options.devBuild = false;
    engine::HeadlessWorld headless(registry, NIGHTJAR_CONTENT_DIR, std::move(options));
    engine::World& world = headless.world();
    engine::PreferenceStore& prefs = headless.prefs();
    // Loads take the same frames whatever the loading thread's speed, so
    // every mode plays the same game.
    world.setLockstepLoads(true);
    std::string error;
    if (!headless.buildOrderError().empty() || !world.loadSceneNow("Consent", &error)) {
        if (error.empty()) error = headless.buildOrderError();
        std::fprintf(stderr, "save bench: %s\n", error.c_str());
        std::exit(1);
    }

    Sample sample;
    std::ostringstream quiet;
    app::HeadlessFrames steps(world);
    int rounds = 0;
    while (rounds < kRounds) {
        if (rounds > 0) {
            world.time().timeScale = 1.0f;
            world.loadScene("MainMenu");
        }
        app::Autoplay bot(world, steps, quiet, std::min(10, kRounds - rounds));
        for (long i = 0; i < 60L * 60 * 60 && !bot.finished(); ++i) {
            const auto start = Clock::now();
            if (sample.frames % 60 == 0) {
                prefs.setInt("bench.frame", static_cast<int>(sample.frames));
                ++sample.writes;
            }
            bot.beforeFrame();
            steps.step(1.0 / 60.0);
            if (saving == Saving::OnTheFrame) prefs.save();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            sample.longestMs = std::max(sample.longestMs, ms);
            sample.slowFrames += ms > kSlowFrameMs;
            ++sample.frames;
        }
        rounds += static_cast<int>(bot.results().size());
        for (const app::MissionResult& r : bot.results())
            ++(r.outcome == "won" ? sample.won : r.outcome == "lost" ? sample.lost : sample.other);
        if (bot.results().empty()) {
            std::fprintf(stderr, "save bench: the bot played no mission\n");
            std::exit(1);
        }
    }
    world.shutdown();
    return sample;
}

struct Figure {
    double median, low, high;
};

Figure summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path scratch = fs::temp_directory_path() / ("nightjar-save-bench-" + std::to_string(::getpid()));
    const Saving modes[] = {Saving::Off, Saving::Background, Saving::OnTheFrame};
    const char* names[] = {"saving off (store in memory only)", "saving on (background writer)",
                           "saving on the frame (waits for each write)"};
    std::vector<double> longest[3], slow[3];
    Sample last;
    // Interleaved, so a slow spell of the machine falls on every mode alike.
    for (int s = 0; s < samples; ++s)
        for (int m = 0; m < 3; ++m) {
            const Sample sample = play(modes[m], scratch);
            longest[m].push_back(sample.longestMs);
            slow[m].push_back(static_cast<double>(sample.slowFrames));
            last = sample;
        }
    fs::remove_all(scratch);

    std::printf("save bench: %d rounds (%d won, %d lost, %d neither), %ld frames, %ld setting changes per run, "
                "%d samples, %ld cores\n",
                last.won + last.lost + last.other, last.won, last.lost, last.other, last.frames, last.writes, samples,
                sysconf(_SC_NPROCESSORS_ONLN));
    Figure counts[3];
    for (int m = 0; m < 3; ++m) {
        counts[m] = summarise(slow[m]);
        std::printf("%-58s %8.0f    (spread %.0f to %.0f)\n", (std::string("frames over 5 ms, ") + names[m]).c_str(),
                    counts[m].median, counts[m].low, counts[m].high);
    }
    for (int m = 0; m < 3; ++m) {
        const Figure f = summarise(longest[m]);
        std::printf("%-58s %8.2f ms (spread %.2f to %.2f; for reference)\n",
                    (std::string("longest frame, ") + names[m]).c_str(), f.median, f.low, f.high);
    }
    // One more slow frame than saving off is allowed, then a tenth more: a
    // writer that stalled one frame in a hundred saves would fail it.
    const double allowed = counts[0].median * 1.1 + 1;
    const bool met = counts[1].median <= allowed;
    std::printf("%-58s %8.0f    (target <= %.0f: %s)\n", "  frames over 5 ms, saving on", counts[1].median, allowed,
                met ? "ok" : "OVER");
    return 0;
}
