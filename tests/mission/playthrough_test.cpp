// The mission test scene end to end: each mission set up, its waves released
// by walking into the waypoint triggers, and won by its own condition.
#include "mission_fixture.h"

#include "kit/ai_firing.h"
#include "kit/player_controller.h"

using namespace test;

class PlaythroughTest : public MissionTest {
protected:
    void begin(int mission) {
        startTestScene(mission);
        root = "Mission" + std::to_string(mission) + "/";
        // The fights below are about the rules, not about surviving them.
        health(player()).maxHealth = health(player()).health = 1e6f;
    }
    void walkTo(glm::vec3 p) {
        teleport(player(), p);
        h.step();
    }
    // Every enemy of the waves released so far.
    std::vector<engine::SceneObject*> enemies() {
        std::vector<engine::SceneObject*> out;
        for (const char* name : {"Rifleman", "Gunner", "Marksman"})
            for (engine::SceneObject* o : spawned(name)) out.push_back(o);
        return out;
    }
    void killAll() {
        for (engine::SceneObject* e : enemies()) health(*e).kill();
    }
    EnemyManager& manager() { return MissionWorld::manager(root + "EnemyManager"); }
    void expectNoErrors() {
        for (const auto& e : messages(engine::LogLevel::Error)) ADD_FAILURE() << e;
    }

    std::string root;
};

TEST_F(PlaythroughTest, KillEveryEnemyOfBothWaves) {
    begin(0);
    EXPECT_EQ(count("False"), 1);
    walkTo({0, 0, -10});
    ASSERT_EQ(enemies().size(), 2u);
    killAll();
    EXPECT_EQ(completions(), 0);
    walkTo({0, 0, 3});
    ASSERT_EQ(enemies().size(), 5u);
    killAll();
    EXPECT_EQ(manager().EnemiesDead, 5);
    EXPECT_EQ(completions(), 1);
    h.step();
    EXPECT_TRUE(h.object("Canvas/LevelComplete").activeSelf());
    expectNoErrors();
}

TEST_F(PlaythroughTest, ThePlayersGunKillsAnEnemyAndTheKillCounts) {
    begin(0);
    walkTo({0, 0, -10});
    engine::SceneObject& enemy = *enemies().at(0);
    auto& motor = player().requireComponent<kit::CharacterMotor>();
    h.runSeconds(2.0);  // the enemy is behind its crate by now
    ASSERT_TRUE(enemy.requireComponent<kit::CharacterMotor>().crouching());
    walkTo(enemy.worldPosition() + glm::vec3(-6, 0, 2));  // round the side of the crate
    h.world().input().setHeld("Fire1", true);
    for (int i = 0; i < 300 && !health(enemy).isDead(); ++i) {
        // Keep the sights on the enemy's chest wherever it goes.
        const glm::vec3 to = enemy.requireComponent<kit::CharacterMotor>().aimPoint() - motor.eyePosition();
        motor.setLook(glm::degrees(std::atan2(to.x, to.z)),
                      -glm::degrees(std::atan2(to.y, glm::length(glm::vec2(to.x, to.z)))));
        h.step();
    }
    EXPECT_TRUE(health(enemy).isDead());
    EXPECT_EQ(manager().EnemiesDead, 1);
    EXPECT_GT(player().requireComponent<kit::PlayerController>().shotsFired(), 0);
    expectNoErrors();
}

TEST_F(PlaythroughTest, TakeTheRadio) {
    begin(1);
    walkTo({0, 0, -10});
    ASSERT_EQ(enemies().size(), 3u);
    EXPECT_FALSE(h.object("Canvas/Controls/Use").activeSelf());
    walkTo({0, 0, 10});
    EXPECT_TRUE(h.object("Canvas/Controls/Use").activeSelf());
    h.press("Use");
    h.step();
    EXPECT_TRUE(manager().isMissionComplete);
    EXPECT_EQ(h.world().findPath(root + "Level/Radio"), nullptr);
    EXPECT_EQ(completions(), 0);
    killAll();
    EXPECT_EQ(completions(), 1);
    expectNoErrors();
}

TEST_F(PlaythroughTest, BlowUpTheDepot) {
    begin(2);
    walkTo({0, 0, -8});
    killAll();
    EXPECT_EQ(completions(), 0);
    walkTo({0, 0, 11});
    h.press("Use");
    h.step();
    EXPECT_EQ(spawned("Bomb").size(), 1u);
    h.runSeconds(4.9);
    EXPECT_EQ(completions(), 0);
    h.runSeconds(0.2);
    EXPECT_EQ(completions(), 1);
    EXPECT_EQ(spawned("Wreck").size(), 1u);
    EXPECT_EQ(h.world().findPath(root + "Level/FuelDepot"), nullptr);
    expectNoErrors();
}

TEST_F(PlaythroughTest, KeepTheInformantAlive) {
    begin(3);
    walkTo({0, 0, -10});
    walkTo({0, 0, 3});
    ASSERT_EQ(enemies().size(), 4u);
    killAll();
    EXPECT_EQ(completions(), 1);
    expectNoErrors();
}

TEST_F(PlaythroughTest, TheInformantsDeathFailsAtOnce) {
    begin(3);
    walkTo({0, 0, -10});
    health(h.object(root + "Level/Informant")).kill();
    EXPECT_EQ(failures(), 1);
    EXPECT_TRUE(h.object("Canvas/LevelFailed").activeSelf());
    walkTo({0, 0, 3});
    killAll();
    EXPECT_EQ(completions(), 0);
}

TEST_F(PlaythroughTest, ThePartnerFightsBesideThePlayer) {
    begin(4);
    engine::SceneObject& partner = h.object(root + "Level/Partner");
    auto& partnerAi = partner.requireComponent<kit::AIFiring>();
    health(partner).maxHealth = health(partner).health = 1e6f;
    walkTo({0, 0, -10});
    ASSERT_EQ(enemies().size(), 2u);
    // A real exchange of fire: long enough for one of the partner's bursts to
    // come while an enemy is up from its cover to aim and fire.
    h.runSeconds(20.0);
    EXPECT_GT(partnerAi.shotsFired(), 0);
    EXPECT_NE(partnerAi.target(), nullptr);
    int hurt = 0;
    for (engine::SceneObject* e : enemies()) {
        hurt += health(*e).health < health(*e).maxHealth;
        EXPECT_GT(e->requireComponent<kit::AIFiring>().shotsFired(), 0);
    }
    EXPECT_GT(hurt, 0);
    walkTo({0, 0, 3});
    killAll();
    EXPECT_EQ(manager().EnemiesDead, 4);
    EXPECT_EQ(completions(), 1);
    expectNoErrors();
}
