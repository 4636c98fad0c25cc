#pragma once
// A world with real services on a scratch folder, for benchmarks.
#include "engine/data/registry.h"
#include "engine/audio/audio_output.h"
#include "engine/services/browser.h"
#include "engine/services/log.h"
#include "engine/services/preferences.h"
#include "engine/core/world.h"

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
    engine::World& world() { return *world_; }

private:
    std::filesystem::path scratch_;
    engine::Registry registry_;
    engine::Log log_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    engine::RecordingBrowser browser_;
    engine::SilentAudioOutput silent_;
    std::unique_ptr<engine::AudioOutput> mixer_;
    engine::Device device_;
    std::unique_ptr<engine::World> world_;
};

} // namespace bench
