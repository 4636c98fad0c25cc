// Engine benchmarks. Each measures a subject against a baseline in the same
// run and prints the ratio next to its target. Build optimised with
// scripts/bench; ./test only compiles this so it never rots.
//
// Sections: allocation counter; types; update dispatch; routines; allocations
// per frame; scene load; spawning; the mix; main (ratios).
#include "bench_world.h"
#include "plain_calls.h"
#include "run_collector.h"

#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/ui/ui.h"
#include "engine/audio/mixer.h"

#include "audio/sound_manager.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <thread>

#include "alloc_counter.h"

namespace {

// --- types -------------------------------------------------------------------------
class Ticking : public engine::Component {
public:
    int count = 0;
    void onUpdate() override { ++count; }
};
class Still : public engine::Component {
public:
    int count = 0;
};
// Three kinds of fields, like a typical game component.
class Sample : public engine::Component {
public:
    int health = 0;
    float speed = 0;
    std::string label;
    engine::Ref<engine::SceneObject> target;
    static void describe(engine::TypeBuilder<Sample>& t) {
        t.field("health", &Sample::health)
            .field("speed", &Sample::speed)
            .field("label", &Sample::label)
            .field("target", &Sample::target);
    }
};
class Waiter : public engine::Component {
public:
    engine::Routine waitFor(double seconds) {
        for (;;) co_await engine::waitSeconds(seconds);
    }
    engine::Routine everyFrame() {
        for (;;) co_await engine::nextFrame();
    }
    engine::Routine once() { co_await engine::nextFrame(); }
};
void benchTypes(engine::Registry& r) {
    r.component<Ticking>("Ticking");
    r.component<Still>("Still");
    r.component<Sample>("Sample");
    r.component<Waiter>("Waiter");
}

// --- update dispatch ----------------------------------------------------------------
constexpr int kComponents = 10000;

// Plain heap objects of the size of a ticking component, called through their
// base class by real indirect calls (plain_calls.h).
void BM_PlainVirtualCalls(benchmark::State& state) {
    const auto objects = bench::makePlainObjects(kComponents, sizeof(Ticking));
    for (auto _ : state) bench::callAll(objects);
    benchmark::DoNotOptimize(objects.data());
}
BENCHMARK(BM_PlainVirtualCalls);

// The headline: 10,000 ticking objects as a scene load lays them out (each
// object, then its components, then the next object).
std::string tickingScene(int count) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < count; ++i)
        s += std::string(i ? "," : "") + R"({"name": "o", "components": [{"type": "Ticking"}]})";
    return s + "]}";
}
void BM_UpdateDispatchLoaded(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    std::string error;
    if (!world.loadSceneFromText(tickingScene(kComponents), "ticking.json", &error)) state.SkipWithError(error.c_str());
    world.step(1.0 / 60);
    for (auto _ : state) world.step(1.0 / 60);
}
BENCHMARK(BM_UpdateDispatchLoaded);

// The components are made in one batch, as the baseline's objects are, so
// both sides have their heap objects side by side.
void BM_UpdateDispatch(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    std::vector<engine::SceneObject*> objects;
    for (int i = 0; i < kComponents; ++i) objects.push_back(&world.createObject("o"));
    for (auto* o : objects) o->addComponent<Ticking>();
    for (int i = 0; i < state.range(0); ++i) world.createObject("s").addComponent<Still>();
    world.step(1.0 / 60);
    for (auto _ : state) world.step(1.0 / 60);
}
BENCHMARK(BM_UpdateDispatch)->Arg(0)->Arg(kComponents);

// For information: each component made right after its object, so objects
// and components alternate on the heap (as a scene load lays them out).
void BM_UpdateDispatchInterleaved(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    for (int i = 0; i < kComponents; ++i) world.createObject("o").addComponent<Ticking>();
    world.step(1.0 / 60);
    for (auto _ : state) world.step(1.0 / 60);
}
BENCHMARK(BM_UpdateDispatchInterleaved);

