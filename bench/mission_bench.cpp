// Mission benchmark: the fight of bench/fight.h (a wave of 50 enemies against
// the player and two companions, with the camera rig's shot effects and fight
// sounds, health bars and the fight's display), the same one the render
// benchmark draws. Measures the cost of a frame of that fight against a plain
// loop of as many virtual calls as the fight has per-frame steps, and the
// heap allocations per frame once the wave is in. Build optimised with
// scripts/bench; ./test only compiles this so it never rots.
//
// Sections: baseline; benchmarks; main (ratios).
#include "fight.h"
#include "plain_calls.h"
#include "run_collector.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

#include "alloc_counter.h"

namespace {

constexpr int kFightFrames = 600;

// --- baseline ---------------------------------------------------------------------------------

std::size_t gSteps = 0;  // per-frame steps of the fight, measured once

// --- benchmarks ---------------------------------------------------------------------------------

void BM_PlainVirtualCalls(benchmark::State& state) {
    const auto objects = bench::makePlainObjects(gSteps);
    for (auto _ : state) bench::callAll(objects);
    benchmark::DoNotOptimize(objects.data());
}
BENCHMARK(BM_PlainVirtualCalls);

void BM_FightFrame(benchmark::State& state) {
    bench::Fight fight;
    const int shotsBefore = fight.shotsFired();
    for (auto _ : state) fight.frame();
    state.counters["shots/frame"] =
        static_cast<double>(fight.shotsFired() - shotsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FightFrame)->Iterations(kFightFrames)->Unit(benchmark::kMicrosecond);

// --- allocations per frame -----------------------------------------------------------------------

double allocationsPerFrame() {
    bench::Fight fight;
    const std::size_t before = bench::allocationCount();
    for (int i = 0; i < kFightFrames; ++i) fight.frame();
    return static_cast<double>(bench::allocationCount() - before) / kFightFrames;
}

}  // namespace

int main(int argc, char** argv) {
    {
        bench::Fight probe;
        gSteps = probe.perFrameSteps();
    }
    bench::initialize(argc, argv);
    bench::RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const bench::Sample frame = collector.sample("BM_FightFrame"), plain = collector.sample("BM_PlainVirtualCalls");
    std::printf("\nMission fight (cores: %u): %d enemies, 3 on the player's side, %zu per-frame steps; medians\n",
                std::thread::hardware_concurrency(), bench::kEnemies, gSteps);
    if (frame.count && plain.count) {
        std::printf("%-58s %8.1f us (spread %.1f%%)\n", "one frame of the fight", frame.median / 1e3,
                    frame.spread * 100);
        std::printf("%-58s %8.3f us (spread %.1f%%)\n", "  the same number of plain virtual calls", plain.median / 1e3,
                    plain.spread * 100);
        // Today's figures are about 185x and 0.3 %: a fight frame twice as
        // dear fails both (10 % of a frame, the old target, was met 30 times over).
        const double ratio = frame.median / plain.median;
        std::printf("%-58s %8.1fx  (target <= 280x) %s\n", "  ratio (the game's work per step)", ratio,
                    ratio <= 280.0 ? "ok" : "OVER");
        const double share = frame.median / 1e9 * 60.0;
        std::printf("%-58s %8.2f %%  (target <= 0.50 %%) %s\n", "  share of a 60 Hz frame", share * 100.0,
                    share <= 0.005 ? "ok" : "OVER");
    }
    const double allocations = allocationsPerFrame();
    std::printf("%-58s %8.2f   (target 0) %s\n", "heap allocations per frame once the wave is in", allocations,
                allocations == 0 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
