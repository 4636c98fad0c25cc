#pragma once
// A headless world (engine/headless: preferences on a scratch folder) for
// benchmarks, silent or with the real mixer.
#include "engine/data/registry.h"
#include "engine/headless/headless_world.h"

#include <filesystem>
#include <memory>

namespace bench {

// Silent output, or the real mixer (SDL audio, its own thread).
enum class Audio { Silent, Mixer };

class BenchWorld {
public:
    // `content` may be empty; `extraTypes` registers the benchmark's own types.
    explicit BenchWorld(void (*extraTypes)(engine::Registry&) = nullptr, std::filesystem::path content = {},
                        Audio audio = Audio::Silent);
    ~BenchWorld();
    engine::World& world() { return headless_->world(); }

private:
    std::filesystem::path scratch_;  // the content folder when none is given
    engine::Registry registry_;
    std::unique_ptr<engine::AudioOutput> mixer_;
    std::unique_ptr<engine::HeadlessWorld> headless_;
};

}  // namespace bench
