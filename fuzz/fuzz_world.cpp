/*
 * Builds and drives a headless game world on top of per-process state: a scratch folder and a type
 * registry, both made on first use and shared by later worlds. Each world empties the one
 * preferences folder before it starts, and its destructor resets the ad networks, so two worlds
 * must not overlap. A build order that does not load ends the process through fail().
 */
#include "fuzz_world.h"

#include "register.h"

#include "adnet/networks.h"
#include "engine/data/scene_loader.h"
#include "engine/ui/ui.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        path = std::filesystem::temp_directory_path() / ("nightjar-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        // The error_code overload keeps a failed removal from throwing out of a destructor, which
        // would terminate the process.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::filesystem::path& scratchDir() {
    static Scratch scratch;
    return scratch.path;
}

const engine::Registry& gameRegistry() {
    static const auto registry = [] {
        auto r = std::make_unique<engine::Registry>();
        game::registerTypes(*r);
        return r;
    }();
    return *registry;
}

FuzzWorld::FuzzWorld(const std::filesystem::path& contentRoot) : sink_(std::make_shared<CountingSink>()) {
    engine::HeadlessWorld::Options options;
    options.sinks = {sink_};
    // For looking into a finding: NIGHTJAR_FUZZ_LOG=1 shows the world's log.
    if (const char* show = std::getenv("NIGHTJAR_FUZZ_LOG"); show && *show == '1')
        options.sinks.push_back(std::make_shared<engine::ConsoleSink>());
    options.prefsDir = scratchDir() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(options.prefsDir, ec);
    headless_ = std::make_unique<engine::HeadlessWorld>(gameRegistry(), contentRoot, std::move(options));
    if (!headless_->buildOrderError().empty()) fail("the build order did not load", headless_->buildOrderError());
}

FuzzWorld::~FuzzWorld() {
    // Destroyed by hand because members otherwise outlive this body, and the networks would then
    // be reset under a living world.
    headless_.reset();
    adnet::resetNetworks();  // the ad networks are the run's: each input starts afresh
}

void FuzzWorld::exercise() {
    constexpr double step = 1.0 / 60.0;
    for (int i = 0; i < 3; ++i) world().step(step);
    // Collected first: a click may remove objects or load a scene.
    std::vector<engine::Ref<engine::Button>> buttons;
    for (engine::Button* b : world().findAll<engine::Button>()) buttons.emplace_back(b);
    for (auto& b : buttons) {
        // The reference is tested on its turn, since an earlier click or step may have destroyed
        // this button.
        if (b) b->click();
        world().step(step);
    }
    world().input().press("Fire1");
    world().input().press("Use");
    world().input().press("Escape");
    for (int i = 0; i < 3; ++i) world().step(step);
    // Long frames, so timed waits (typing, banners, wave delays) run out and their routines go on.
    for (int i = 0; i < 3; ++i) world().step(1.5);
}

void fail(std::string_view what, std::string_view detail) {
    // A string_view need not end in a null, so each length is passed as the precision.
    std::fprintf(stderr, "\n==FUZZ FINDING== %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace fuzz
