#pragma once
// Everything one run of the game needs: the type registry, the services and
// the world, set up from the command-line options.
#include "options.h"

#include "engine/audio_output.h"
#include "engine/browser.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/world.h"

#include <memory>
#include <string>

namespace app {

class Runtime {
public:
    // Sets up services and the world and loads the first scene; false with *error on failure.
    bool start(const Options& options, bool window, std::string* error);
    ~Runtime();

    engine::World& world() { return *world_; }
    engine::Log& log() { return log_; }
    engine::CaptureSink& captured() { return *capture_; }
    engine::RecordingBrowser* recordingBrowser() { return recording_.get(); }

private:
    engine::Registry registry_;
    engine::Log log_;
    std::shared_ptr<engine::CaptureSink> capture_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::Browser> browser_;
    std::unique_ptr<engine::RecordingBrowser> recording_;
    std::unique_ptr<engine::AudioOutput> audio_;
    engine::Device device_;
    std::unique_ptr<engine::World> world_;
};

} // namespace app
