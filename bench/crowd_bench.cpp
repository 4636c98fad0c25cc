// Crowd benchmark: the cost of a fight's frame per enemy as the enemy count
// grows from 10 to 10,000, with enemies dying and new ones taking their place,
// once with the physics' broad phase and once with every query scanning every
// collider (the baseline, same run, same fight, up to 1,000). A frame that grows linearly
// keeps its cost per enemy flat. Build optimised with scripts/bench; ./test
// only compiles this so it never rots.
//
// Sections: the crowd; benchmarks; main (the curve).
#include "bench_world.h"
#include "fight_level.h"
#include "run_collector.h"

#include "kit/ai_firing.h"
#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/cover_point.h"
#include "kit/health.h"
#include "kit/player_controller.h"

#include "engine/physics/physics.h"
#include "engine/render/hud.h"
#include "engine/ui/image.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kWarmFrames = 120;
constexpr int kFrames = 240;
constexpr float kTile = 16.0f;
constexpr int kPerTile = 10;
const int kCounts[] = {10, 30, 100, 300, 1000, 3000, 10000};
// The scan baseline is quadratic: measured up to here.
constexpr int kMaxScanned = 1000;

// --- the crowd --------------------------------------------------------------------------------

// The level is a square of 16 m tiles, one per ten enemies: each tile has its
// ten enemies along its far side, a defender (a companion who does not die)
// on its near side and two crates with cover points between. Enemies are
// frail, so they die all the time; each dead one is removed and a new one of
// its kind spawns at its spot. The player stands in the first tile and sweeps
// it with the trigger held, with the fight's display (crosshair, hurt edge).
class Crowd {
public:
    Crowd(int enemies, bool broadPhase) : bw(nullptr, NIGHTJAR_CONTENT_DIR) {
        engine::World& w = bw.world();
        w.part<engine::Physics>().setBroadPhase(broadPhase);
        const int tiles = (enemies + kPerTile - 1) / kPerTile;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tiles))));
        const float size = kTile * static_cast<float>(side);
        const glm::vec3 middle{size * 0.5f, 0, size * 0.5f};
        bench::solid(w, "Ground", {middle.x, -0.5f, middle.z}, {size + 2, 1, size + 2});
        bench::solid(w, "Wall", {-0.5f, 1.5f, middle.z}, {1, 3, size});
        bench::solid(w, "Wall", {size + 0.5f, 1.5f, middle.z}, {1, 3, size});
        bench::solid(w, "Wall", {middle.x, 1.5f, -0.5f}, {size, 3, 1});
        bench::solid(w, "Wall", {middle.x, 1.5f, size + 0.5f}, {size, 3, 1});

        kinds_ = {w.loadTemplate("templates/enemy_rifleman.json"), w.loadTemplate("templates/enemy_gunner.json"),
                  w.loadTemplate("templates/enemy_marksman.json")};
        const engine::Template defender = w.loadTemplate("templates/companion.json");
        for (int t = 0; t < tiles; ++t) {
            const glm::vec3 corner{kTile * static_cast<float>(t % side), 0, kTile * static_cast<float>(t / side)};
            for (float x : {4.0f, 12.0f}) {
                bench::solid(w, "Crate", corner + glm::vec3(x, 0.55f, 8), {2.4f, 1.1f, 0.6f});
                bench::coverPoint(w, corner + glm::vec3(x, 0, 7.2f), 0.0f);
                bench::coverPoint(w, corner + glm::vec3(x, 0, 8.8f), 180.0f);
            }
            endless(w.spawn(defender, corner + glm::vec3(8, 0, 2), identity()));
            for (int i = 0; i < kPerTile && static_cast<int>(spots_.size()) < enemies; ++i)
                spots_.push_back(corner + glm::vec3(1.25f + 1.5f * static_cast<float>(i), 0, 14));
        }
        for (std::size_t i = 0; i < spots_.size(); ++i) enemies_.push_back(spawnEnemy(i));

        engine::SceneObject& player = w.spawn(w.loadTemplate("templates/player.json"), {8, 0, 1}, identity());
        endless(player);
        engine::SceneObject& rig = w.spawn(w.loadTemplate("templates/camera_rig.json"), {0, 0, 0}, identity());
        rig.requireComponent<kit::CameraController>().target = &player.requireComponent<kit::CharacterMotor>();
        // The fight's display, as a mission has it (without one the player
        // would look for it through every object on every frame).
        engine::SceneObject& hud = w.createObject("Hud");
        hud.addComponent<engine::Crosshair>();
        hud.addComponent<engine::DamageIndicator>();
        engine::SceneObject& scope = w.createObject("Scope");
        player.requireComponent<kit::PlayerController>().scope = &scope.addComponent<engine::Image>();
        w.input().setHeld("Fire1", true);
        for (int i = 0; i < kWarmFrames; ++i) frame();
        deaths = 0;
    }

    void frame() {
        engine::World& w = bw.world();
        const bool right = (w.time().frame / 240) % 2 == 0;
        w.input().setAxis("Mouse X", right ? 0.4f : -0.4f);
        w.step(kStep);
        for (std::size_t i = 0; i < enemies_.size(); ++i)
            if (enemies_[i]->requireComponent<kit::Health>().isDead()) {
                w.remove(enemies_[i]);
                enemies_[i] = spawnEnemy(i);
                ++deaths;
            }
    }

    bench::BenchWorld bw;
    long deaths = 0;

