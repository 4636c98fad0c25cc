// Rendering benchmark: frames per second at 1280x720 on SDL's offscreen
// driver (Mesa's software renderer unless the machine has a GPU driver) of
// the mission fight with a full wave (bench/fight.h: the game's rigged
// soldiers in a dressed level, shadows, sky), with the 3D scene at the
// renderer's default share of the window, at full size and at dynamic
// resolution's lowest (what is left there is the frame's fixed cost), and of the earlier stand-in of
// fifty characters' worth of plain shapes (body, head, arms, gun, muzzle
// flash) with a HUD; and how a frame's time splits between game logic
// (World::step) and rendering (layout, drawing and waiting for the GPU). An
// empty frame in the same run is the baseline. Run as it is, it measures
// twice, each in a process of its own (the software renderer reads its thread
// count once): with two render threads on two cores (LP_NUM_THREADS=2 and the
// process held to the first two cores it may use), then with every core. With
// LP_NUM_THREADS (or NIGHTJAR_RENDER_BENCH_ONCE) set it measures once, as it
// is run. The cases' repetitions are interleaved; it prints the GL renderer,
// each figure's median and spread, and for two render threads a verdict per
// target, exiting 1 when one is missed.
// Build optimised: scripts/bench builds it next to engine_bench.
#include "bench_world.h"
#include "fight.h"

#include "engine/data/registry.h"
#include "engine/render/dynamic_resolution.h"
#include "engine/render/effects.h"
#include "engine/render/gl_window.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kCharacters = 50;

// Game logic standing in for the kit's: walks its character round a circle
// and fires its muzzle flash now and then.
class Walker : public engine::Component {
public:
    float radius = 5.0f;
    float phase = 0.0f;
    engine::Ref<engine::Flash> muzzle;
    void onUpdate() override {
        const auto t = static_cast<float>(world().time().time);
        const float a = phase + t * 0.4f;
        object().transform.position = {std::cos(a) * radius, 0.0f, 12.0f + std::sin(a) * radius};
        object().transform.rotation = engine::fromEulerDegrees({0.0f, glm::degrees(-a), 0.0f});
        sinceShot_ += static_cast<float>(world().time().delta);
        if (sinceShot_ > 0.35f && muzzle) {
            sinceShot_ = 0.0f;
            muzzle->Fire();
        }
    }

private:
    float sinceShot_ = 0.0f;
};

void benchTypes(engine::Registry& r) { r.component<Walker>("Walker"); }

engine::MeshRenderer& shape(engine::SceneObject& o, engine::Shape kind, glm::vec3 size, engine::Color c) {
    auto& mr = o.addComponent<engine::MeshRenderer>();
    mr.shape = engine::shapeName(kind);
    mr.size = size;
    mr.color = c;
    return mr;
}

engine::SceneObject& part(engine::World& w, engine::SceneObject& parent, const char* name, glm::vec3 at,
                          engine::Shape kind, glm::vec3 size, engine::Color c) {
    engine::SceneObject& o = w.createObject(name, &parent);
    o.transform.position = at;
    shape(o, kind, size, c);
    return o;
}

engine::UiRect& rectOn(engine::SceneObject& o, engine::UiVector2 aMin, engine::UiVector2 aMax, engine::UiVector2 oMin,
                       engine::UiVector2 oMax) {
    auto& r = o.addComponent<engine::UiRect>();
    r.anchorMin = aMin;
    r.anchorMax = aMax;
    r.offsetMin = oMin;
    r.offsetMax = oMax;
    return r;
}