// --- routines --------------------------------------------------------------------------
// Each wait kind against the bare coroutine doing the same: resuming, or
// resuming to its end and freeing its frame.
struct BareTask {
    struct promise_type {
        BareTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};
BareTask bareLoop() {
    for (;;) co_await std::suspend_always{};
}
BareTask bareOnce() { co_return; }

constexpr int kResuming = 1000;

// `range(0)` coroutines (1,000 unless told), each resumed once an iteration.
void BM_BareResume(benchmark::State& state) {
    std::vector<std::coroutine_handle<BareTask::promise_type>> handles;
    const int n = state.range(0) ? static_cast<int>(state.range(0)) : kResuming;
    for (int i = 0; i < n; ++i) handles.push_back(bareLoop().h);
    for (auto _ : state)
        for (auto h : handles) h.resume();
    for (auto h : handles) h.destroy();
}
BENCHMARK(BM_BareResume)->Arg(0)->Arg(10000);

void BM_BareEnd(benchmark::State& state) {
    std::vector<std::coroutine_handle<BareTask::promise_type>> handles;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kResuming; ++i) handles.push_back(bareOnce().h);
        state.ResumeTiming();
        for (auto h : handles) {
            h.resume();
            h.destroy();
        }
        handles.clear();
    }
}
BENCHMARK(BM_BareEnd);

// 1,000 routines due every frame: waiting for the next frame, or for a time
// (one wait length, or ten different lengths due together).
void BM_RoutineResume(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    auto& w = world.createObject("w").addComponent<Waiter>();
    for (int i = 0; i < kResuming; ++i) w.startRoutine("tick", w.everyFrame());
    world.step(1.0 / 60);
    for (auto _ : state) world.step(1.0 / 60);
}
BENCHMARK(BM_RoutineResume);

// `range(1)` routines (1,000 unless told) waiting `range(0)` different
// lengths, or (0) every routine its own, as a crowd's bursts do.
void BM_TimedResume(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    auto& w = world.createObject("w").addComponent<Waiter>();
    const int n = state.range(1) ? static_cast<int>(state.range(1)) : kResuming;
    // A frame is 1/60 s and each routine waits a little less: due every frame.
    for (int i = 0; i < n; ++i) {
        const double shorter = state.range(0) ? 1e-5 * static_cast<double>(i % state.range(0)) : 2e-3 * i / n;
        w.startRoutine("wait", w.waitFor(1.0 / 61 - shorter));
    }
    for (int i = 0; i < 3; ++i) world.step(1.0 / 60);
    for (auto _ : state) world.step(1.0 / 60);
}
BENCHMARK(BM_TimedResume)->Args({1, 0})->Args({10, 0})->Args({0, 0})->Args({1, 10000})->Args({0, 10000});

// 1,000 routines that end at their next resume, made again (untimed) each round.
void BM_RoutineEnd(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    auto& w = world.createObject("w").addComponent<Waiter>();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kResuming; ++i) w.startRoutine("once", w.once());
        state.ResumeTiming();
        world.step(1.0 / 60);
    }
}
BENCHMARK(BM_RoutineEnd);

// Stopping all of one component's routines, per routine: 100 against 10,000.
void BM_StopAll(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    auto& w = world.createObject("w").addComponent<Waiter>();
    for (auto _ : state) {
        state.PauseTiming();
        world.step(1.0 / 60);  // the stopped ones leave the timed queue
        for (int i = 0; i < state.range(0); ++i) w.startRoutine("wait", w.waitFor(3600.0));
        state.ResumeTiming();
        w.stopAllRoutines();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StopAll)->Arg(100)->Arg(10000);

// Scheduling cost with many routines waiting on later deadlines: 100 resume
// every frame, `range(0)` wait for an hour.
void BM_SchedulingWithWaiting(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    auto& w = world.createObject("w").addComponent<Waiter>();
    for (int i = 0; i < 100; ++i) w.startRoutine("tick", w.everyFrame());
    for (int i = 0; i < state.range(0); ++i) w.startRoutine("wait", w.waitFor(3600.0 + i));
    world.step(1.0 / 60);
    for (auto _ : state) world.step(1.0 / 60);
}
BENCHMARK(BM_SchedulingWithWaiting)->Arg(10)->Arg(10000);

// --- allocations per frame --------------------------------------------------------------
double allocationsPerFrame() {
    bench::BenchWorld bw(benchTypes);
    auto& world = bw.world();
    for (int i = 0; i < kComponents; ++i) world.createObject("o").addComponent<Ticking>();
    auto& w = world.createObject("w").addComponent<Waiter>();
    for (int i = 0; i < 1000; ++i) w.startRoutine("wait", w.waitFor(0.5 + 0.001 * i));
    for (int i = 0; i < 120; ++i) world.step(1.0 / 60);  // warm: every buffer at its size
    const std::size_t before = bench::allocationCount();
    constexpr int frames = 600;
    for (int i = 0; i < frames; ++i) world.step(1.0 / 60);
    return static_cast<double>(bench::allocationCount() - before) / frames;
}

// The menu idling: the mixer playing the menu music, the audio manager, the sound
// manager, and the ad orchestrator refreshing video readiness every frame.
double menuAllocationsPerFrame() {
    // The real mixer (on SDL's dummy driver unless another is chosen), with its own thread.
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    bench::BenchWorld bw(benchTypes, NIGHTJAR_CONTENT_DIR, bench::Audio::Mixer);
    auto& world = bw.world();
    std::string error;
    if (!world.readBuildOrder(&error) || !world.loadSceneNow("Consent", &error)) {
        std::fprintf(stderr, "menu allocation run: %s\n", error.c_str());
        return -1;
    }
    world.prefs().setInt("PolicyAgreed", 1);
    for (int i = 0; i < 3; ++i) world.step(1.0 / 60);  // the gate goes on to the menu
    SoundManager::Instance(world);
    for (int i = 0; i < 600; ++i) world.step(1.0 / 60);  // ads load, videos get ready, music loops
    const std::size_t before = bench::allocationCount();
    constexpr int frames = 600;
    for (int i = 0; i < frames; ++i) world.step(1.0 / 60);
    return static_cast<double>(bench::allocationCount() - before) / frames;
}

// --- scene load ----------------------------------------------------------------------------
std::string generatedScene(int objects = 2000) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        const std::string name = "Object" + std::to_string(i);
        s += R"({"name": ")" + name + R"(", "position": [1, 2, 3], "components": [)";
        s += R"({"type": "Text", "text": "label )" + std::to_string(i) + R"("},)";
        s += R"({"type": "Sample", "health": 100, "speed": 2.5, "label": "enemy", "target": ")" + name + R"("},)";
        s += R"({"type": "Button", "interactable": true}]})";
    }
    return s + "]}";
}

