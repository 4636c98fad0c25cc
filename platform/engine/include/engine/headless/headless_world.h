#pragma once
// The headless room: a world with no window, made in one call. It brings the
// services a world needs as a test, a benchmark, a fuzzer or a tool wants
// them: a log, a preference store in a private scratch folder (removed with
// the world) or a given one, a recording browser, the silent audio output
// (or a given one) and a development-build device, over a content folder
// whose build order it reads. Uses audio, data, core and services.
//
//   engine::Registry registry;
//   game::registerTypes(registry);
//   engine::HeadlessWorld headless(registry, "content");
//   headless.world().loadSceneNow("MainMenu", &error);
//   headless.world().step(1.0 / 60.0);
#include "engine/audio/audio_output.h"
#include "engine/core/world.h"
#include "engine/services/browser.h"
#include "engine/services/device.h"
#include "engine/services/log.h"
#include "engine/services/preferences.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Registry;

class HeadlessWorld {
public:
    struct Options {
        std::filesystem::path prefsDir;               // empty: a private scratch folder of its own
        AudioOutput* audio = nullptr;                 // null: the silent output
        bool devBuild = true;                         // test ad placements, as a test or tool wants
        std::vector<std::shared_ptr<LogSink>> sinks;  // what the log writes to from the start (none: nothing)
    };

    // `registry` must outlive the world. A build order that is there but does
    // not read is in buildOrderError(); the world is made either way.
    HeadlessWorld(const Registry& registry, std::filesystem::path content);
    HeadlessWorld(const Registry& registry, std::filesystem::path content, Options options);
    ~HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    World& world() { return *world_; }
    Log& log() { return log_; }
    PreferenceStore& prefs() { return *prefs_; }
    RecordingBrowser& browser() { return browser_; }
    SilentAudioOutput& silentAudio() { return silent_; }
    Device& device() { return device_; }
    const std::filesystem::path& prefsDir() const { return prefsDir_; }
    const std::string& buildOrderError() const { return buildOrderError_; }

private:
    Log log_;
    std::filesystem::path scratch_;  // made here, removed at the end; empty when the folder was given
    std::filesystem::path prefsDir_;
    std::unique_ptr<PreferenceStore> prefs_;
    RecordingBrowser browser_;
    SilentAudioOutput silent_;
    Device device_;
    std::string buildOrderError_;
    std::unique_ptr<World> world_;
};

}  // namespace engine