void buildMission(engine::World& w) {
    engine::SceneObject& camera = w.createObject("Camera");
    camera.transform.position = {0, 6, -6};
    camera.transform.rotation = engine::fromEulerDegrees({22, 0, 0});
    camera.addComponent<engine::Camera>();
    engine::SceneObject& ground = w.createObject("Ground");
    shape(ground, engine::Shape::Plane, {60, 1, 60}, {0.4f, 0.45f, 0.38f, 1});
    for (int i = 0; i < kCharacters; ++i) {
        engine::SceneObject& c = w.createObject("Character" + std::to_string(i));
        const engine::Color cloth{0.2f + 0.015f * i, 0.3f, 0.6f - 0.01f * i, 1};
        const engine::Color skin{0.85f, 0.7f, 0.55f, 1};
        part(w, c, "Body", {0, 1, 0}, engine::Shape::Capsule, {0.6f, 1.8f, 0.6f}, cloth);
        part(w, c, "Head", {0, 2.1f, 0}, engine::Shape::Sphere, {0.4f, 0.4f, 0.4f}, skin);
        part(w, c, "ArmL", {-0.4f, 1.3f, 0.1f}, engine::Shape::Box, {0.15f, 0.7f, 0.15f}, cloth);
        part(w, c, "ArmR", {0.4f, 1.3f, 0.2f}, engine::Shape::Box, {0.15f, 0.7f, 0.15f}, cloth);
        engine::SceneObject& gun =
            part(w, c, "Gun", {0.4f, 1.2f, 0.6f}, engine::Shape::Box, {0.1f, 0.15f, 0.7f}, {0.1f, 0.1f, 0.1f, 1});
        engine::SceneObject& muzzle = w.createObject("Muzzle", &gun);
        muzzle.transform.position = {0, 0, 0.45f};
        auto& flash = muzzle.addComponent<engine::Flash>();
        flash.size = glm::vec3(0.3f);
        auto& walker = c.addComponent<Walker>();
        walker.radius = 3.0f + static_cast<float>(i % 5) * 2.5f;
        walker.phase = static_cast<float>(i) * 0.7f;
        walker.muzzle = &flash;
    }
    // The HUD: a health bar, a kill counter, an objective line, the touch controls.
    engine::SceneObject& canvas = w.createObject("Canvas");
    engine::SceneObject& bar = w.createObject("Health", &canvas);
    rectOn(bar, {0, 0}, {0, 0}, {30, 30}, {430, 60});
    bar.addComponent<engine::Image>().fillAmount = 0.7f;
    engine::SceneObject& kills = w.createObject("Kills", &canvas);
    rectOn(kills, {1, 0}, {1, 0}, {-330, 20}, {-30, 80});
    kills.addComponent<engine::Text>().text = "Kills 12 / 50";
    engine::SceneObject& objective = w.createObject("Objective", &canvas);
    rectOn(objective, {0, 0}, {1, 0}, {0, 90}, {0, 140});
    objective.addComponent<engine::Text>().text =
        "Clear the checkpoint: eliminate every hostile at the river crossing.";
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject& control = w.createObject("Control" + std::to_string(i), &canvas);
        rectOn(control, {i < 2 ? 0.0f : 1.0f, 1}, {i < 2 ? 0.0f : 1.0f, 1},
               {i < 2 ? 60.0f + 180 * i : -220.0f - 180 * (i - 2), -220},
               {i < 2 ? 220.0f + 180 * i : -60.0f - 180 * (i - 2), -60});
        control.addComponent<engine::Image>().color.a = 0.4f;
    }
}

struct Split {
    double logic = 0;
    double render = 0;
    double cpu = 0;  // processor time of every thread of the process (the renderer's too)
    long frames = 0;
    long stillShadows = 0;  // frames that drew the still shapes' shadow map again: each a spike
};

// User and system time of the whole process so far, in seconds.
double processSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}
std::map<std::string, std::vector<Split>> splits;  // one per repetition
// --frame-png=DIR: the fight's last frame of each case is saved there as CASE.png.
std::string framePng;
std::string glRenderer;  // the driver's own words for what drew the frames

class Window {
public:
    explicit Window(float sceneScale = engine::kDefaultSceneScale) {
        engine::WindowSettings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.vsync = false;
        ws.offscreenFallback = true;
        window = engine::GlWindow::open(ws, &error);
        if (!window) return;
        engine::RendererSettings rs;
        rs.api = ws.api;
        rs.contentRoot = NIGHTJAR_CONTENT_DIR;
        rs.sceneScale = sceneScale;
        renderer = engine::Renderer::create(rs, &error);
        if (renderer && glRenderer.empty()) glRenderer = renderer->description();
    }
    std::string error;
    std::unique_ptr<engine::GlWindow> window;
    std::unique_ptr<engine::Renderer> renderer;
};

