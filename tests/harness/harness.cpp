/*
 * Gives tests a temporary folder of their own and a world they load, step and query by object
 * path. The constructor fills the type registry before building the world from it, and the loads,
 * steps and lookups then go through that one world. Problems are recorded as gtest failures, so a
 * test can run on after one.
 */
#include "engine/data/scene_loader.h"
#include "harness.h"

#include "register.h"

#include "adnet/networks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter the folders within
    // one.
    path_ = std::filesystem::temp_directory_path() /
            ("nightjar-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path contentDir() { return NIGHTJAR_CONTENT_DIR; }
std::filesystem::path testDataDir() { return NIGHTJAR_TEST_DATA_DIR; }

Harness::Harness(std::function<void(engine::Registry&)> extraTypes, std::filesystem::path contentRoot)
    : capture_(std::make_shared<engine::CaptureSink>()) {
    game::registerTypes(registry_);
    if (extraTypes) extraTypes(registry_);
    engine::HeadlessWorld::Options options;
    options.sinks = {capture_};
    headless_ = std::make_unique<engine::HeadlessWorld>(registry_, std::move(contentRoot), std::move(options));
    if (!headless_->buildOrderError().empty()) ADD_FAILURE() << headless_->buildOrderError();
}

Harness::~Harness() {
    // Destroyed here, not with the members after this body, so the world is gone before the
    // networks are reset.
    headless_.reset();
    adnet::resetNetworks();  // the ad networks are the run's: each test starts afresh
}

void Harness::loadText(const std::string& json, const std::string& label) {
    std::string error;
    // A failed assertion leaves only this function; the calling test continues.
    ASSERT_TRUE(world().loadSceneFromText(json, label, &error)) << error;
}

void Harness::loadScene(const std::string& name) {
    std::string error;
    ASSERT_TRUE(world().loadSceneNow(name, &error)) << error;
}

void Harness::step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) world().step(dt);
}

void Harness::runSeconds(double seconds, double dt) {
    // Rounds to the nearest frame: 0.99 s at 1/60 is 59.4, so 59 frames.
    const auto frames = static_cast<int>(seconds / dt + 0.5);
    step(frames, dt);
}

bool Harness::click(const std::string& path) {
    engine::SceneObject* o = world().findPath(path);
    if (!o) {
        ADD_FAILURE() << "no object '" << path << "'";
        return false;
    }
    auto* button = o->getComponent<engine::Button>();
    if (!button) {
        ADD_FAILURE() << "'" << path << "' has no Button";
        return false;
    }
    return button->click();
}

engine::SceneObject& Harness::object(const std::string& path) {
    engine::SceneObject* o = world().findPath(path);
    if (!o) {
        ADD_FAILURE() << "no object '" << path << "'";
        // Static, so the returned reference stays valid; failed lookups share it.
        static engine::SceneObject missing(nullptr, "missing");
        return missing;
    }
    return *o;
}

std::string Harness::text(const std::string& path) {
    auto* t = object(path).getComponent<engine::Text>();
    // An object without a Text yields this marker without failing the test itself.
    return t ? t->text : std::string("<no Text>");
}

}  // namespace test
