// The mission set-up: the chosen mission built, the player and camera rig
// spawned and connected, and the two outcome calls.
#include "mission_fixture.h"

#include "mission/game_manager.h"
#include "mission_ui/ui_manager.h"

#include "kit/camera_controller.h"
#include "kit/health_display.h"
#include "kit/player_controller.h"

#include "engine/ui/animator.h"
#include "engine/audio/audio_source.h"

using namespace test;

namespace {

// Three missions, each a level root (moved away from the origin, so world
// and local positions differ) with a turned spawn point, and an enemy manager.
const std::string kLevels = R"(
  {"level": "Mission0/Level", "enemyManagers": "Mission0/Enemies", "spawnPoint": "Mission0/Level/Spawn"},
  {"level": "Mission1/Level", "enemyManagers": "Mission1/Enemies", "spawnPoint": "Mission1/Level/Spawn"},
  {"level": "Mission2/Level", "enemyManagers": "Mission2/Enemies", "spawnPoint": "Mission2/Level/Spawn",
   "playerOveride": "test_templates/probe_player.json", "cameraOveride": "test_templates/probe_camera.json"})";

// World and local positions differ here: each root stands at x 10 and its spawn point at local (n,
// 0, 2), so mission 2 has its spawn point at world (12, 0, 2). Levels and enemy managers begin
// inactive, so one found active in a test was switched on by the set-up. The list has no comma at
// its end, and a test that adds objects must begin with one.
std::string missions() {
    std::string out;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        out += std::string(i ? "," : "") + R"(
  {"name": "Mission)" +
               n + R"(", "position": [10, 0, 0], "children": [
    {"name": "Level", "active": false, "children": [
      {"name": "Spawn", "position": [)" +
               n + R"(, 0, 2], "rotation": [10, 70, 5]}]},
    {"name": "Enemies", "active": false, "components": [{"type": "EnemyManager", "TotalEnemies": 3}]}]})";
    }
    return out;
}

}  // namespace

TEST_F(MissionTest, OnlyTheChosenMissionIsBuilt) {
    for (int chosen = 0; chosen < 3; ++chosen) {
        SCOPED_TRACE(chosen);
        // A new world for each choice, so that objects spawned and messages logged for one mission
        // are not counted for the next.
        MissionWorld w;
        w.start(kLevels, missions(), chosen);
        for (int i = 0; i < 3; ++i) {
            const std::string root = "Mission" + std::to_string(i);
            // Checked for all three missions, so one left active beside the chosen one fails as
            // surely as a chosen one that stays inactive.
            EXPECT_EQ(w.h.object(root + "/Level").activeInHierarchy(), i == chosen);
            EXPECT_EQ(w.h.object(root + "/Enemies").activeInHierarchy(), i == chosen);
        }
        EnemyManager& live = w.manager("Mission" + std::to_string(chosen) + "/Enemies");
        // The manager found by its scene path, the static instance and the one the player's actor
        // reports to must be the same object.
        EXPECT_EQ(EnemyManager::Instance.get(), &live);
        EXPECT_EQ(w.player().requireComponent<MissionActor>()._enemyManager.get(), &live);
        // At the spawn point's world position, facing along the world's forward axis.
        EXPECT_NEAR(glm::distance(w.player().worldPosition(), glm::vec3(10 + chosen, 0, 2)), 0.0f, 1e-5);
        // The spawn point is turned by (10, 70, 5), so an unturned player shows that only its
        // position is taken over. The identity rotation can be compared exactly.
        EXPECT_EQ(w.player().worldRotation(), glm::quat(1, 0, 0, 0));
        // The message comes once for missions 0 and 1, and not at all for mission 2, the one entry
        // that names its own player and camera.
        EXPECT_EQ(w.count("False"), chosen == 2 ? 0 : 1);
        for (const auto& e : w.messages(engine::LogLevel::Error)) ADD_FAILURE() << e;
    }
}

