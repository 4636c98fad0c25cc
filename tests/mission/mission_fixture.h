#pragma once
// A headless world on the mission test content (tests/data/mission_content:
// the real templates, a test scene with five missions, and test-only
// templates), with the mission screens in every scene so the outcome calls
// land where they do in the game, and ways to read what happened.
#include "harness.h"

#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission/player_behaviour_controller.h"
#include "mission/player_data.h"

#include "kit/character_motor.h"
#include "kit/health.h"

#include "adnet/networks.h"
#include "audio/audio_manager.h"
#include "engine/services/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test {

inline std::filesystem::path missionContent() { return testDataDir() / "mission_content"; }

// Where its object stood when it was created (for a spawned copy: where it was spawned).
class SpawnProbe : public engine::Component {
public:
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    void onCreate() override {
        position = object().worldPosition();
        rotation = object().worldRotation();
    }
};

inline void missionTestTypes(engine::Registry& r) { r.component<SpawnProbe>("SpawnProbe"); }

// What every mission scene holds besides its missions: the set-up (with
// `levels` and any extra fields), the canvas with the fade, health bars,
// scope and Use button, the briefing, the mission screens and the ads.
std::string missionScreens(const std::string& levels, const std::string& setupExtra = "");

class MissionWorld {
public:
    MissionWorld() : h(missionTestTypes, missionContent()) { AudioManager::IsSoundOn = true; }
    MissionWorld(const MissionWorld&) = delete;
    MissionWorld& operator=(const MissionWorld&) = delete;
    ~MissionWorld() {
        AudioManager::IsSoundOn = true;
        adnet::resetNetworks();
    }

    // Loads `objects` (JSON object descriptions, comma-separated) after the
    // shared part, sets the chosen mission and runs the set-up frame.
    void start(const std::string& levels, const std::string& objects, int levelChosen = 0,
               const std::string& setupExtra = "");
    // Loads the mission test scene and runs the set-up of mission `levelChosen`.
    void startTestScene(int levelChosen);

    PlayerBehaviourController& setup() { return h.object("Setup").requireComponent<PlayerBehaviourController>(); }
    PlayerData& playerData() { return *setup().playerData; }
    EnemyManager& manager(const std::string& path) { return h.object(path).requireComponent<EnemyManager>(); }
    engine::SceneObject& player() { return *setup().spawnedPlayer(); }
    kit::Health& health(engine::SceneObject& o) { return o.requireComponent<kit::Health>(); }
    // Top-level objects named `name` not queued for removal, oldest first.
    std::vector<engine::SceneObject*> spawned(const std::string& name);

    // Outcome calls so far: each fades out; a completion raises levelUnlocked.
    int fadeouts();
    int completions() { return playerData().levelUnlocked - unlockedAtStart_; }
    int failures() { return fadeouts() - completions(); }

    // Messages logged at `level` since the start.
    std::vector<std::string> messages(engine::LogLevel level);
    int count(const std::string& message);
    // Puts `object` at `position` (a character stays there until it moves).
    void teleport(engine::SceneObject& object, glm::vec3 position) { object.setWorldPosition(position); }

    Harness h;

private:
    int unlockedAtStart_ = 0;
};

class MissionTest : public ::testing::Test, public MissionWorld {};

}  // namespace test
