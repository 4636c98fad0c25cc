#pragma once
// Headless test harness: a world with the game's types, a captured log, a
// temporary preference folder, a recording browser and the silent audio
// output. Frames are stepped by the test at a fixed step.
#include "engine/data/registry.h"
#include "engine/headless/headless_world.h"
#include "engine/ui/ui.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace test {

inline constexpr double kStep = 1.0 / 60.0;

// A fresh folder under the system's temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::filesystem::path contentDir();
std::filesystem::path testDataDir();

class Harness {
public:
    // `extraTypes` registers test-only component types next to the game's.
    explicit Harness(std::function<void(engine::Registry&)> extraTypes = {},
                     std::filesystem::path contentRoot = contentDir());
    ~Harness();

    engine::World& world() { return headless_->world(); }
    engine::Log& log() { return headless_->log(); }
    engine::CaptureSink& captured() { return *capture_; }
    engine::PreferenceStore& prefs() { return headless_->prefs(); }
    engine::RecordingBrowser& browser() { return headless_->browser(); }
    engine::SilentAudioOutput& audio() { return headless_->silentAudio(); }
    engine::Device& device() { return headless_->device(); }
    const std::filesystem::path& prefsDir() const { return headless_->prefsDir(); }

    // Loads a scene from JSON text at once; fails the test with the loader's errors.
    void loadText(const std::string& json, const std::string& label = "test.json");
    // Loads a scene of the build order at once; fails the test with the errors.
    void loadScene(const std::string& name);
    void step(int frames = 1, double dt = kStep);
    // Steps whole frames until `seconds` of real time have passed.
    void runSeconds(double seconds, double dt = kStep);
    void press(const std::string& button) { world().input().press(button); }
    // Clicks the button at `path` as a player would; false when it is not clickable.
    bool click(const std::string& path);
    // The object at `path`; fails the test if there is none.
    engine::SceneObject& object(const std::string& path);
    std::string text(const std::string& path);

private:
    engine::Registry registry_;
    std::shared_ptr<engine::CaptureSink> capture_;
    std::unique_ptr<engine::HeadlessWorld> headless_;
};

}  // namespace test
