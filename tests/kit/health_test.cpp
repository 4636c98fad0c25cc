// Health held within its bounds, death through the motor, the death
// notification once per change from alive to dead, and coming back to life.
#include "kit_fixture.h"

#include "engine/services/log.h"
#include "engine/render/render_components.h"

using namespace test;

TEST_F(KitTest, HealthIsHeldBetweenZeroAndTheMaximumFromTheNextFrameOn) {
    struct Case {
        const char* what;
        float maxHealth, health;  // set after the first frame
        float sameFrame, nextFrame;
        bool dead;
    };
    const Case cases[] = {
        {"maximum lowered below the health", 40, 100, 100, 40, false},
        {"maximum raised: health stays", 250, 100, 100, 100, false},
        {"health set above the maximum", 100, 180, 180, 100, false},
        {"health set below 0: dead", 100, -5, -5, 0, true},
        {"maximum of 0: dead", 0, 100, 100, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& o = character("C", {0, 0, 0});
        auto& health = o.requireComponent<kit::Health>();
        h.step();
        health.maxHealth = c.maxHealth;
        health.health = c.health;
        EXPECT_EQ(health.health, c.sameFrame);
        h.step();
        EXPECT_EQ(health.health, c.nextFrame);
        EXPECT_EQ(o.requireComponent<kit::CharacterMotor>().isAlive(), !c.dead);
        EXPECT_EQ(o.requireComponent<CountingActor>().deaths, c.dead ? 1 : 0);
        h.world().remove(&o);
        h.step();
    }
}

TEST_F(KitTest, TheDeathNotificationComesOncePerChangeFromAliveToDead) {
    engine::SceneObject& o = character("C", {0, 0, 0});
    auto& health = o.requireComponent<kit::Health>();
    auto& motor = o.requireComponent<kit::CharacterMotor>();
    auto& actor = o.requireComponent<CountingActor>();
    h.step();
    EXPECT_TRUE(actor.alive);

    health.takeDamage(60);
    EXPECT_EQ(health.health, 40);
    EXPECT_EQ(actor.deaths, 0);
    health.takeDamage(60);  // through 0: dead at once
    EXPECT_EQ(health.health, 0);
    EXPECT_FALSE(motor.isAlive());
    EXPECT_FALSE(actor.alive);
    EXPECT_EQ(actor.deaths, 1);
    health.takeDamage(10);  // the dead take no more
    health.kill();
    motor.setAlive(false);
    h.step(3);
    EXPECT_EQ(actor.deaths, 1);

    health.revive();
    EXPECT_EQ(health.health, 100);
    EXPECT_TRUE(motor.isAlive());
    EXPECT_TRUE(actor.alive);
    EXPECT_EQ(actor.revivals, 1);
    health.takeDamage(500);
    EXPECT_EQ(actor.deaths, 2);

    // Brought back by the motor alone with no health left: dead again on the next frame.
    motor.setAlive(true);
    EXPECT_EQ(actor.revivals, 2);
    h.step();
    EXPECT_EQ(actor.deaths, 3);
}

TEST_F(KitTest, TheDeadLieDownStillAndNeitherBlockNorTakeShots) {
    engine::SceneObject& o = character("C", {0, 0, 0});
    auto& motor = o.requireComponent<kit::CharacterMotor>();
    h.step();
    engine::RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 1, -5}, {0, 0, 1}, 10, &hit));
    EXPECT_EQ(hit.object, &o);

    o.requireComponent<kit::Health>().kill();
    motor.move({1, 0, 0});
    h.step();
    EXPECT_FALSE(physics().raycast({0, 1, -5}, {0, 0, 1}, 10, &hit));
    const float tilt = glm::dot(o.worldRotation() * engine::kUp, engine::kUp);
    EXPECT_GT(tilt, 0.5f) << "the body falls over time, it does not snap down";
    h.runSeconds(motor.fallSeconds + 0.1);
    EXPECT_EQ(o.worldPosition(), glm::vec3(0.0f));
    EXPECT_NEAR(glm::dot(o.worldRotation() * engine::kUp, engine::kUp), 0.0f, 1e-5);  // lying

    o.requireComponent<kit::Health>().revive();
    h.step();
    EXPECT_TRUE(physics().raycast({0, 1, -5}, {0, 0, 1}, 10, &hit));
    EXPECT_NEAR(glm::dot(o.worldRotation() * engine::kUp, engine::kUp), 1.0f, 1e-5);  // standing
}

TEST_F(KitTest, AFaultInTheDeathHandlerIsTheActorsAndTheCallerGoesOn) {
    // An actor whose rule needs something the scene lacks.
    class Faulty : public kit::Actor {
    public:
        void onDeath() override { object().requireComponent<engine::Camera>(); }
    };
    engine::SceneObject& o = object("C");
    capsule(o);
    o.addComponent<Faulty>();
    auto& health = o.addComponent<kit::Health>();
    o.addComponent<kit::CharacterMotor>();
    h.step();
    health.kill();
    EXPECT_TRUE(health.isDead());
    EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Error, "on 'C' in onDeath"));
}