private:
    static glm::quat identity() { return glm::quat(1, 0, 0, 0); }
    static void endless(engine::SceneObject& o) {
        auto& h = o.requireComponent<kit::Health>();
        h.maxHealth = h.health = 1e9f;
    }
    engine::SceneObject* spawnEnemy(std::size_t i) {
        engine::SceneObject& e = bw.world().spawn(kinds_[i % 3], spots_[i], engine::fromEulerDegrees({0, 180, 0}));
        auto& h = e.requireComponent<kit::Health>();
        h.maxHealth = h.health = 5.0f;  // the first hit kills
        return &e;
    }

    std::vector<engine::Template> kinds_;
    std::vector<glm::vec3> spots_;
    std::vector<engine::SceneObject*> enemies_;
};

// --- benchmarks ---------------------------------------------------------------------------------

void BM_CrowdFrame(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) crowd.frame();
    state.counters["deaths/s"] = static_cast<double>(crowd.deaths) / (static_cast<double>(state.iterations()) * kStep);
}

void registerAll() {
    for (int n : kCounts) {
        benchmark::RegisterBenchmark("BM_CrowdFrame", BM_CrowdFrame)
            ->Args({n, 1})
            ->Iterations(kFrames)
            ->Repetitions(5)
            ->Unit(benchmark::kMicrosecond);
        if (n > kMaxScanned) continue;
        // The scan is quadratic: fewer samples at the top of the curve.
        benchmark::RegisterBenchmark("BM_CrowdFrame", BM_CrowdFrame)
            ->Args({n, 0})
            ->Iterations(n >= 1000 ? kFrames / 4 : kFrames)
            ->Repetitions(n >= 1000 ? 3 : 5)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::initialize(argc, argv);
    registerAll();
    bench::RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\nCrowd frame per enemy, CPU time (cores: %u; median of repetitions, spread = (max - min) / median)\n",
                std::thread::hardware_concurrency());
    std::printf("%8s %24s %24s %10s\n", "enemies", "broad phase us/enemy", "scan us/enemy", "scan/broad");
    std::map<int, double> perEnemy;
    for (int n : kCounts) {
        const auto broad = collector.sample(collector.find("BM_CrowdFrame/" + std::to_string(n) + "/1"));
        if (!broad.count) continue;
        perEnemy[n] = broad.median / 1e3 / n;
        std::printf("%8d %10.3f (spread %4.1f%%)", n, perEnemy[n], broad.spread * 100);
        const auto scan = collector.sample(collector.find("BM_CrowdFrame/" + std::to_string(n) + "/0"));
        if (scan.count)
            std::printf(" %10.3f (spread %4.1f%%) %9.1fx", scan.median / 1e3 / n, scan.spread * 100,
                        scan.median / broad.median);
        std::printf("\n");
    }
    auto verdict = [](const char* what, double value, const char* unit, double target) {
        std::printf("%-58s %7.2f%s  (target <= %.2f%s) %s\n", what, value, unit, target, unit,
                    value <= target ? "ok" : "OVER");
    };
    const int low = kCounts[0], high = kCounts[std::size(kCounts) - 1];
    if (perEnemy.count(low) && perEnemy.count(high))
        verdict("log-log slope of the frame cost, 10 to 10,000 enemies",
                1.0 + std::log(perEnemy[high] / perEnemy[low]) / std::log(static_cast<double>(high) / low), "", 1.1);
    if (perEnemy.count(100) && perEnemy.count(high))
        verdict("per enemy at 10,000 vs at 100", perEnemy[high] / perEnemy[100], "x", 1.3);
    // Today's figure is about 1.1 us: twice that fails.
    if (perEnemy.count(1000)) verdict("per enemy at 1,000", perEnemy[1000], " us", 2.0);
    benchmark::Shutdown();
    return 0;
}
