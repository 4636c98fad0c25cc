#pragma once
// Small worlds for the character kit: characters built in code on the
// physics' fixture.
#include "physics/physics_fixture.h"

#include "kit/actor.h"
#include "kit/character_motor.h"
#include "kit/health.h"

#include <string>

namespace test {

// An actor that counts its deaths and revivals.
class CountingActor : public kit::Actor {
public:
    int deaths = 0;
    int revivals = 0;
    void onDeath() override {
        Actor::onDeath();
        ++deaths;
    }
    void onRevive() override { ++revivals; }
};

inline void kitTestTypes(engine::Registry& r) {
    physicsTestTypes(r);
    r.component<CountingActor>("CountingActor");
}

class KitTest : public PhysicsTest {
protected:
    KitTest() : PhysicsTest(kitTestTypes) {}

    // A character: capsule, motor, health and an actor that counts deaths.
    engine::SceneObject& character(const std::string& name, glm::vec3 position, int team = 0, float health = 100.0f) {
        engine::SceneObject& o = object(name, position);
        capsule(o);
        auto& a = o.addComponent<CountingActor>();
        a.team = team;
        auto& hp = o.addComponent<kit::Health>();
        hp.maxHealth = hp.health = health;
        o.addComponent<kit::CharacterMotor>();
        return o;
    }
};

}  // namespace test