void BM_ParseOnly(benchmark::State& state) {
    const std::string text = generatedScene();
    for (auto _ : state) benchmark::DoNotOptimize(engine::Json::parse(text));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_SceneLoad(benchmark::State& state) {
    const std::string text = generatedScene();
    bench::BenchWorld bw(benchTypes);
    std::string error;
    for (auto _ : state)
        if (!bw.world().loadSceneFromText(text, "generated.json", &error)) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

// The load's growth from 100 to 20,000 objects: the time of a load and of
// its parse alone (medians of 5), and heap allocations per object, for the
// whole load and for the parse within it.
struct LoadPoint {
    int objects;
    bench::Sample load, parse;
    double allocLoad, allocParse;  // per object
};
bench::Sample medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const double m = v[v.size() / 2];
    return {v.size(), m, m > 0 ? (v.back() - v.front()) / m : 0.0};
}
LoadPoint loadPoint(int objects) {
    using Clock = std::chrono::steady_clock;
    const std::string text = generatedScene(objects);
    bench::BenchWorld bw(benchTypes);
    std::string error;
    std::vector<double> loads, parses;
    LoadPoint p{objects, {}, {}, 0, 0};
    for (int r = 0; r < 5; ++r) {
        auto t = Clock::now();
        std::size_t before = bench::allocationCount();
        benchmark::DoNotOptimize(engine::Json::parse(text));
        parses.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t).count());
        p.allocParse = static_cast<double>(bench::allocationCount() - before) / objects;
        t = Clock::now();
        before = bench::allocationCount();
        if (!bw.world().loadSceneFromText(text, "generated.json", &error)) std::fprintf(stderr, "%s\n", error.c_str());
        loads.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t).count());
        p.allocLoad = static_cast<double>(bench::allocationCount() - before) / objects;
    }
    p.load = medianOf(loads);
    p.parse = medianOf(parses);
    return p;
}

// --- spawning --------------------------------------------------------------------------------
struct PlainField {
    int health = 100;
    float speed = 2.5f;
    std::string label = "enemy with a longer label";
};
struct PlainObject {
    std::string name = "Soldier", tag = "Enemy";
    engine::Transform transform;
    std::vector<PlainField> components{3};
    std::vector<PlainObject> children;
};

// The copies are freed outside the timed part, as the spawned objects are
// removed outside it below: both time making, neither unmaking.
void BM_PlainDeepCopy(benchmark::State& state) {
    PlainObject proto;
    proto.children.resize(1);
    std::vector<PlainObject> copies;
    copies.reserve(1000);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) copies.push_back(proto);
        benchmark::DoNotOptimize(copies.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        copies.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainDeepCopy);