enum class Scene { Empty, Shapes, Fight };

void runFrames(benchmark::State& state, Scene scene, const char* name, float sceneScale = engine::kDefaultSceneScale) {
    Window win(sceneScale);
    if (!win.renderer) {
        state.SkipWithError(("no OpenGL window: " + win.error).c_str());
        return;
    }
    std::unique_ptr<bench::BenchWorld> plain;
    std::unique_ptr<bench::Fight> fight;
    if (scene == Scene::Fight) fight = std::make_unique<bench::Fight>();
    else plain = std::make_unique<bench::BenchWorld>(benchTypes);
    engine::World& world = fight ? fight->bw.world() : plain->world();
    if (scene == Scene::Shapes) buildMission(world);
    engine::UiLayout layout;
    using Clock = std::chrono::steady_clock;
    // Untimed first frames: the driver compiles its shaders on first use.
    for (int i = 0; i < 10; ++i) {
        if (fight) fight->frame();
        else world.step(1.0 / 60.0);
        layout.build(world, kWidth, kHeight);
        win.renderer->render(world, layout);
        win.renderer->finish();
        win.window->swap();
    }
    Split split;
    const double cpuBefore = processSeconds();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (fight) fight->frame();
        else world.step(1.0 / 60.0);
        const auto t1 = Clock::now();
        layout.build(world, kWidth, kHeight);
        win.renderer->render(world, layout);
        win.renderer->finish();
        win.window->swap();
        const auto t2 = Clock::now();
        split.logic += std::chrono::duration<double>(t1 - t0).count();
        split.render += std::chrono::duration<double>(t2 - t1).count();
        ++split.frames;
        split.stillShadows += win.renderer->stats().stillShadowsDrawn;
    }
    if (scene == Scene::Fight && !framePng.empty()) {
        std::string error;
        win.renderer->render(world, layout);  // once more: after a swap the back buffer holds nothing certain
        const std::string file = framePng + "/" + name + ".png";
        if (!engine::writePng(file, kWidth, kHeight, win.renderer->readPixels(kWidth, kHeight), &error))
            std::fprintf(stderr, "%s\n", error.c_str());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["shapes"] = win.renderer->stats().shapes;
    state.counters["sceneWidth"] = win.renderer->stats().sceneWidth;
    state.counters["calls"] = win.renderer->stats().drawCalls;
    state.counters["logic%"] = 100.0 * split.logic / (split.logic + split.render);
    split.cpu = processSeconds() - cpuBefore;
    splits[name].push_back(split);
}

void BM_EmptyFrame(benchmark::State& state) { runFrames(state, Scene::Empty, "BM_EmptyFrame"); }
void BM_MissionFrame(benchmark::State& state) { runFrames(state, Scene::Shapes, "BM_MissionFrame"); }
void BM_FightFrame(benchmark::State& state) { runFrames(state, Scene::Fight, "BM_FightFrame"); }
void BM_FightFrameFullSize(benchmark::State& state) { runFrames(state, Scene::Fight, "BM_FightFrameFullSize", 1.0f); }
// At dynamic resolution's lowest: what is left is the frame's fixed cost.
void BM_FightFrameLowest(benchmark::State& state) {
    runFrames(state, Scene::Fight, "BM_FightFrameLowest", engine::kLowestSceneScale);
}
// A fixed count of frames, so every repetition draws the same frames (the
// fight is the same from its seed): a count found by timing would also be
// recorded for the short runs that find it, and the player's sweep shows
// far more of the level at one end than at the other. The fight's frames
// are one sweep there and back.
constexpr int kSweepFrames = 480;
constexpr int kRepetitions = 5;
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_MissionFrame)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_FightFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSweepFrames)
    ->UseRealTime()
    ->Repetitions(kRepetitions);
