// Waves: released by the player walking into waypoint triggers, each enemy
// placed at its spawn point and set up by the spawner.
#include "mission_fixture.h"

#include "kit/ai_firing.h"

using namespace test;

namespace {

const std::string kLevel =
    R"({"level": "Mission/Level", "enemyManagers": "Mission/Enemies", "spawnPoint": "Mission/Level/Spawn"})";

// Trigger A releases wave 0, B wave 1 and C (beside B) wave 1 again.
const std::string kMission = R"({"name": "Mission", "children": [
  {"name": "Level", "active": false, "position": [0, 0, 5], "children": [
    {"name": "Spawn", "position": [0, 0, -20]},
    {"name": "A", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [6, 2, 1], "isTrigger": true},
      {"type": "WaypointTrigger", "WaypointNumber": 0}]},
    {"name": "B", "position": [0, 1, 10], "components": [{"type": "BoxCollider", "size": [3, 2, 1], "isTrigger": true},
      {"type": "WaypointTrigger", "WaypointNumber": 1}]},
    {"name": "C", "position": [4, 1, 10], "components": [{"type": "BoxCollider", "size": [3, 2, 1], "isTrigger": true},
      {"type": "WaypointTrigger", "WaypointNumber": 1}]},
    {"name": "Points", "position": [100, 0, 0], "rotation": [0, 90, 0], "children": [
      {"name": "P0", "position": [0, 0, 10], "rotation": [0, 90, 0]},
      {"name": "P1", "position": [2, 0, 10]},
      {"name": "P2", "position": [4, 0, 10], "rotation": [0, -45, 0]}]}]},
  {"name": "Enemies", "active": false, "components": [{"type": "EnemyManager", "TotalEnemies": 9, "waypoints": [
    {"enemyHealth": 40, "minWait": 1.5, "maxWait": 3.5,
     "Enemies": ["test_templates/target.json", "test_templates/target.json", "test_templates/target.json"],
     "SpawnPoints": ["Mission/Level/Points/P0", "Mission/Level/Points/P1", "Mission/Level/Points/P2"]},
    {"enemyHealth": 150, "minWait": 1, "maxWait": 1,
     "Enemies": ["test_templates/target.json"], "SpawnPoints": ["Mission/Level/Points/P1"]}]}]}]})";

// A non-player character, to walk into triggers.
const std::string kStranger = R"({"name": "Stranger", "tag": "Enemy", "position": [50, 0, 0], "components": [
    {"type": "CapsuleCollider", "center": [0, 0.9, 0]}, {"type": "CharacterMotor"}]})";

}  // namespace

// The level stands at z 5, so in world terms A is centred on (0, 1, 5), B on (0, 1, 15) and C on
// (4, 1, 15). B covers x from -1.5 to 1.5 and C from 2.5 to 5.5, which leaves a gap of one unit,
// so the middle of one lies outside the other.
class WaveTest : public MissionTest {
protected:
    void SetUp() override { start(kLevel, kMission + "," + kStranger); }
    // Puts `who` inside (or far from) a trigger and runs a frame.
    void walk(engine::SceneObject& who, glm::vec3 to) {
        teleport(who, to);
        // The move alone releases nothing that a test could count; the triggers get their chance
        // to react in this frame.
        h.step();
    }
    // A running total over all waves released so far, not the size of the latest one.
    std::size_t targets() { return spawned("Target").size(); }
};

TEST_F(WaveTest, TriggersReactOnlyToThePlayerAndReleaseTheirWaveOnce) {
    engine::SceneObject& stranger = h.object("Stranger");
    // The stranger has a capsule and a motor like a player but the tag "Enemy", so a trigger that
    // reacted to just any character would release the wave here.
    walk(stranger, {0, 0, 5});  // trigger A's place
    // One more frame, so that a late reaction would show as well.
    h.step();
    EXPECT_EQ(targets(), 0u);
    EXPECT_TRUE(h.object("Mission/Level/A").activeSelf());

    walk(player(), {0, 0, 5});
    EXPECT_EQ(targets(), 3u);
    EXPECT_FALSE(h.object("Mission/Level/A").activeSelf());
    // Well outside A, which covers z from 4.5 to 5.5, so the next walk is a real second entry.
    walk(player(), {0, 0, -10});
    walk(player(), {0, 0, 5});  // in again
    h.step(3);
    EXPECT_EQ(targets(), 3u);
}

