#pragma once
// The physics room: colliders, trigger volumes, ray casts and their geometry.
// It uses data (field tables), core and services, and takes part in the
// world's frame as a WorldPart.
//
// Collision shapes, trigger volumes and ray casts: enough for characters that
// walk through levels built of boxes and for hit-scan shots. Nothing here
// simulates bodies: characters move themselves (the kit's motor) and ask for
// the push that takes them out of what they walked into.
//
// Colliders are components: BoxCollider (level geometry, crates, volumes),
// SphereCollider and CapsuleCollider (characters; upright along the object's
// up axis, feet at `center` - height / 2). A collider with `isTrigger` set is
// a trigger volume: it blocks nothing and rays pass through it.
//
// Boxes and spheres stand for level geometry: the queries below see them
// where they were at this frame's physics step (or, if made since, where
// they were at the first query); one moved during a frame is seen in its new
// place from the next frame on. Capsules (characters, which move during the
// frame) are seen where they are at each query, within a metre of where they
// were at the step (a character put further away within a frame is seen
// there from the next frame on).
//
// A broad phase (a grid on the ground plane, rebuilt at each step) hands the
// queries the colliders near them; its results are those of a scan of every
// collider, bit for bit, so a frame's cost grows with the number of colliders,
// not with its square.
//
// A collider may stand in for a finer body (a RayBody): a character's capsule
// is where it walks, its drawn body is where rays meet it. Rays that reach the
// collider's rough bounds ask the body instead of the shape; the body must lie
// within a metre of the capsule (the margin its rough bounds keep).
//
// Trigger events: once per frame, right after the posted events (World::step),
// the physics step compares what overlaps each trigger volume with the last
// step. A solid collider that came in calls onTriggerEnter on every active,
// enabled component of the trigger's object (with the collider's object) and
// of the collider's object (with the trigger's object); one that went out
// calls onTriggerExit the same way. Each happens once per crossing. Only
// active, enabled colliders take part: a collider that is hidden, disabled or
// removed while inside a volume leaves it without an exit event, and enters
// again (with an event) when it comes back inside. Colliders on the same
// object never pair; two trigger volumes never pair.
#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class World;
class SceneObject;
template <class T>
class TypeBuilder;
class Registry;
class BroadPhase;

enum class ColliderShape { Box, Sphere, Capsule };

struct RaycastHit;

// What rays meet in place of a collider's own shape (Collider::rayBody).
class RayBody : public Component {
public:
    // The nearest point of the body along the ray from `origin` (unit `dir`)
    // within `maxDistance`: fills distance, point, normal and part; false when missed.
    virtual bool rayHit(glm::vec3 origin, glm::vec3 dir, float maxDistance, RaycastHit& hit) const = 0;
};

// A collider's shape placed in the world (scale and rotation applied).
struct WorldShape {
    ColliderShape kind = ColliderShape::Box;
    glm::vec3 center{0.0f};       // box and sphere centre, capsule midpoint
    glm::mat3 axes{1.0f};         // box: its axes in world space (unit columns)
    glm::vec3 halfExtents{0.5f};  // box
    glm::vec3 a{0.0f}, b{0.0f};   // sphere and capsule: ends of the core segment (a sphere's are its centre)
    float radius = 0.0f;          // sphere and capsule
    glm::vec3 boundsMin{0.0f};    // axis-aligned bounds
    glm::vec3 boundsMax{0.0f};
};

// The base of the three collider types; `struct` to match component.h's declaration.
struct Collider : public Component {
public:
    glm::vec3 center{0.0f};  // in the object's local space
    bool isTrigger = false;
    // Empty: rays meet the shape. Set by code (never copied with the
    // collider): rays meet this body instead, if it is alive.
    Ref<RayBody> rayBody;

    Collider() = default;
    Collider(const Collider& other) : Component(other), center(other.center), isTrigger(other.isTrigger) {}

    virtual ColliderShape shape() const = 0;
    // Where the collider is now, from its object's world transform.
    WorldShape worldShape() const;

    // The object's world placement, without shear: origin, unit axes and the scale along each.
    struct Placement {
        glm::vec3 origin{0.0f};
        glm::mat3 axes{1.0f};
        glm::vec3 scale{1.0f};
        glm::vec3 point(glm::vec3 local) const { return origin + axes * (scale * local); }
    };
    // True when the collider is created, enabled and on an active object.
    bool takesPart() const { return physicsIndex >= 0 && isActiveAndEnabled(); }

    void onCreate() override;
    void onDestroy() override;