TEST_F(MissionTest, AMissionsOwnPlayerAndCameraReplaceTheDefaultOnes) {
    start(kLevels, missions(), 2);
    EXPECT_EQ(player().name, "ProbePlayer");
    EXPECT_TRUE(spawned("Player").empty());
    EXPECT_TRUE(spawned("CameraRig").empty());
    // A fatal check, because front() on an empty list is undefined.
    ASSERT_EQ(spawned("ProbeCamera").size(), 1u);
    const SpawnProbe& camera = spawned("ProbeCamera").front()->requireComponent<SpawnProbe>();
    // The camera's pose is the origin without rotation, although mission 2's spawn point is at
    // (12, 0, 2) and turned.
    EXPECT_EQ(camera.position, glm::vec3(0.0f));
    EXPECT_EQ(camera.rotation, glm::quat(1, 0, 0, 0));
    const SpawnProbe& probe = player().requireComponent<SpawnProbe>();
    EXPECT_EQ(probe.rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(count("False"), 0);
}

TEST_F(MissionTest, TheSpawnedPlayerIsConnectedToTheDisplaysTheCameraAndTheFade) {
    start(kLevels, missions(), 1);
    engine::SceneObject& rig = *setup().spawnedCamera();
    auto& motor = player().requireComponent<kit::CharacterMotor>();
    EXPECT_EQ(h.object("Canvas/PlayerHealth").requireComponent<kit::HealthDisplay>().target.get(), &player());
    // The player's health display targets the player object itself, while the enemy display and
    // the camera hold its motor.
    EXPECT_EQ(h.object("Canvas/EnemyHealth").requireComponent<kit::EnemyHealthDisplay>().motor.get(), &motor);
    EXPECT_EQ(player().requireComponent<kit::PlayerController>().scope.get(),
              h.object("Canvas/Scope").getComponent<engine::Image>());
    EXPECT_EQ(rig.requireComponent<kit::CameraController>().target.get(), &motor);
    EXPECT_TRUE(rig.requireComponent<engine::AudioListener>().enabled());
    // The whole list is compared, so a second fade-in or an early fade-out would fail here too.
    EXPECT_EQ(h.object("Canvas/Fade").requireComponent<engine::Animator>().triggers(),
              (std::vector<std::string>{"fadein"}));
    EXPECT_EQ(PlayerBehaviourController::instance.get(), &setup());
    EXPECT_EQ(GameManager::instance.get(), nullptr);  // none in this scene
}

TEST_F(MissionTest, WithSoundOffTheCamerasListenerIsDisabled) {
    // Set before start(), because the spawned listener is checked straight after it with no
    // further frame.
    AudioManager::IsSoundOn = false;
    start(kLevels, missions(), 0);
    EXPECT_FALSE(setup().spawnedCamera()->requireComponent<engine::AudioListener>().enabled());
}

TEST_F(MissionTest, OfTwoPlayerObjectsLeftInTheSceneOnlyTheFirstIsRemoved) {
    // Left1 has a capsule and a motor as a real player would, so the camera could take it for its
    // target. Left2 shares only the tag.
    start(kLevels, missions() + R"(,
      {"name": "Left1", "tag": "Player", "components": [{"type": "CapsuleCollider"}, {"type": "CharacterMotor"}]},
      {"name": "Left2", "tag": "Player"})",
          0);
    EXPECT_EQ(h.world().findPath("Left1"), nullptr);
    EXPECT_NE(h.world().findPath("Left2"), nullptr);
    EXPECT_EQ(spawned("Player").size(), 1u);
    // The camera follows the player that stays, not the one on its way out.
    EXPECT_EQ(setup().spawnedCamera()->requireComponent<kit::CameraController>().target.get(),
              player().getComponent<kit::CharacterMotor>());
}

TEST_F(MissionTest, EveryOutcomeCallFadesOutAndShowsItsScreen) {
    start(kLevels, missions(), 0);
    setup().levelComplete();
    EXPECT_EQ(fadeouts(), 1);
    EXPECT_EQ(completions(), 1);
    h.step();  // the level-complete panel comes a frame later
    EXPECT_TRUE(h.object("Canvas/LevelComplete").activeSelf());
    // The outcome calls do not shut each other out: a second completion is counted, and a failure
    // after it still shows its own panel.
    setup().levelComplete();
    setup().levelFailed();
    EXPECT_EQ(completions(), 2);
    EXPECT_EQ(failures(), 1);
    // No frame is run before this check, unlike the one for the level-complete panel.
    EXPECT_TRUE(h.object("Canvas/LevelFailed").activeSelf());
    // One fade-in from the start and one fade-out for each of the three outcome calls.
    EXPECT_EQ(h.object("Canvas/Fade").requireComponent<engine::Animator>().triggers(),
              (std::vector<std::string>{"fadein", "fadeout", "fadeout", "fadeout"}));
}
