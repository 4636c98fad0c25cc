/*
 * Sets up a headless world with the game's types registered and takes it down again, along with
 * any scratch folder made for it.
 */
#include "engine/data/scene_loader.h"
#include "bench_world.h"

#include "register.h"

#include <cstdio>

#include <unistd.h>

namespace bench {

BenchWorld::BenchWorld(void (*extraTypes)(engine::Registry&), std::filesystem::path content, Audio audio) {
    if (content.empty()) {
        static int counter = 0;
        // The process id separates benchmarks running at once, the counter separates worlds within
        // one process.
        scratch_ = std::filesystem::temp_directory_path() /
                   ("nightjar-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(scratch_);
    }
    game::registerTypes(registry_);
    if (extraTypes) extraTypes(registry_);
    if (audio == Audio::Mixer) {
        std::string error;
        mixer_ = engine::makeMixerAudioOutput(&error);
        // Not fatal: mixer_ stays null and the run goes on.
        if (!mixer_) std::fprintf(stderr, "bench: no mixer (%s); the run is silent\n", error.c_str());
    }
    engine::HeadlessWorld::Options options;
    options.audio = mixer_.get();
    options.devBuild = false;
    headless_ =
        std::make_unique<engine::HeadlessWorld>(registry_, content.empty() ? scratch_ : content, std::move(options));
}

BenchWorld::~BenchWorld() {
    // The world goes first, as it was given a raw pointer to the mixer and may use the scratch
    // folder.
    headless_.reset();
    std::error_code ec;
    // scratch_ is empty when the caller supplied the content, so that folder is not deleted.
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

}  // namespace bench