    template <class T>
    static void describeCollider(TypeBuilder<T>& t) {
        t.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
    }

protected:
    // Fills the shape fields of `s` (its centre is set) from the object's placement.
    virtual void place(WorldShape& s, const Placement& at) const = 0;

private:
    friend class Physics;
    friend class BroadPhase;
    std::int32_t physicsIndex = -1;  // slot in the world's collider list; -1 before creation
    // The shape as of frame `cachedFrame` (physics step or first query), and
    // bounds that hold it for the rest of that frame.
    mutable WorldShape cached;
    mutable glm::vec3 roughMin{0.0f}, roughMax{0.0f};
    mutable std::uint64_t cachedFrame = ~std::uint64_t(0);
    // Its entry in the broad phase's build number `broadBuild` (0: none).
    std::uint32_t broadEntry = 0;
    std::uint64_t broadBuild = 0;
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};
    ColliderShape shape() const override { return ColliderShape::Box; }
    static void describe(TypeBuilder<BoxCollider>& t);

protected:
    void place(WorldShape& s, const Placement& at) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    static void describe(TypeBuilder<SphereCollider>& t);

protected:
    void place(WorldShape& s, const Placement& at) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.4f;
    float height = 1.8f;  // end to end, at least 2 * radius
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    static void describe(TypeBuilder<CapsuleCollider>& t);

protected:
    void place(WorldShape& s, const Placement& at) const override;
};

struct RaycastHit {
    SceneObject* object = nullptr;  // the object carrying the collider hit
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    int part = -1;  // the part of a RayBody hit (its model's part index); -1 for a plain shape
};

// The world's physics: its colliders, the trigger step and queries.
// The world's physics part (World::part<Physics>()): made by the first collider.
class Physics final : public WorldPart {
public:
    explicit Physics(World& world);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Trigger entries and exits since the last step (called by the frame loop).
    void step();
    void onTriggerPhase() override { step(); }

    // The nearest solid collider along the ray from `origin` in `direction`
    // (need not be unit length) within `maxDistance`, skipping colliders on
    // `ignore` and its descendants. A ray that starts inside a collider hits
    // it at distance 0. False, with `hit` untouched, when nothing is hit.
    bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit* hit,
                 const SceneObject* ignore = nullptr) const;

    // The horizontal push that takes an upright cylinder (a circle of
    // `radius` around `position` on the ground plane, from height `bottom` to
    // `top`) out of the solid colliders it overlaps, skipping `ignore` and its
    // descendants. Characters call it after moving. Boxes count by their
    // footprint: exact for boxes turned only about the up axis, their bounds
    // otherwise.
    glm::vec3 separation(glm::vec3 position, float radius, float bottom, float top,
                         const SceneObject* ignore = nullptr) const;

    // True when the two shapes touch or overlap.
    static bool overlaps(const WorldShape& a, const WorldShape& b);

    // Colliders created and not yet removed (active or not); the list's
    // order changes when one is removed.
    std::size_t colliderCount() const { return colliders_.size(); }
    const std::vector<Collider*>& colliders() const { return colliders_; }

    // On by default; off, every query scans every collider (the reference the
    // broad phase is tested and measured against). Takes effect at the next step.
    void setBroadPhase(bool on) { useBroadPhase_ = on; }

private:
    friend struct Collider;
    void add(Collider& collider);
    void remove(Collider& collider);
    void deliver(Collider& self, SceneObject& other, bool enter);
    std::uint64_t frame() const;
    // The collider's shape for a query now (see the note on level geometry above).
    const WorldShape& placed(const Collider& c) const;
    // Places the collider for this frame: its shape and rough bounds.
    void placeForFrame(const Collider& c) const;
    // Bounds that surely hold the collider now, or false when not known this frame.
    bool roughBounds(const Collider& c, glm::vec3& min, glm::vec3& max) const;
    // The colliders a query must look at: near ones from the broad phase when
    // it was built this frame, else all.
    const std::vector<Collider*>& near(glm::vec2 min, glm::vec2 max) const;
    const std::vector<Collider*>& nearRay(glm::vec3 origin, glm::vec3 dir, float length) const;
    bool broadPhaseReady() const;

    struct Pair {
        Ref<Collider> trigger;
        Ref<Collider> other;
        bool operator==(const Pair& p) const { return trigger == p.trigger && other == p.other; }
    };
    struct Event {
        Pair pair;
        bool enter;
    };

    World& world_;
    std::vector<Collider*> colliders_;
    // Scratch of the step, kept between frames so a frame allocates nothing.
    std::vector<std::uint32_t> triggers_, solids_;
    std::vector<Pair> overlapping_, next_;
    std::vector<Event> events_;
    std::unique_ptr<BroadPhase> broad_;
    bool useBroadPhase_ = true;
    std::uint64_t builds_ = 0;                      // broad phase builds so far
    std::uint64_t builtFrame_ = ~std::uint64_t(0);  // frame of the last build
    mutable std::vector<Collider*> candidates_;     // scratch of a query
};

// Registers BoxCollider, SphereCollider and CapsuleCollider.
void registerPhysicsTypes(Registry& registry);

}  // namespace engine
