// Mission benchmark: a wave of 50 enemies fighting the player and two
// companions in a level of crates and walls, with the player's camera rig (its
// shot effects and fight sounds), health bars and crosshair. Measures the cost of a frame of that fight against a plain
// loop of as many virtual calls as the fight has per-frame steps, and the
// heap allocations per frame once the wave is in. Build optimised with
// scripts/bench; ./test only compiles this so it never rots.
//
// Sections: the fight; baseline; benchmarks; main (ratios).
#include "bench_world.h"
#include "fight_level.h"
#include "plain_calls.h"
#include "run_collector.h"

#include "kit/ai_firing.h"
#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/cover_point.h"
#include "kit/health.h"
#include "kit/health_display.h"
#include "kit/player_controller.h"

#include "engine/render/hud.h"
#include "engine/ui/image.h"
#include "engine/physics/physics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "alloc_counter.h"

namespace {

constexpr int kEnemies = 50;
constexpr int kFightFrames = 600;
constexpr double kStep = 1.0 / 60.0;
// Nobody dies: a death writes to the log and ends the fight.
constexpr float kEndless = 1e9f;

// --- the fight ------------------------------------------------------------------------------

// A level 30 x 60 m with walls, 24 crates with cover points on both sides, the
// player and two companions at one end and 50 enemies at the other.
class Fight {
public:
    Fight() : bw(nullptr, NIGHTJAR_CONTENT_DIR) {
        engine::World& w = bw.world();
        bench::solid(w, "Ground", {0, -0.5f, 0}, {32, 1, 64});
        bench::solid(w, "WallLeft", {-15.5f, 1.5f, 0}, {1, 3, 64});
        bench::solid(w, "WallRight", {15.5f, 1.5f, 0}, {1, 3, 64});
        bench::solid(w, "WallBack", {0, 1.5f, -31.5f}, {32, 3, 1});
        bench::solid(w, "WallFar", {0, 1.5f, 31.5f}, {32, 3, 1});
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 6; ++col) {
                const glm::vec3 at{-12.5f + 5.0f * static_cast<float>(col), 0.0f, -12.0f + 8.0f * static_cast<float>(row)};
                bench::solid(w, "Crate", at + glm::vec3(0, 0.55f, 0), {2.4f, 1.1f, 0.6f});
                bench::coverPoint(w, at + glm::vec3(0, 0, 0.8f), 180.0f);  // faces the player's end
                bench::coverPoint(w, at - glm::vec3(0, 0, 0.8f), 0.0f);    // faces the enemies' end
            }

        player = &w.spawn(w.loadTemplate("templates/player.json"), {0, 0, -24}, identity());
        endless(*player);
        auto& motor = player->requireComponent<kit::CharacterMotor>();
        engine::SceneObject& rig = w.spawn(w.loadTemplate("templates/camera_rig.json"), {0, 0, 0}, identity());
        rig.requireComponent<kit::CameraController>().target = &motor;
        engine::SceneObject& bars = w.createObject("Bars");
        bars.addComponent<engine::Image>();
        bars.addComponent<kit::HealthDisplay>().target = player;
        auto& enemyBar = bars.addComponent<kit::EnemyHealthDisplay>();
        enemyBar.motor = &motor;
        // The fight's display: crosshair and markers, the hurt edge.
        engine::SceneObject& hud = w.createObject("Hud");
        hud.addComponent<engine::Crosshair>();
        hud.addComponent<engine::DamageIndicator>();
        engine::SceneObject& scope = w.createObject("Scope");
        player->requireComponent<kit::PlayerController>().scope = &scope.addComponent<engine::Image>();
        for (float x : {-4.0f, 4.0f}) endless(w.spawn(w.loadTemplate("templates/companion.json"), {x, 0, -25}, identity()));