TEST_F(WaveTest, TwoTriggersWithTheSameNumberReleaseTheWaveTwice) {
    walk(player(), {0, 0, 15});  // B
    EXPECT_EQ(targets(), 1u);
    // Releasing once is a rule of the trigger, not of the wave: B is used up, yet C releases wave
    // 1 again, and its single enemy takes the count from 1 to 2.
    walk(player(), {4, 0, 15});  // C, beside it
    EXPECT_EQ(targets(), 2u);
    EXPECT_FALSE(h.object("Mission/Level/B").activeSelf());
    EXPECT_FALSE(h.object("Mission/Level/C").activeSelf());
}

TEST_F(WaveTest, EachEnemyIsPlacedAndSetUpByTheSpawner) {
    EnemyManager& m = manager("Mission/Enemies");
    // Called directly and without a frame after it, so the values the spawner itself sets can be
    // seen before the enemies' first update.
    m.EnemySpawner(0);
    const auto enemies = spawned("Target");
    ASSERT_EQ(enemies.size(), 3u);
    std::vector<float> waits;
    // The enemy at index j is matched with point Pj, so the order of spawning has to follow the
    // order of the wave's lists.
    for (std::size_t j = 0; j < enemies.size(); ++j) {
        SCOPED_TRACE(j);
        engine::SceneObject& point = h.object("Mission/Level/Points/P" + std::to_string(j));
        engine::SceneObject& enemy = *enemies[j];
        EXPECT_EQ(enemy.parent(), nullptr);
        EXPECT_NEAR(glm::distance(enemy.worldPosition(), point.worldPosition()), 0.0f, 1e-4);
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1 rather than the components.
        EXPECT_NEAR(std::abs(glm::dot(enemy.worldRotation(), point.worldRotation())), 1.0f, 1e-5);
        const float wait = enemy.requireComponent<kit::AIFiring>().burstWait;
        EXPECT_GE(wait, 1.5f);
        EXPECT_LE(wait, 3.5f);
        waits.push_back(wait);
        const auto& actor = enemy.requireComponent<MissionActor>();
        EXPECT_EQ(actor._enemyManager.get(), &m);
        // The very same data object as the set-up's, not one with equal values.
        EXPECT_EQ(actor.playerData.get(), setup().playerData.get());
        EXPECT_EQ(actor.currentWaypoint, 0);
        // The maximum at once; the health itself from the next frame.
        EXPECT_EQ(health(enemy).maxHealth, 40.0f);
        // For this moment health is above its maximum, 100 against 40; the step after the loop
        // brings it down to 40.
        EXPECT_EQ(health(enemy).health, 100.0f);
    }
    EXPECT_NE(waits[0], waits[1]);  // drawn anew for each enemy
    h.step();
    for (engine::SceneObject* e : enemies) EXPECT_EQ(health(*e).health, 40.0f);

    // A wave can be released again; the counts are not touched.
    m.EnemySpawner(1);
    m.EnemySpawner(1);
    // Three enemies from wave 0 and one from each of the two releases of wave 1.
    EXPECT_EQ(spawned("Target").size(), 5u);
    EXPECT_EQ(spawned("Target").back()->requireComponent<MissionActor>().currentWaypoint, 1);
    // Wave 1 has equal minimum and maximum waits, so the drawn value is exactly 1.
    EXPECT_EQ(spawned("Target").back()->requireComponent<kit::AIFiring>().burstWait, 1.0f);
    EXPECT_EQ(m.EnemiesDead, 0);
    // The total stays as the scene gives it, 9, and is not worked out from the five enemies
    // spawned.
    EXPECT_EQ(m.TotalEnemies, 9);
}
