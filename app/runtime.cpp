#include "engine/data/scene_loader.h"
#include "runtime.h"

#include "register.h"

#include "adnet/networks.h"
#include "port/host.h"
#include "port/saved_data.h"

namespace app {

namespace {

// A browser for headless runs: records and logs what a player's browser would
// open, and refuses what the system browser would refuse.
class HeadlessBrowser : public engine::Browser {
public:
    HeadlessBrowser(engine::Log& log, engine::RecordingBrowser& record) : log_(log), record_(record) {}
    void open(const std::string& url) override {
        if (const std::string problem = engine::linkProblem(url); !problem.empty()) {
            log_.error("browser: refused to open \"" + engine::escapedLink(url) + "\": " + problem);
            return;
        }
        record_.open(url);
        log_.info("Browser: " + url);
    }

private:
    engine::Log& log_;
    engine::RecordingBrowser& record_;
};

}  // namespace

Runtime::~Runtime() {
    world_.reset();
    audio_.reset();
}

bool Runtime::start(const Options& options, bool window, std::string* error) {
    options_ = options;
    game::registerTypes(registry_);
    capture_ = std::make_shared<engine::CaptureSink>();
    // A phone or a browser has no terminal: the log goes to the host's own.
    if (port::kPhone) log_.addSink(std::make_shared<engine::SystemLogSink>());
    else
        log_.addSink(std::make_shared<engine::ConsoleSink>(options.verbose ? engine::LogLevel::Info
                                                                           : engine::LogLevel::Warning));
    // Only scenario scripts read the log back; elsewhere keeping it would grow without end.
    if (!options.script.empty()) log_.addSink(capture_);
    if (!options.logFile.empty()) {
        auto file = std::make_shared<engine::FileSink>(options.logFile);
        if (!file->ok()) {
            *error = "cannot write the log file '" + options.logFile + "'";
            return false;
        }
        log_.addSink(file);
    }

    recording_ = std::make_unique<engine::RecordingBrowser>();
    if (window) browser_ = std::make_unique<engine::SystemBrowser>(log_);
    else browser_ = std::make_unique<HeadlessBrowser>(log_, *recording_);

    if (window) {
        std::string audioError;
        audio_ = engine::makeMixerAudioOutput(&audioError);
        if (!audio_) log_.warning("No sound: " + audioError);
    }
    if (!audio_) audio_ = std::make_unique<engine::SilentAudioOutput>();

#ifdef NIGHTJAR_DEV_BUILD
    device_.devBuild = true;
#endif
    if (options.devBuild) device_.devBuild = true;
    return startRun(error);
}

bool Runtime::startRun(std::string* error) {
    prefs_ = std::make_unique<engine::PreferenceStore>(
        options_.prefsDir.empty() ? port::savedDataFolder() : std::filesystem::path(options_.prefsDir), log_);
    const std::filesystem::path content = contentFolder(options_);
    log_.info("Content: " + content.string());
    world_ = std::make_unique<engine::World>(
        std::make_unique<engine::ContentLoader>(registry_, content),
        engine::WorldServices{&log_, prefs_.get(), browser_.get(), audio_.get(), &device_});
    if (options_.seed) world_->random().seed(*options_.seed);
    if (!world_->readBuildOrder(error)) return false;
    if (world_->buildOrder().empty()) {
        *error = "build_order.json lists no scenes";
        return false;
    }
    // A start at a later scene still gets the run-wide objects (audio manager,
    // ad orchestrator) that the first scene makes: it is loaded and given its
    // first frame, of no game time (their set-up steps mark them to survive
    // loads), then the asked-for scene replaces everything else.
    const std::string& first = world_->buildOrder().front();
    if (!world_->loadSceneNow(first, error)) return false;
    if (options_.scene.empty() || options_.scene == first) return true;
    world_->step(0.0);
    if (world_->activeSceneName() == options_.scene) return true;
    return world_->loadSceneNow(options_.scene, error);
}

bool Runtime::restart(std::string* error) {
    world_->shutdown();
    world_.reset();
    adnet::resetNetworks();
    game::resetRunState();
    recording_->clear();
    engine::Device fresh;
    fresh.devBuild = device_.devBuild;
    device_ = fresh;
    return startRun(error);
}

}  // namespace app
