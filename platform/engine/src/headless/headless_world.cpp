#include "engine/headless/headless_world.h"

#include "engine/data/scene_loader.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace engine {

namespace {

// A folder only this process's user can use, with a name nobody can guess
// (so a run as root never writes where another user points). The system's
// temp folder, or /tmp when TMPDIR names none.
std::filesystem::path privateScratchFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string name = ((ec ? std::filesystem::path("/tmp") : base) / "nightjar-XXXXXX").string();
    if (!::mkdtemp(name.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make a private scratch folder from " + name);
    return name;
}

}  // namespace

HeadlessWorld::HeadlessWorld(const Registry& registry, std::filesystem::path content)
    : HeadlessWorld(registry, std::move(content), Options{}) {}

HeadlessWorld::HeadlessWorld(const Registry& registry, std::filesystem::path content, Options options) {
    for (auto& sink : options.sinks) log_.addSink(std::move(sink));
    if (options.prefsDir.empty()) {
        scratch_ = privateScratchFolder();
        prefsDir_ = scratch_ / "prefs";
    } else {
        prefsDir_ = options.prefsDir;
    }
    prefs_ = std::make_unique<PreferenceStore>(prefsDir_, log_);
    device_.devBuild = options.devBuild;
    world_ = std::make_unique<World>(
        std::make_unique<ContentLoader>(registry, std::move(content)),
        WorldServices{&log_, prefs_.get(), &browser_, options.audio ? options.audio : &silent_, &device_});
    if (std::filesystem::exists(world_->contentRoot() / "build_order.json")) world_->readBuildOrder(&buildOrderError_);
}

HeadlessWorld::~HeadlessWorld() {
    world_.reset();
    prefs_.reset();
    if (!scratch_.empty()) {
        std::error_code ec;  // remove_all removes a link itself, never what it points at
        std::filesystem::remove_all(scratch_, ec);
    }
}

}  // namespace engine
