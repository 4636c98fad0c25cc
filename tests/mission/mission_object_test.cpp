// The mission object: the Use button shown near it, the pickup, and the
// timed bomb of the destroy interaction.
#include "mission_fixture.h"

#include "engine/core/transform.h"

using namespace test;

namespace {

// These paths lead into the tree that mission() builds, so a name changed there has to change
// here.
const std::string kLevel =
    R"({"level": "Mission/Level", "enemyManagers": "Mission/Enemies", "spawnPoint": "Mission/Level/Spawn"})";

// A target with a bomb marker and a zone around both; `objectInfo` picks the
// interaction, `timer` the bomb's delay; one enemy is placed in the level.
std::string mission(int objectInfo, float timer, const std::string& managerExtra = "",
                    const std::string& useBtn = R"("useBtn": "Mission/Level/Zone", )") {
    // The zone's sphere, radius 2 around z = 7, takes in the marker at z = 8 but not the depot's
    // centre at z = 10. Depot and marker are turned by different angles, 30 and 77 degrees, which
    // lets a test tell whose rotation a spawned copy took. managerExtra follows the last field and
    // so must begin with a comma, while useBtn stands before another field and must end with one.
    return R"({"name": "Mission", "children": [
  {"name": "Level", "active": false, "children": [
    {"name": "Spawn", "position": [0, 0, -20]},
    {"name": "Depot", "position": [0, 1, 10], "rotation": [0, 30, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Marker", "position": [0, 0.2, 8], "rotation": [0, 77, 0], "components": [
      {"type": "MeshRenderer"},
      {"type": "ObjectExplosion", "bombPrefab": "templates/bomb.json", "GObject": "Mission/Level/Depot",
       "destroyedObject": "templates/wreck.json", "ExplosionFX": "templates/explosion.json", "timer": )" +
           std::to_string(timer) + R"(}]},
    {"name": "Zone", "position": [0, 1, 7], "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true},
      {"type": "useBtnEnabler", "useBtn": "Canvas/Controls/Use", "objectInfo": )" +
           std::to_string(objectInfo) + R"(}]},
    {"name": "Guard", "position": [20, 0, 20], "components": [{"type": "CapsuleCollider", "center": [0, 0.9, 0]},
      {"type": "CharacterMotor"}, {"type": "Health"}, {"type": "MissionActor", "team": 1, "_enemyManager": "Mission/Enemies"}]}]},
  {"name": "Enemies", "active": false, "components": [{"type": "EnemyManager", "TotalEnemies": 1, "winCondition": 1,
    "missionObject": "Mission/Level/Depot", )" +
           useBtn + R"("objExplosion": "Mission/Level/Marker")" + managerExtra + "}]}]}";
}

}  // namespace

// Runs one small mission with a single guard, so that a win takes two things: the guard dead and
// the object dealt with. Tests do these in either order.
class ObjectTest : public MissionTest {
protected:
    // In these tests objectInfo 0 is the pickup, 1 the bomb, and 2 an interaction that does
    // nothing.
    void begin(int objectInfo, float timer = 2.0f, const std::string& managerExtra = "") {
        start(kLevel, mission(objectInfo, timer, managerExtra));
    }
    // A mission whose enemy manager has no mission object to use.
    void beginWithoutObject() { start(kLevel, mission(0, 2.0f, "", "")); }
    // This overload hides the inherited one that takes a path, hence the qualified call.
    EnemyManager& manager() { return MissionWorld::manager("Mission/Enemies"); }
    engine::SceneObject& useButton() { return h.object("Canvas/Controls/Use"); }
    // The press is acted on in a frame, so it needs the step to have any effect.
    void use() {
        h.press("Use");
        h.step();
    }
    void killGuard() { health(h.object("Mission/Level/Guard")).kill(); }
    // An object queued for removal can still be found by its path, so both cases, queued and
    // already gone, count as absent.
    bool inScene(const std::string& path) {
        engine::SceneObject* o = h.world().findPath(path);
        return o && !o->removalPending();
    }
};

TEST_F(ObjectTest, TheUseButtonShowsWhileThePlayerIsInsideTheZone) {
    begin(0);
    EXPECT_FALSE(useButton().activeSelf());
    engine::SceneObject& guard = h.object("Mission/Level/Guard");
    // The second visit shows that leaving the zone does not use it up.
    for (int visit = 0; visit < 2; ++visit) {
        teleport(player(), {0, 0, 7});
        h.step();
        EXPECT_TRUE(useButton().activeSelf());
        teleport(guard, {0.5f, 0, 7});  // someone else coming and going changes nothing
        h.step();
        teleport(guard, {20, 0, 20});
        h.step();
        EXPECT_TRUE(useButton().activeSelf());
        teleport(player(), {0, 0, -10});
        h.step();
        EXPECT_FALSE(useButton().activeSelf());
    }
}

TEST_F(ObjectTest, APickupWithEnemiesLeftWinsAtTheLastKill) {
    begin(0);
    // No walk to the zone comes first: the press works without the player standing there.
    use();
    EXPECT_EQ(count("INterafactifadsfa"), 1);
    // The flag stands for the object alone; the win still waits for the one enemy in TotalEnemies.
    EXPECT_TRUE(manager().isMissionComplete);
    EXPECT_FALSE(inScene("Mission/Level/Depot"));
    EXPECT_EQ(completions(), 0);
    killGuard();
    // No step lies between the kill and this check, so the win is decided within the kill itself.
    EXPECT_EQ(completions(), 1);
    use();  // no once-only guard: the check runs again and passes again
    EXPECT_EQ(completions(), 2);
}

TEST_F(ObjectTest, UseWithNothingToOfferOnlyWritesItsMessage) {
    for (const bool withObject : {true, false}) {
        if (withObject) begin(2);  // an interaction the object does not offer
        else beginWithoutObject();
        // Both rounds share one log, so without clearing it the second would count the first
        // round's message as well.
        h.captured().clear();
        use();
        EXPECT_EQ(count("INterafactifadsfa"), 1);
        EXPECT_FALSE(manager().isMissionComplete);
        EXPECT_TRUE(inScene("Mission/Level/Depot"));
        EXPECT_TRUE(messages(engine::LogLevel::Error).empty()) << (withObject ? "object" : "no object");
    }
}

TEST_F(ObjectTest, TheBombDetonatesAfterItsTimerAndReplacesTheTarget) {
    begin(1, 2.0f);
    // With the guard dead beforehand, the blast is the last condition and brings the win by
    // itself.
    killGuard();
    // Read before the press, because the depot no longer exists when the wreck is compared with
    // it.
    const glm::vec3 depotPosition = h.object("Mission/Level/Depot").worldPosition();
    const glm::quat depotRotation = h.object("Mission/Level/Depot").worldRotation();
    use();
    // Bomb and explosion take this fixed rotation, whatever way the marker or depot is turned.
    const glm::quat upright = engine::fromEulerDegrees({-90, 0, 0});
    EXPECT_FALSE(h.object("Mission/Level/Marker").requireComponent<engine::MeshRenderer>().enabled());
    ASSERT_EQ(spawned("Bomb").size(), 1u);
    EXPECT_NEAR(glm::distance(spawned("Bomb")[0]->worldPosition(), glm::vec3(0, 0.2f, 8)), 0.0f, 1e-5);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(spawned("Bomb")[0]->worldRotation(), upright)), 1.0f, 1e-5);
    EXPECT_FALSE(manager().isMissionComplete);

    // 1.9 s and then 0.2 s more enclose the 2 s timer from both sides.
    h.runSeconds(1.9);
    EXPECT_TRUE(inScene("Mission/Level/Depot"));
    EXPECT_EQ(completions(), 0);
    const int rumbles = h.world().device().rumblesAsked;
    h.runSeconds(0.2);
    EXPECT_EQ(h.world().device().rumblesAsked, rumbles + 1) << "the blast is felt in a pad";
    EXPECT_EQ(h.world().device().rumble.cause, engine::RumbleCause::Blast);
    EXPECT_TRUE(manager().isMissionComplete);
    EXPECT_EQ(completions(), 1);
    EXPECT_FALSE(inScene("Mission/Level/Depot"));
    EXPECT_FALSE(inScene("Mission/Level/Marker"));
    EXPECT_TRUE(spawned("Bomb").empty());
    ASSERT_EQ(spawned("Explosion").size(), 1u);
    ASSERT_EQ(spawned("Wreck").size(), 1u);
    // Explosion and wreck appear where the depot stood, not at the marker where the bomb was
    // planted.
    EXPECT_NEAR(glm::distance(spawned("Explosion")[0]->worldPosition(), depotPosition), 0.0f, 1e-5);
    EXPECT_NEAR(std::abs(glm::dot(spawned("Explosion")[0]->worldRotation(), upright)), 1.0f, 1e-5);
    EXPECT_NEAR(glm::distance(spawned("Wreck")[0]->worldPosition(), depotPosition), 0.0f, 1e-5);
    EXPECT_NEAR(std::abs(glm::dot(spawned("Wreck")[0]->worldRotation(), depotRotation)), 1.0f, 1e-5);
    for (const auto& e : messages(engine::LogLevel::Error)) ADD_FAILURE() << e;
}

TEST_F(ObjectTest, PausingFreezesTheBombsCountdown) {
    begin(1, 2.0f);
    killGuard();
    use();
    h.runSeconds(1.0);
    h.world().time().timeScale = 0.0f;
    // Ten seconds of frames at time scale 0 add nothing to the countdown: 1.0 + 0.9 = 1.9 s is
    // still short of 2, and the last 0.2 s takes it over.
    h.runSeconds(10.0);
    EXPECT_TRUE(inScene("Mission/Level/Depot"));
    EXPECT_EQ(spawned("Bomb").size(), 1u);
    h.world().time().timeScale = 1.0f;
    h.runSeconds(0.9);
    EXPECT_TRUE(inScene("Mission/Level/Depot"));
    h.runSeconds(0.2);
    EXPECT_FALSE(inScene("Mission/Level/Depot"));
    EXPECT_EQ(completions(), 1);
}

TEST_F(ObjectTest, AZeroTimerDetonatesOnALaterFrameNeverInThatOfThePress) {
    begin(1, 0.0f);
    killGuard();
    h.press("Use");
    h.step();
    EXPECT_EQ(spawned("Bomb").size(), 1u);  // planted in the frame of the press
    EXPECT_TRUE(inScene("Mission/Level/Depot"));
    EXPECT_FALSE(manager().isMissionComplete);
    h.step();
    EXPECT_FALSE(inScene("Mission/Level/Depot"));
    EXPECT_TRUE(manager().isMissionComplete);
    EXPECT_EQ(completions(), 1);
}

TEST_F(ObjectTest, ASecondPressBeforeDetonationPlantsASecondBomb) {
    begin(1, 2.0f);
    // The guard stays alive here, so the blast brings no win and only the objects are checked.
    use();
    h.runSeconds(0.5);
    use();
    EXPECT_EQ(spawned("Bomb").size(), 2u);
    EXPECT_EQ(count("INterafactifadsfa"), 2);
    h.runSeconds(2.0);  // the first detonates: target, marker and the first bomb go
    EXPECT_FALSE(inScene("Mission/Level/Depot"));
    EXPECT_EQ(spawned("Bomb").size(), 1u);
    EXPECT_EQ(spawned("Wreck").size(), 1u);
}

TEST_F(ObjectTest, WithoutABombNothingIsPlantedAndTheObjectIsNotDone) {
    // The field then stands twice in the same JSON object, and the test relies on the later null
    // replacing the marker's path.
    begin(1, 2.0f, R"(, "objExplosion": null)");
    use();
    // Longer than the 2 s timer, so a late blast would show up too.
    h.runSeconds(3.0);
    EXPECT_TRUE(spawned("Bomb").empty());
    EXPECT_FALSE(manager().isMissionComplete);
    EXPECT_TRUE(inScene("Mission/Level/Depot"));
    EXPECT_EQ(messages(engine::LogLevel::Error).size(), 1u);  // the empty reference, reported once
}
