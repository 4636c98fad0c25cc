// The death rule and the win check: enemy deaths counted towards the total,
// the mission object and the protected character by the win condition, and
// the deaths of the player and of companions failing the mission.
#include "mission_fixture.h"

using namespace test;

namespace {

const std::string kLevel =
    R"({"level": "Mission/Level", "enemyManagers": "Mission/Enemies", "spawnPoint": "Mission/Level/Spawn"})";

// The defaults spawn one enemy more than the total, so a kill after the win can be tested.
// Condition 0 asks for the kills alone, 1 for the mission object as well, 2 for the protected
// character to be alive as well, and 3 is a value that never wins.
struct Mission {
    int total = 5;
    int condition = 0;
    int enemies = 6;
    std::string protectedTag = "Civilian";  // the protected character's tag
};

// One mission: a wave of `enemies` targets (spawned by the test), a
// protected character and a companion, both reporting to the mission's manager.
std::string mission(const Mission& m) {
    // The three lists grow together, so template i goes with spawn point Si. The points stand two
    // units apart along x, at z 20.
    std::string spawns, templates, points;
    for (int i = 0; i < m.enemies; ++i) {
        spawns += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) + R"(", "position": [)" +
                  std::to_string(i * 2) + ", 0, 20]}";
        templates += std::string(i ? "," : "") + R"("test_templates/target.json")";
        points += std::string(i ? "," : "") + R"("Mission/Level/S)" + std::to_string(i) + "\"";
    }
    // The tag is the only difference in kind between the characters made here, so it decides how a
    // death is treated. The actor is given its manager by scene path, since the spawner does not
    // set these characters up.
    auto character = [](const std::string& name, const std::string& tag, int x) {
        return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" + std::to_string(x) +
               R"(, 0, -5], "components": [{"type": "CapsuleCollider", "center": [0, 0.9, 0]}, {"type": "CharacterMotor"},
                 {"type": "Health"}, {"type": "MissionActor", "_enemyManager": "Mission/Enemies"}]})";
    };
    return R"({"name": "Mission", "children": [
      {"name": "Level", "active": false, "children": [{"name": "Spawn"}, )" +
           spawns + "," + character("Protected", m.protectedTag, 5) + "," + character("Companion", "Companion", -5) +
           R"(]},
      {"name": "Enemies", "active": false, "components": [{"type": "EnemyManager", "TotalEnemies": )" +
           std::to_string(m.total) + R"(, "winCondition": )" + std::to_string(m.condition) +
           R"(, "playerToProtect": "Mission/Level/Protected",
        "waypoints": [{"enemyHealth": 100, "minWait": 1, "maxWait": 2, "Enemies": [)" +
           templates + "], \"SpawnPoints\": [" + points + "]}]}]}]}";
}

}  // namespace

// Kept apart from the test fixture so that a loop can build a new world for each case.
class WinWorld : public MissionWorld {
public:
    void begin(const Mission& m) {
        start(kLevel, mission(m));
        manager().EnemySpawner(0);
        enemies = spawned("Target");
        // A failed assertion leaves only begin(), not the test that called it, and it needs a
        // function that returns void.
        ASSERT_EQ(enemies.size(), static_cast<std::size_t>(m.enemies));
    }
    // This hides the inherited function that takes a path, so the call has to name the base class.
    EnemyManager& manager() { return MissionWorld::manager("Mission/Enemies"); }
    void kill(engine::SceneObject& o) { health(o).kill(); }
    void killEnemies(int n) {
        // The index carries on between calls, so each call kills the next enemies in the list;
        // at() throws if a test asks for more than were spawned.
        for (int i = 0; i < n; ++i) kill(*enemies.at(static_cast<std::size_t>(killed++)));
    }
    engine::SceneObject& character(const std::string& name) { return h.object("Mission/Level/" + name); }

    std::vector<engine::SceneObject*> enemies;
    int killed = 0;
};

class WinTest : public ::testing::Test, public WinWorld {};

TEST_F(WinTest, TheFifthOfFiveKillsWinsAndTheSixthDoesNotWinAgain) {
    begin({});
    for (int i = 1; i <= 4; ++i) {
        killEnemies(1);
        EXPECT_EQ(manager().EnemiesDead, i);
    }
    EXPECT_EQ(completions(), 0);
    killEnemies(1);
    EXPECT_EQ(completions(), 1);
    killEnemies(1);
    // The count goes on past the total, to 6 of 5, without a second completion.
    EXPECT_EQ(manager().EnemiesDead, 6);
    EXPECT_EQ(completions(), 1);
    EXPECT_EQ(failures(), 0);
    EXPECT_EQ(count("Dead"), 6);
    EXPECT_EQ(manager().TotalEnemies, 5);
}

TEST_F(WinTest, ObjectTakenWinsWithTheLastKillOrTheLastKillWinsWithTheObjectInEitherOrder) {
    for (bool objectFirst : {true, false}) {
        SCOPED_TRACE(objectFirst ? "object first" : "kills first");
        WinWorld w;
        w.begin({.total = 3, .condition = 1, .enemies = 3});
        if (objectFirst) {
            w.manager().DestroyMissionObject();
            // The object's part is marked as done at once, while the win itself still waits for
            // the three kills.
            EXPECT_TRUE(w.manager().isMissionComplete);
            EXPECT_EQ(w.completions(), 0);
            w.killEnemies(3);
        } else {
            w.killEnemies(3);
            // With condition 1 the kills alone are not enough.
            EXPECT_EQ(w.completions(), 0);
            w.manager().DestroyMissionObject();
        }
        EXPECT_EQ(w.completions(), 1);
    }
}

TEST_F(WinTest, ProtectWinsOnlyWhileTheProtectedCharacterLives) {
    struct Case {
        const char* what;
        bool protectedDies;
        int completions;
        int enemiesDead;  // the protected character, not a companion, counts as an enemy when it dies
    };
    const Case cases[] = {
        {"protected alive at the last kill", false, 1, 3},
        {"protected dead before the last kill", true, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WinWorld w;
        w.begin({.total = 3, .condition = 2, .enemies = 3});
        w.killEnemies(1);
        // Traced with a total of 3: one kill makes 1, this death 2, the next kill 3. The total is
        // reached there, but the protected character is dead, so nothing is won, and the last kill
        // moves the count on to 4.
        if (c.protectedDies) w.kill(w.character("Protected"));
        w.killEnemies(2);
        EXPECT_EQ(w.completions(), c.completions);
        // With the tag "Civilian" the protected character's death costs the win but does not fail
        // the mission.
        EXPECT_EQ(w.failures(), 0);
        EXPECT_EQ(w.manager().EnemiesDead, c.enemiesDead);
    }
}

TEST_F(WinTest, ACompanionsDeathFailsAtOnceWhateverTheCondition) {
    for (int condition : {0, 1, 2, 3}) {
        SCOPED_TRACE(condition);
        WinWorld w;
        w.begin({.total = 2, .condition = condition, .enemies = 2, .protectedTag = "Companion"});
        w.killEnemies(2);  // all enemies dead first
        // Kept because it depends on the condition: 1 for conditions 0 and 2, and 0 for 1 and 3.
        // The companion's death must leave it as it is.
        const int won = w.completions();
        w.kill(w.character("Companion"));
        EXPECT_EQ(w.failures(), 1);
        EXPECT_EQ(w.completions(), won);
        // A companion's death is not added to the enemy count.
        EXPECT_EQ(w.manager().EnemiesDead, 2);
        // A protected character tagged "Companion" fails the mission too.
        w.kill(w.character("Protected"));
        // Failures are not limited to one: each such death reports its own.
        EXPECT_EQ(w.failures(), 2);
    }
}

TEST_F(WinTest, ThePlayerDyingAfterTheWinRunsTheFailurePathToo) {
    begin({.total = 1, .enemies = 1});
    killEnemies(1);
    EXPECT_EQ(completions(), 1);
    kill(player());
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(completions(), 1);
    EXPECT_TRUE(h.object("Canvas/LevelFailed").activeSelf());
    // One fade-out from the win and one from the failure after it.
    EXPECT_EQ(fadeouts(), 2);
}

TEST_F(WinTest, AnEnemyBroughtBackAndKilledAgainIsCountedAgain) {
    begin({.total = 2, .enemies = 1});
    killEnemies(1);
    // Reviving sets the actor alive again but takes nothing off the count, so this single enemy
    // can supply both deaths of the total of 2.
    health(*enemies[0]).revive();
    EXPECT_TRUE(enemies[0]->requireComponent<MissionActor>().alive);
    EXPECT_EQ(manager().EnemiesDead, 1);
    kill(*enemies[0]);
    EXPECT_EQ(manager().EnemiesDead, 2);
    EXPECT_EQ(completions(), 1);
    EXPECT_FALSE(enemies[0]->requireComponent<MissionActor>().alive);
}

TEST_F(WinTest, AnUnknownConditionNeverWinsButThePlayersDeathStillFails) {
    begin({.total = 2, .condition = 3, .enemies = 2});
    killEnemies(2);
    // The kills and the object are both supplied, so it is the condition alone that holds back the
    // win.
    manager().DestroyMissionObject();
    EXPECT_EQ(completions(), 0);
    kill(player());
    EXPECT_EQ(failures(), 1);
}

TEST_F(WinTest, AZeroTotalWinsOnlyByACheckBeforeAnyDeath) {
    begin({.total = 0, .condition = 1, .enemies = 1});
    manager().DestroyMissionObject();  // no death yet: 0 equals 0
    EXPECT_EQ(completions(), 1);
    killEnemies(1);
    // The count is now 1 and no longer equals the total of 0, so the same call that won before
    // does nothing more.
    manager().DestroyMissionObject();
    EXPECT_EQ(completions(), 1);
}

TEST_F(WinTest, ADeathWithNoEnemyManagerIsStillADeath) {
    // Started without begin(), so no wave is spawned and the loner's is the only death. Its actor
    // names no manager.
    start(kLevel, mission({}) + R"(, {"name": "Loner", "components": [{"type": "CapsuleCollider"},
        {"type": "CharacterMotor"}, {"type": "Health"}, {"type": "MissionActor"}]})");
    engine::SceneObject& loner = h.object("Loner");
    kill(loner);
    // The actor is marked dead and the message logged even though there is no manager to count the
    // death.
    EXPECT_FALSE(loner.requireComponent<MissionActor>().alive);
    EXPECT_EQ(count("Dead"), 1);
    EXPECT_EQ(manager().EnemiesDead, 0);
    // The missing manager is reported like any empty reference, naming the actor.
    const auto errors = messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("MissionActor on 'Loner' in onDeath"), std::string::npos) << errors[0];
}
