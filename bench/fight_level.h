#pragma once
// Pieces of the fight levels the benchmarks build in code.
#include "kit/cover_point.h"

#include "engine/physics/physics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace bench {

// A solid box: ground, wall or crate.
inline void solid(engine::World& w, const char* name, glm::vec3 at, glm::vec3 size) {
    engine::SceneObject& o = w.createObject(name);
    o.transform.position = at;
    o.addComponent<engine::BoxCollider>().size = size;
}

// A cover point facing `yaw` degrees about the up axis.
inline void coverPoint(engine::World& w, glm::vec3 at, float yaw) {
    engine::SceneObject& o = w.createObject("Cover");
    o.transform.position = at;
    o.transform.rotation = engine::fromEulerDegrees({0, yaw, 0});
    o.addComponent<kit::CoverPoint>();
}

}  // namespace bench
