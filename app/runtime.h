#pragma once
// Everything one run of the game needs: the type registry, the services and
// the world, set up from the command-line options.
#include "options.h"

#include "engine/data/registry.h"
#include "engine/audio/audio_output.h"
#include "engine/services/browser.h"
#include "engine/services/log.h"
#include "engine/services/preferences.h"
#include "engine/core/world.h"

#include <memory>
#include <string>

namespace app {

class Runtime {
public:
    // Sets up services and the world and loads the first scene; false with *error on failure.
    bool start(const Options& options, bool window, std::string* error);
    // Ends the run as quitting would (every object removed, preferences saved)
    // and starts a new one in this process on the same preference folder: the
    // preferences are read afresh, the game's class-wide state, the data
    // assets, the ad networks and the opened addresses start as at launch.
    // The log keeps what it captured. False with *error on failure.
    bool restart(std::string* error);
    ~Runtime();

    engine::World& world() { return *world_; }
    engine::Log& log() { return log_; }
    engine::CaptureSink& captured() { return *capture_; }
    engine::RecordingBrowser* recordingBrowser() { return recording_.get(); }

private:
    // The part of start() that restart() repeats.
    bool startRun(std::string* error);

    Options options_;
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

}  // namespace app
