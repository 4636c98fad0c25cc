/*
 * Turns a collider's own settings and its object's transform into a WorldShape, the placed form
 * that the physics tests work on. worldShape() finds origin, axes and scale, then passes them to
 * the shape's place(), which fills in extents or core segment and the world bounds. Colliders
 * enter and leave the physics' list as they are created and destroyed.
 */
#include "engine/physics/physics.h"

#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Reads a, b and radius, so the round shapes call it last.
void roundBounds(WorldShape& s) {
    s.boundsMin = glm::min(s.a, s.b) - glm::vec3(s.radius);
    s.boundsMax = glm::max(s.a, s.b) + glm::vec3(s.radius);
}

}  // namespace

// --- Collider -----------------------------------------------------------------------

WorldShape Collider::worldShape() const {
    const SceneObject& o = object();
    Placement at;
    if (!o.parent()) {
        // Top-level objects (characters, spawned copies): straight from the transform.
        at.origin = o.transform.position;
        at.axes = glm::mat3_cast(o.transform.rotation);
        at.scale = glm::abs(o.transform.scale);
    } else {
        const glm::mat4 m = o.worldMatrix();
        at.origin = glm::vec3(m[3]);
        // Each column's length is the scale and its direction the axis: (0, 0, 3) gives scale 3
        // along (0, 0, 1). A column of almost no length takes the plain unit axis, which avoids a
        // division by zero.
        for (int i = 0; i < 3; ++i) {
            const glm::vec3 c(m[i]);
            const float len = glm::length(c);
            at.scale[i] = len;
            at.axes[i] = len > 1e-8f ? c / len : glm::vec3(i == 0, i == 1, i == 2);
        }
    }
    WorldShape s;
    s.kind = shape();
    s.center = at.point(center);
    place(s, at);
    return s;
}

void Collider::onCreate() { world().part<Physics>().add(*this); }

void Collider::onDestroy() { world().part<Physics>().remove(*this); }

// --- the three shapes ----------------------------------------------------------------------

void BoxCollider::place(WorldShape& s, const Placement& at) const {
    s.axes = at.axes;
    for (int i = 0; i < 3; ++i) s.halfExtents[i] = std::abs(size[i]) * 0.5f * at.scale[i];
    // Sums how far the box's axes reach along x, y and z: half extents of 1 turned 45 degrees
    // about y reach 1.41 on x and z.
    glm::vec3 reach{0.0f};
    for (int i = 0; i < 3; ++i) reach += glm::abs(s.axes[i]) * s.halfExtents[i];
    s.boundsMin = s.center - reach;
    s.boundsMax = s.center + reach;
    s.a = s.b = s.center;
}

void SphereCollider::place(WorldShape& s, const Placement& at) const {
    s.radius = std::abs(radius) * std::max({at.scale.x, at.scale.y, at.scale.z});
    s.a = s.b = s.center;
    roundBounds(s);
}

void CapsuleCollider::place(WorldShape& s, const Placement& at) const {
    const glm::vec3 up = at.axes[1];
    s.radius = std::abs(radius) * std::max(at.scale.x, at.scale.z);
    // The height includes the round ends: 1.8 with radius 0.3 leaves a core of 0.6 each way. A
    // radius above half the height gives a core of zero length, so a sphere.
    const float half = std::max(0.0f, std::abs(height) * 0.5f * at.scale.y - s.radius);
    s.a = s.center - up * half;
    s.b = s.center + up * half;
    roundBounds(s);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    describeCollider(t);
    t.field("size", &BoxCollider::size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    describeCollider(t);
    t.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    describeCollider(t);
    t.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

void registerPhysicsTypes(Registry& registry) {
    registry.component<BoxCollider>("BoxCollider");
    registry.component<SphereCollider>("SphereCollider");
    registry.component<CapsuleCollider>("CapsuleCollider");
}

}  // namespace engine