TEST_F(KitTest, TheMotorWalksByScaledTimeAndSlidesAlongWalls) {
    engine::SceneObject& wall = object("Wall", {0, 1.5f, 2});
    box(wall, {10, 3, 1});  // z from 1.5 to 2.5
    engine::SceneObject& o = character("C", {0, 0, 0});
    auto& motor = o.requireComponent<kit::CharacterMotor>();
    motor.moveSpeed = 3.0f;
    h.step();
    for (int i = 0; i < 15; ++i) {  // a quarter of a second straight ahead
        motor.move({0, 0, 1});
        h.step();
    }
    EXPECT_NEAR(o.worldPosition().z, 0.75f, 1e-4f);
    for (int i = 0; i < 60; ++i) {  // into the wall at an angle: slides along it
        motor.move(glm::normalize(glm::vec3(1, 0, 1)));
        h.step();
    }
    EXPECT_NEAR(o.worldPosition().z, 1.5f - 0.35f, 0.01f);
    EXPECT_NEAR(o.worldPosition().x, 3.0f * 0.7071f, 0.05f);

    // Paused: nothing moves.
    h.world().time().timeScale = 0.0f;
    h.step();
    const glm::vec3 before = o.worldPosition();
    for (int i = 0; i < 10; ++i) {
        motor.move({-1, 0, 0});
        h.step();
    }
    EXPECT_EQ(o.worldPosition(), before);
    h.world().time().timeScale = 1.0f;

    // To a point: arrives and stays.
    motor.moveTo({-2, 0, -1});
    h.step(120);
    EXPECT_TRUE(motor.arrived());
    EXPECT_NEAR(glm::distance(o.worldPosition(), glm::vec3(-2, 0, -1)), 0.0f, motor.arriveDistance + 1e-4f);
}

TEST_F(KitTest, CrouchingLowersTheCapsuleAndTheEyes) {
    engine::SceneObject& o = character("C", {0, 0, 0});
    auto& motor = o.requireComponent<kit::CharacterMotor>();
    h.step();
    engine::SceneObject& crate = object("Crate", {0, 0.6f, 1});
    box(crate, {2, 1.2f, 0.4f});
    // A shot at chest height over the crate hits the standing character...
    engine::RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 1.5f, 5}, {0, 0, -1}, 10, &hit));
    EXPECT_EQ(hit.object, &o);
    // ...but passes over it crouching, and a shot at its middle meets the crate.
    motor.setCrouching(true);
    EXPECT_LT(motor.eyePosition().y, 1.2f);
    EXPECT_FALSE(physics().raycast({0, 1.5f, 5}, {0, 0, -1}, 10, &hit));
    const glm::vec3 from{0, 1.5f, 5};
    ASSERT_TRUE(physics().raycast(from, motor.aimPoint() - from, 10, &hit));
    EXPECT_EQ(hit.object, &crate);
    motor.setCrouching(false);
    EXPECT_EQ(o.requireComponent<engine::CapsuleCollider>().height, 1.8f);
}

// Health comes back by itself once the character has gone regenDelay
// seconds of game time without damage, up to the maximum; each hit starts
// the wait again; the dead and those with no rate get none.
TEST_F(KitTest, HealthComesBackAfterAWhileOutOfFire) {
    engine::SceneObject& o = character("C", {0, 0, 0});
    auto& hp = o.requireComponent<kit::Health>();
    hp.regenDelay = 2.0f;
    hp.regenRate = 20.0f;
    h.step();
    hp.takeHit(50.0f, {0, 0, 5});
    h.runSeconds(1.9);
    EXPECT_EQ(hp.health, 50.0f) << "still in the wait";
    hp.takeHit(10.0f, {0, 0, 5});
    h.runSeconds(1.9);
    EXPECT_EQ(hp.health, 40.0f) << "a hit starts the wait again";
    h.runSeconds(1.1);
    EXPECT_NEAR(hp.health, 60.0f, 20.0f * 2 * kStep);
    h.world().time().timeScale = 0.0f;
    h.runSeconds(5.0);
    EXPECT_NEAR(hp.health, 60.0f, 20.0f * 2 * kStep) << "paused, nothing comes back";
    h.world().time().timeScale = 1.0f;
    h.runSeconds(3.0);
    EXPECT_EQ(hp.health, 100.0f) << "up to the maximum, no further";

    hp.kill();
    h.runSeconds(5.0);
    EXPECT_EQ(hp.health, 0.0f) << "the dead stay dead";

    engine::SceneObject& plain = character("D", {3, 0, 0});
    auto& none = plain.requireComponent<kit::Health>();
    h.step();
    none.takeHit(30.0f, {0, 0, 5});
    h.runSeconds(10.0);
    EXPECT_EQ(none.health, 70.0f) << "no rate, no health back";
}
