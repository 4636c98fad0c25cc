#pragma once
// Small worlds for the physics: objects and colliders built in code, with
// components that write down their trigger events. The kit's tests build
// their characters on it (tests/kit/kit_fixture.h).
#include "harness.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// Writes "enter <other>" / "exit <other>" (with the frame) for each trigger event it hears.
class Contacts : public engine::Component {
public:
    std::vector<std::string> events;
    void onTriggerEnter(engine::SceneObject& other) override { events.push_back("enter " + other.name); }
    void onTriggerExit(engine::SceneObject& other) override { events.push_back("exit " + other.name); }
};

// Trigger entries and per-frame steps in one list, to show their order.
class Journal : public engine::Component {
public:
    std::vector<std::string> events;
    void onTriggerEnter(engine::SceneObject& other) override { events.push_back("enter " + other.name); }
    void onUpdate() override { events.push_back("update"); }
};

inline void physicsTestTypes(engine::Registry& r) {
    r.component<Contacts>("Contacts");
    r.component<Journal>("Journal");
}

class PhysicsTest : public ::testing::Test {
protected:
    explicit PhysicsTest(void (*types)(engine::Registry&) = physicsTestTypes) : h(types) {}

    engine::SceneObject& object(const std::string& name, glm::vec3 position = glm::vec3(0.0f),
                                glm::vec3 eulerDegrees = glm::vec3(0.0f)) {
        engine::SceneObject& o = h.world().createObject(name);
        o.transform.position = position;
        o.transform.rotation = engine::fromEulerDegrees(eulerDegrees);
        return o;
    }
    engine::BoxCollider& box(engine::SceneObject& o, glm::vec3 size, bool trigger = false) {
        auto& c = o.addComponent<engine::BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    engine::SphereCollider& sphere(engine::SceneObject& o, float radius, bool trigger = false) {
        auto& c = o.addComponent<engine::SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        return c;
    }
    // An upright 1.8 m capsule, feet at the object's position.
    engine::CapsuleCollider& capsule(engine::SceneObject& o, float radius = 0.35f, float height = 1.8f) {
        auto& c = o.addComponent<engine::CapsuleCollider>();
        c.radius = radius;
        c.height = height;
        c.center = {0.0f, height * 0.5f, 0.0f};
        return c;
    }
    engine::Physics& physics() { return h.world().part<engine::Physics>(); }

    Harness h;
};

}  // namespace test