        // The wave.
        const engine::Template kinds[] = {w.loadTemplate("templates/enemy_rifleman.json"),
                                          w.loadTemplate("templates/enemy_gunner.json"),
                                          w.loadTemplate("templates/enemy_marksman.json")};
        const glm::quat facingPlayer = engine::fromEulerDegrees({0, 180, 0});
        for (int i = 0; i < kEnemies; ++i) {
            const glm::vec3 at{-13.0f + 26.0f * static_cast<float>(i % 10) / 9.0f, 0.0f, 18.0f + 2.5f * static_cast<float>(i / 10)};
            engine::SceneObject& e = w.spawn(kinds[i % 3], at, facingPlayer);
            endless(e);
            e.requireComponent<kit::AIFiring>().burstWait = 1.5f + 0.02f * static_cast<float>(i);
        }

        // The player sweeps the far end with the trigger held.
        w.input().setHeld("Fire1", true);
        w.input().setAxis("Mouse X", 0.0f);
        for (int i = 0; i < 120; ++i) frame();  // the wave runs to cover; every buffer reaches its size
    }

    void frame() {
        // Back and forth across the enemies' end, a quarter turn in four seconds.
        const bool right = (bw.world().time().frame / 240) % 2 == 0;
        bw.world().input().setAxis("Mouse X", right ? 0.4f : -0.4f);
        bw.world().step(kStep);
    }

    // Components with a per-frame step, as the baseline's virtual calls.
    std::size_t perFrameSteps() const {
        std::size_t n = 0;
        for (const auto& o : const_cast<Fight*>(this)->bw.world().objects())
            for (const auto& c : o->components())
                if (const engine::TypeInfo* t = engine::typeInfo(*c); t && t->hasUpdate) ++n;
        return n;
    }
    int shotsFired() const {
        int n = player->requireComponent<kit::PlayerController>().shotsFired();
        for (const auto& o : const_cast<Fight*>(this)->bw.world().objects())
            if (auto* ai = o->getComponent<kit::AIFiring>()) n += ai->shotsFired();
        return n;
    }

    bench::BenchWorld bw;
    engine::SceneObject* player = nullptr;

private:
    static glm::quat identity() { return glm::quat(1, 0, 0, 0); }
    static void endless(engine::SceneObject& o) {
        auto& h = o.requireComponent<kit::Health>();
        h.maxHealth = h.health = kEndless;
    }
};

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
    Fight fight;
    const int shotsBefore = fight.shotsFired();
    for (auto _ : state) fight.frame();
    state.counters["shots/frame"] = static_cast<double>(fight.shotsFired() - shotsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FightFrame)->Iterations(kFightFrames)->Unit(benchmark::kMicrosecond);

// --- allocations per frame -----------------------------------------------------------------------

double allocationsPerFrame() {
    Fight fight;
    const std::size_t before = bench::allocationCount();
    for (int i = 0; i < kFightFrames; ++i) fight.frame();
    return static_cast<double>(bench::allocationCount() - before) / kFightFrames;
}

// --- main: ratios ---------------------------------------------------------------------------------


} // namespace

int main(int argc, char** argv) {
    {
        Fight probe;
        gSteps = probe.perFrameSteps();
    }
    bench::initialize(argc, argv);
    bench::RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const bench::Sample frame = collector.sample("BM_FightFrame"), plain = collector.sample("BM_PlainVirtualCalls");
    std::printf("\nMission fight (cores: %u): %d enemies, 3 on the player's side, %zu per-frame steps; medians\n",
                std::thread::hardware_concurrency(), kEnemies, gSteps);
    if (frame.count && plain.count) {
        std::printf("%-58s %8.1f us (spread %.1f%%)\n", "one frame of the fight", frame.median / 1e3, frame.spread * 100);
        std::printf("%-58s %8.3f us (spread %.1f%%)\n", "  the same number of plain virtual calls", plain.median / 1e3,
                    plain.spread * 100);
        std::printf("%-58s %8.1fx\n", "  ratio (the game's work per step, for information)", frame.median / plain.median);
        const double share = frame.median / 1e9 * 60.0;
        std::printf("%-58s %8.1f %%  (target <= 10 %%) %s\n", "  share of a 60 Hz frame", share * 100.0,
                    share <= 0.10 ? "ok" : "OVER");
    }
    const double allocations = allocationsPerFrame();
    std::printf("%-58s %8.2f   (target 0) %s\n", "heap allocations per frame once the wave is in", allocations,
                allocations == 0 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