std::filesystem::path spawnContent() {
    const auto dir = std::filesystem::temp_directory_path() / "nightjar-bench-content";
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates" / "soldier.json") << R"({"object": {"name": "Soldier", "tag": "Enemy",
      "components": [{"type": "Sample", "health": 100, "speed": 2.5, "label": "enemy with a longer label", "target": "Soldier/Gun"},
                     {"type": "Sample", "health": 100, "speed": 2.5, "label": "enemy with a longer label", "target": "Soldier"},
                     {"type": "Sample", "health": 100, "speed": 2.5, "label": "enemy with a longer label"}],
      "children": [{"name": "Gun"}]}})";
    return dir;
}

void BM_Spawn(benchmark::State& state) {
    bench::BenchWorld bw(benchTypes, spawnContent());
    auto& world = bw.world();
    engine::Template soldier = world.loadTemplate("templates/soldier.json");
    std::vector<engine::SceneObject*> spawned;
    spawned.reserve(1000);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) spawned.push_back(&world.spawn(soldier, {1, 0, 1}, glm::quat(1, 0, 0, 0)));
        state.PauseTiming();
        for (auto* o : spawned) world.remove(o);
        spawned.clear();
        world.step(1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Spawn);

// --- the mix ----------------------------------------------------------------------------------
// A fight as the mixer hears it: the mission's song and sixteen shots sounding
// at once (half of them from afar, through the low-pass), each started again
// as it ends; one iteration mixes one device buffer (1,024 stereo frames at
// 48 kHz). The limiter's cost is the same mix with it on against off.
struct MixFight {
    engine::Mixer mixer{48000, 2};
    std::shared_ptr<const engine::AudioClip> music, shot;
    engine::VoiceId voice = 0;
    std::vector<std::int16_t> buffer = std::vector<std::int16_t>(1024 * 2);
    int frame = 0;

    MixFight() {
        std::string error;
        music = engine::loadClip(NIGHTJAR_CONTENT_DIR, "audio/background_music.ogg", &error);
        shot = engine::loadClip(NIGHTJAR_CONTENT_DIR, "audio/gunshot_enemy.ogg", &error);
        if (!music || !shot) std::fprintf(stderr, "mix benchmark: %s\n", error.c_str());
        voice = mixer.createVoice();
        mixer.start(voice, music, true, 0.0, 1.0f);
        for (int i = 0; i < 16; ++i) mixer.playOneShot(voice, shot, 0.5f, 0.0f, 0.0f);
    }
    // One device buffer; a shot every buffer takes the place of the oldest.
    void buffer1024() {
        mixer.playOneShot(voice, shot, 0.5f, (frame % 3 - 1) * 0.5f, frame % 2 ? 1500.0f : 0.0f);
        mixer.mix(buffer.data(), 1024);
        mixer.update(0.0);
        ++frame;
    }
};

void BM_MixFight(benchmark::State& state) {
    MixFight fight;
    fight.mixer.setLimiter(state.range(0) != 0);
    for (auto _ : state) {
        fight.buffer1024();
        benchmark::DoNotOptimize(fight.buffer.data());
    }
}
BENCHMARK(BM_MixFight)->Arg(0)->Arg(1);

// Heap allocations per buffer of that fight (the mixer's steady state).
double mixAllocationsPerBuffer() {
    MixFight fight;
    for (int i = 0; i < 120; ++i) fight.buffer1024();
    const std::size_t before = bench::allocationCount();
    constexpr int buffers = 600;
    for (int i = 0; i < buffers; ++i) fight.buffer1024();
    return static_cast<double>(bench::allocationCount() - before) / buffers;
}

// --- main: ratios ---------------------------------------------------------------------------------

}  // namespace