BENCHMARK(BM_FightFrameFullSize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSweepFrames)
    ->UseRealTime()
    ->Repetitions(kRepetitions);
BENCHMARK(BM_FightFrameLowest)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSweepFrames)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

}  // namespace

// Runs this program again with the same arguments, with `threads` render
// threads (0: the driver's default, every core) on that many of the cores
// it may use (0: all); false when it could not be run or failed.
bool measureIn(char** argv, int threads) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (threads > 0) {
            cpu_set_t allowed, first;
            CPU_ZERO(&first);
            if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
                for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < threads; ++cpu)
                    if (CPU_ISSET(cpu, &allowed)) {
                        CPU_SET(cpu, &first);
                        ++taken;
                    }
                sched_setaffinity(0, sizeof first, &first);
            }
            ::setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        }
        ::setenv("NIGHTJAR_RENDER_BENCH_ONCE", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("render_bench: cannot run itself again");
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A figure's target: at most `most` milliseconds a frame, or with a
// baseline at most `most` times the baseline's frame measured in the same run.
struct Target {
    const char* name;
    const char* baseline;  // null: milliseconds
    double most;
    const char* why;
};
// Today's figures on this machine's software renderer with two render
// threads, as ratios to the empty frame of the same run, from two runs with
// the machine shared by other builds (load 26 to 44): the fight at 0.5 26x
// and 25x, at full size 49x and 48x, at 0.35 23x and 28x, the stand-in 42x
// and 62x, the empty frame itself 0.37 and 0.28 ms. Each target is about 1.5
// times the higher, so a frame twice as slow fails it; the fight at full size
// also has its own: 60 frames a second.
constexpr Target kTwoThreadTargets[] = {
    {"BM_FightFrameFullSize", nullptr, 1000.0 / 60.0, "the fight at full size, >= 60 fps"},
    {"BM_FightFrameFullSize", "BM_EmptyFrame", 75.0, "the fight at full size"},
    {"BM_FightFrame", "BM_EmptyFrame", 40.0, "the fight at 0.5"},
    {"BM_FightFrameLowest", "BM_EmptyFrame", 42.0, "the fight at 0.35 (the fixed cost)"},
    {"BM_MissionFrame", "BM_EmptyFrame", 90.0, "the stand-in"},
    {"BM_EmptyFrame", nullptr, 0.75, "an empty frame"},
};

int main(int argc, char** argv) {
    // No display needed: Mesa renders through SDL's offscreen driver.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!std::getenv("LP_NUM_THREADS") && !std::getenv("NIGHTJAR_RENDER_BENCH_ONCE")) {
        const bool two = measureIn(argv, 2);
        const bool all = measureIn(argv, 0);
        return two && all ? 0 : 1;
    }
    // The cases' repetitions interleaved, so a machine that slows down or
    // speeds up part way (other programs, the processor's clock) spreads over
    // every case instead of landing on one.
    std::vector<char*> args(argv, argv + argc);
    bool interleaveAsked = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--frame-png=")) framePng = argv[i] + 12;
        if (std::string_view(argv[i]).starts_with("--benchmark_enable_random_interleaving")) interleaveAsked = true;
    }
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!interleaveAsked) args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    auto perFrame = [](const Split& s) {
        return s.frames ? (s.logic + s.render) / static_cast<double>(s.frames) : 0.0;
    };
    // The median repetition's frame time, with the fastest and slowest.
    struct Figures {
        double median = 0, low = 0, high = 0, logicShare = 0, cpu = 0;
        long frames = 0, stillShadows = 0;
    };
    auto figures = [&](const char* name) {
        Figures f;
        auto it = splits.find(name);
        if (it == splits.end() || it->second.empty()) return f;
        std::vector<Split> runs = it->second;
        std::sort(runs.begin(), runs.end(), [&](const Split& a, const Split& b) { return perFrame(a) < perFrame(b); });
        const Split& mid = runs[runs.size() / 2];
        f.median = perFrame(mid);
        f.low = perFrame(runs.front());
        f.high = perFrame(runs.back());
        f.logicShare = mid.logic + mid.render > 0 ? mid.logic / (mid.logic + mid.render) : 0;
        f.cpu = mid.frames ? mid.cpu / static_cast<double>(mid.frames) : 0;
        f.frames = mid.frames;
        f.stillShadows = mid.stillShadows;
        return f;
    };
    const char* threads = std::getenv("LP_NUM_THREADS");
    cpu_set_t cores;
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    std::printf("\nAt %dx%d, on %d of %u cores, LP_NUM_THREADS=%s\n", kWidth, kHeight, usable,
                std::thread::hardware_concurrency(), threads ? threads : "(every core)");
    std::printf("GL renderer: %s\n", glRenderer.empty() ? "(none made)" : glRenderer.c_str());
    std::printf("Median of %d interleaved repetitions (fastest - slowest, spread = (max - min) / median):\n",
                kRepetitions);
    const Figures empty = figures("BM_EmptyFrame");
    if (empty.median > 0)
        std::printf("  %-44s %7.2f ms (%.2f - %.2f, spread %.0f%%), processor %.2f ms\n",
                    "empty frame (clear, present)", empty.median * 1e3, empty.low * 1e3, empty.high * 1e3,
                    100.0 * (empty.high - empty.low) / empty.median, empty.cpu * 1e3);
    char fightLabel[64], lowestLabel[64];
    std::snprintf(fightLabel, sizeof fightLabel, "mission fight, scene at %.2f of the window",
                  engine::kDefaultSceneScale);
    std::snprintf(lowestLabel, sizeof lowestLabel, "mission fight, scene at %.2f (the lowest)",
                  engine::kLowestSceneScale);
    for (const auto& [name, label] :
         {std::pair<const char*, const char*>{"BM_FightFrame", fightLabel},
          std::pair<const char*, const char*>{"BM_FightFrameFullSize", "mission fight, scene at full size"},
          std::pair<const char*, const char*>{"BM_FightFrameLowest", lowestLabel},
          std::pair<const char*, const char*>{"BM_MissionFrame", "stand-in of 50 shape characters"}}) {
        const Figures f = figures(name);
        if (f.median <= 0) continue;
        std::printf("  %-44s %7.2f ms (%.2f - %.2f, spread %.0f%%) = %5.1f fps, logic %.1f%% / rendering %.1f%%", label,
                    f.median * 1e3, f.low * 1e3, f.high * 1e3, 100.0 * (f.high - f.low) / f.median, 1.0 / f.median,
                    100.0 * f.logicShare, 100.0 * (1.0 - f.logicShare));
        // Processor time does not grow when other programs share the cores, so it compares runs on a busy machine.
        std::printf(", processor %.2f ms a frame over all threads", f.cpu * 1e3);
        std::printf(", still shadow map drawn in %ld of %ld frames\n", f.stillShadows, f.frames);
    }
    // The targets hold for two render threads on two cores, the phone-class
    // machine; with every core the figures are for information.
    bool met = true;
    if (threads && std::string_view(threads) == "2") {
        std::printf("Targets (two render threads):\n");
        for (const Target& t : kTwoThreadTargets) {
            const Figures f = figures(t.name);
            const Figures base = t.baseline ? figures(t.baseline) : Figures{};
            if (f.median <= 0 || (t.baseline && base.median <= 0)) continue;
            const double value = t.baseline ? f.median / base.median : f.median * 1e3;
            const bool ok = value <= t.most;
            met = met && ok;
            if (t.baseline)
                std::printf("  %-44s %7.1fx an empty frame (target <= %.0fx) %s\n", t.why, value, t.most,
                            ok ? "ok" : "FAIL");
            else std::printf("  %-44s %7.2f ms (target <= %.2f ms) %s\n", t.why, value, t.most, ok ? "ok" : "FAIL");
        }
    } else {
        std::printf("(no targets with every core: they are set for two render threads)\n");
    }
    benchmark::Shutdown();
    return met ? 0 : 1;
}