int main(int argc, char** argv) {
    // Many short samples, each benchmark's taken in turn with the others' in a
    // random order: a baseline and its subject see the same load on a shared
    // machine, not one quiet minute and one busy one.
    bench::initialize(
        argc, argv,
        {"--benchmark_repetitions=30", "--benchmark_min_time=0.05", "--benchmark_enable_random_interleaving=true"});
    bench::RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    auto& c = collector;
    std::printf("\nRatios of medians (cores: %u; spread = (max - min) / median of subject / baseline)\n",
                std::thread::hardware_concurrency());
    c.ratio("update dispatch: 10,000 loaded components vs plain virtual calls", "BM_UpdateDispatchLoaded",
            "BM_PlainVirtualCalls", 2.0);
    c.ratio("  made in one batch, objects then components", "BM_UpdateDispatch/0", "BM_PlainVirtualCalls", 2.0);
    c.ratio("  made one object and its component at a time", "BM_UpdateDispatchInterleaved", "BM_PlainVirtualCalls",
            2.0);
    c.ratio("  + 10,000 components without a per-frame step", "BM_UpdateDispatch/10000", "BM_UpdateDispatch/0", 1.01);
    // Targets about 1.5 times today's figures: a resume twice as dear fails.
    c.ratio("routine resume, next frame, vs bare resume (1,000 due)", "BM_RoutineResume", "BM_BareResume/0", 2.5);
    c.ratio("routine resume, timed (one wait length) vs bare resume", "BM_TimedResume/1/0", "BM_BareResume/0", 3.0);
    c.ratio("routine resume, timed (ten wait lengths) vs bare resume", "BM_TimedResume/10/0", "BM_BareResume/0", 3.0);
    c.ratio("routine resume, timed (each its own length) vs bare resume", "BM_TimedResume/0/0", "BM_BareResume/0", 3.0);
    c.ratio("  vs one wait length", "BM_TimedResume/0/0", "BM_TimedResume/1/0", 1.5);
    c.ratio("  10,000 due, each its own length vs bare resume", "BM_TimedResume/0/10000", "BM_BareResume/10000", 3.0);
    c.ratio("  10,000 due, vs one wait length", "BM_TimedResume/0/10000", "BM_TimedResume/1/10000", 1.5);
    c.ratio("routine resume to its end vs bare resume to end and free", "BM_RoutineEnd", "BM_BareEnd", 4.0);
    const bench::Sample few = c.sample("BM_StopAll/100"), many = c.sample("BM_StopAll/10000");
    if (few.count && many.count) {
        const double perFew = few.median / 100, perMany = many.median / 10000, r = perMany / perFew;
        std::printf("%-62s %7.2fx (%.1f ns vs %.1f ns a routine)  (target <= 2.00x) %s\n",
                    "stop all: per routine, 10,000 vs 100 on one component", r, perMany, perFew,
                    r <= 2.0 ? "ok" : "OVER");
    }
    c.ratio("scheduling: 10,000 waiting vs 10 waiting", "BM_SchedulingWithWaiting/10000", "BM_SchedulingWithWaiting/10",
            2.0);
    c.ratio("scene load: 2,000 objects built vs JSON parse alone", "BM_SceneLoad", "BM_ParseOnly", 2.0);
    c.ratio("spawn: 1,000 template copies vs plain deep copy", "BM_Spawn", "BM_PlainDeepCopy", 2.0);
    c.ratio("mix: a fight's buffer with the limiter vs without", "BM_MixFight/1", "BM_MixFight/0", 1.5);
    std::printf("\nScene load growth (medians of 5; allocations per object: the whole load, the parse within it)\n");
    std::printf("%8s %22s %22s %8s %10s %10s\n", "objects", "load ms", "parse ms", "ratio", "alloc/obj", "parse/obj");
    std::vector<LoadPoint> curve;
    for (int n : {100, 1000, 5000, 20000}) {
        curve.push_back(loadPoint(n));
        const LoadPoint& p = curve.back();
        std::printf("%8d %9.3f (spread %3.0f%%) %9.3f (spread %3.0f%%) %7.2fx %10.1f %10.1f\n", n, p.load.median / 1e6,
                    p.load.spread * 100, p.parse.median / 1e6, p.parse.spread * 100, p.load.median / p.parse.median,
                    p.allocLoad, p.allocParse);
    }
    const double slope = std::log(curve.back().load.median / curve.front().load.median) /
                         std::log(static_cast<double>(curve.back().objects) / curve.front().objects);
    std::printf("%-62s %7.2f   (target <= 1.10) %s\n", "log-log slope of the load, 100 to 20,000 objects", slope,
                slope <= 1.10 ? "ok" : "OVER");
    const double built = curve[1].allocLoad - curve[1].allocParse;
    std::printf("%-62s %7.2f   (target <= 3) %s\n", "heap allocations per object built (load less parse, 1,000)", built,
                built <= 3.0 ? "ok" : "OVER");
    const double allocations = allocationsPerFrame();
    std::printf("%-62s %7.2f   (target 0) %s\n", "heap allocations per frame (10,000 components, 1,000 waiting)",
                allocations, allocations == 0 ? "ok" : "OVER");
    const double menu = menuAllocationsPerFrame();
    std::printf("%-62s %7.2f   (target 0) %s\n", "heap allocations per frame (menu idle: mixer, sound, ads)", menu,
                menu == 0 ? "ok" : "OVER");
    const double mix = mixAllocationsPerBuffer();
    std::printf("%-62s %7.2f   (target 0) %s\n", "heap allocations per buffer (mixer: a fight, a shot a buffer)", mix,
                mix == 0 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
