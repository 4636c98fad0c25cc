/*
 * Keeps the list of colliders, raises trigger enter and exit events once per step, and answers ray
 * and separation queries. step() places the active colliders, files them in the broad phase, finds
 * which solids overlap which triggers and compares those pairs with the previous step's before
 * calling handlers. Queries take candidates from the broad phase if it was built this frame,
 * otherwise from the whole list, then drop what they can by rough bounds before the exact test.
 * They share one candidate list, so a result must be used up before the next query starts.
 */
#include "engine/physics/physics.h"

#include "broad_phase.h"
#include "collision_geometry.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

bool isOnOrUnder(const SceneObject& object, const SceneObject* root) {
    // With no root nothing is ignored.
    if (!root) return false;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o == root) return true;
    return false;
}

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

// Push of a circle (centre p, radius r) out of a rectangle on the ground plane
// (centre c, unit axes u and v, half sizes hu and hv); zero when apart.
glm::vec2 circleOutOfRectangle(glm::vec2 p, float r, glm::vec2 c, glm::vec2 u, glm::vec2 v, float hu, float hv) {
    const glm::vec2 d = p - c;
    const float lu = glm::dot(d, u), lv = glm::dot(d, v);
    if (std::abs(lu) < hu && std::abs(lv) < hv) {
        // Centre inside: out through the nearest side.
        const float pu = hu - std::abs(lu), pv = hv - std::abs(lv);
        // The push covers the way to the side plus the radius. With hu = 2, hv = 1, r = 0.5 and
        // the centre at lu = 1.5, lv = 0, pu is 0.5 and pv is 1, so it moves 1.0 along u and ends
        // at 2.5, just touching.
        if (pu < pv) return u * ((lu < 0.0f ? -1.0f : 1.0f) * (pu + r));
        return v * ((lv < 0.0f ? -1.0f : 1.0f) * (pv + r));
    }
    const glm::vec2 q = c + u * std::clamp(lu, -hu, hu) + v * std::clamp(lv, -hv, hv);
    const glm::vec2 out = p - q;
    const float dist = glm::length(out);
    if (dist >= r || dist <= 1e-6f) return glm::vec2(0.0f);
    return out * ((r - dist) / dist);
}

}  // namespace

Physics::Physics(World& world) : world_(world), broad_(std::make_unique<BroadPhase>()) {}

// Every collider has left by now: the world removes all objects before its physics goes.
Physics::~Physics() = default;

void Physics::add(Collider& c) {
    if (c.physicsIndex >= 0) return;
    c.physicsIndex = static_cast<std::int32_t>(colliders_.size());
    colliders_.push_back(&c);
    // Made after this frame's step: every query looks at it until the next.
    if (builds_ > 0) {
        c.broadEntry = broad_->insertLoose(&c);
        c.broadBuild = builds_;
    }
}

void Physics::remove(Collider& c) {
    if (c.physicsIndex < 0) return;
    const auto i = static_cast<std::size_t>(c.physicsIndex);
    // The last collider fills the gap, so nothing shifts. c may itself be the last, which is why
    // its own index becomes -1 only after this.
    colliders_[i] = colliders_.back();
    colliders_[i]->physicsIndex = static_cast<std::int32_t>(i);
    colliders_.pop_back();
    c.physicsIndex = -1;
    // An entry number has meaning only within the build that gave it. Emptying the entry keeps
    // later queries this frame from returning a collider that has left.
    if (c.broadBuild == builds_ && builds_ > 0) broad_->erase(c.broadEntry);
    c.broadBuild = 0;
}

// --- trigger step ----------------------------------------------------------------------

std::uint64_t Physics::frame() const { return world_.time().frame; }

void Physics::placeForFrame(const Collider& c) const {
    c.cached = c.worldShape();
    c.cachedFrame = frame();
    // A character moves a few centimetres in a frame: a metre's margin holds it.
    const glm::vec3 margin(c.shape() == ColliderShape::Capsule ? 1.0f : 0.0f);
    c.roughMin = c.cached.boundsMin - margin;
    c.roughMax = c.cached.boundsMax + margin;
}

const WorldShape& Physics::placed(const Collider& c) const {
    // Boxes and spheres are placed once per frame, so one moved after that keeps its old place
    // until the next frame. Capsules are placed again on each call, because characters move
    // between queries; their rough bounds stay as they were, with the margin to cover the move.
    if (c.cachedFrame != frame()) placeForFrame(c);
    else if (c.shape() == ColliderShape::Capsule) c.cached = c.worldShape();
    return c.cached;
}

bool Physics::roughBounds(const Collider& c, glm::vec3& min, glm::vec3& max) const {
    // Bounds from an earlier frame say nothing about now; on false the callers skip the early
    // rejection and place the collider afresh.
    if (c.cachedFrame != frame()) return false;
    min = c.roughMin;
    max = c.roughMax;
    return true;
}

// Before this frame's step the grid still holds last frame's places, so queries scan every
// collider instead.
bool Physics::broadPhaseReady() const { return useBroadPhase_ && builtFrame_ == frame(); }

const std::vector<Collider*>& Physics::near(glm::vec2 min, glm::vec2 max) const {
    if (!broadPhaseReady()) return colliders_;
    broad_->gather(min, max, true, candidates_);
    return candidates_;
}

const std::vector<Collider*>& Physics::nearRay(glm::vec3 origin, glm::vec3 dir, float length) const {
    if (!broadPhaseReady()) return colliders_;
    broad_->gatherRay(origin, dir, length, candidates_);
    return candidates_;
}

void Physics::step() {
    triggers_.clear();
    solids_.clear();
    // A query finds each collider once at most: room for all of them, so
    // that a ray meeting more than any before it allocates nothing.
    if (candidates_.capacity() < colliders_.size()) candidates_.reserve(colliders_.size() * 2);
    const std::uint64_t now = frame();
    broad_->clear();
    ++builds_;
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        c.broadBuild = builds_;
        if (!c.isActiveAndEnabled()) {
            // It may come back during the frame.
            c.broadEntry = broad_->insertLoose(&c);
            continue;
        }
        // Has to come before the insert, which files the rough bounds set here. The trigger
        // pairing below also reads `cached` directly.
        placeForFrame(c);
        c.broadEntry = broad_->insert(&c, flat(c.roughMin), flat(c.roughMax));
        (c.isTrigger ? triggers_ : solids_).push_back(static_cast<std::uint32_t>(i));
    }
    broad_->build();
    // From here on queries use the new grid, including those made by the trigger handlers below.
    builtFrame_ = now;

    next_.clear();
    for (std::uint32_t t : triggers_) {
        Collider& trigger = *colliders_[t];
        auto pairWith = [&](Collider& solid) {
            // An object's own solid collider does not set off its own trigger.
            if (&solid.object() == &trigger.object()) return;
            if (!geometry::boundsOverlap(trigger.cached, solid.cached) || !overlaps(trigger.cached, solid.cached))
                return;
            next_.push_back({&trigger, &solid});
        };
        if (!useBroadPhase_) {
            for (std::uint32_t s : solids_) pairWith(*colliders_[s]);
            continue;
        }
        // Everything filed was placed above; the loose ones take no part.
        broad_->gather(flat(trigger.cached.boundsMin), flat(trigger.cached.boundsMax), false, candidates_);
        for (Collider* solid : candidates_)
            if (!solid->isTrigger) pairWith(*solid);
    }

    // Exits first, so a collider that moves from one volume into the next
    // leaves the first before it enters the second.
    events_.clear();
    for (const Pair& p : overlapping_) {
        // A pair in both lists is still overlapping and raises nothing. One whose collider is gone
        // or inactive leaves the list without an exit event.
        if (std::find(next_.begin(), next_.end(), p) != next_.end()) continue;
        Collider* t = p.trigger.get();
        Collider* o = p.other.get();
        if (t && o && t->isActiveAndEnabled() && o->isActiveAndEnabled()) events_.push_back({p, false});
    }
    for (const Pair& p : next_)
        if (std::find(overlapping_.begin(), overlapping_.end(), p) == overlapping_.end()) events_.push_back({p, true});
    // Done before the handlers run, so the stored pairs already match this step. Handlers must not
    // call step() themselves: it would clear `events_` while the loop below walks it.
    overlapping_.swap(next_);

    // Handlers may show, hide, spawn and remove: each delivery checks again.
    for (const Event& e : events_) {
        Collider* t = e.pair.trigger.get();
        Collider* o = e.pair.other.get();
        if (!t || !o) continue;
        SceneObject& triggerObject = t->object();
        SceneObject& otherObject = o->object();
        deliver(*t, otherObject, e.enter);
        // Fetched again because the first delivery may have removed the other collider.
        if ((o = e.pair.other.get())) deliver(*o, triggerObject, e.enter);
    }
    events_.clear();
}

void Physics::deliver(Collider& self, SceneObject& other, bool enter) {
    SceneObject& object = self.object();
    // Index loop: a handler may add components.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component& c = *object.components()[i];
        // Checked for each component, since a handler before it may have disabled this one or
        // marked the object for removal.
        if (!c.created() || !c.isActiveAndEnabled() || object.removalPending()) continue;
        if (enter) world_.guarded(c, "onTriggerEnter", [&] { c.onTriggerEnter(other); });
        else world_.guarded(c, "onTriggerExit", [&] { c.onTriggerExit(other); });
    }
}

// --- queries ------------------------------------------------------------------------------

bool Physics::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit* hit,
                      const SceneObject* ignore) const {
    const float len = glm::length(direction);
    // Written as negated comparisons so that a NaN length or distance is refused too.
    if (!(len > 1e-8f) || !(maxDistance >= 0.0f)) return false;
    const glm::vec3 dir = direction / len;
    float best = maxDistance;
    const Collider* bestCollider = nullptr;
    glm::vec3 bestNormal{0.0f};
    int bestPart = -1;
    // A zero component gives an infinity here, which rayMeetsBounds treats as a ray parallel to
    // that axis.
    const glm::vec3 inverse(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    for (const Collider* c : nearRay(origin, dir, maxDistance)) {
        if (c->isTrigger || !c->isActiveAndEnabled() || isOnOrUnder(c->object(), ignore)) continue;
        glm::vec3 lo, hi;
        // `best` shrinks with each nearer hit, so colliders wholly beyond the nearest one so far
        // are skipped here.
        if (roughBounds(*c, lo, hi) && !geometry::rayMeetsBounds(origin, inverse, best, lo, hi)) continue;
        const WorldShape& s = placed(*c);
        float t = 0.0f;
        glm::vec3 n{0.0f};
        int part = -1;
        bool met = false;
        if (const RayBody* body = c->rayBody.get()) {
            RaycastHit h;
            met = body->rayHit(origin, dir, best, h);
            t = h.distance;
            n = h.normal;
            part = h.part;
        } else {
            met = geometry::rayHits(s, origin, dir, best, t, n);
        }
        // The first hit counts even at exactly maxDistance. After it only a strictly nearer one
        // wins, so in a tie the collider earlier in the list stays.
        if (met && (!bestCollider || t < best)) {
            best = t;
            bestCollider = c;
            bestNormal = n;
            bestPart = part;
        }
    }
    if (!bestCollider) return false;
    if (hit) {
        hit->collider = const_cast<Collider*>(bestCollider);
        hit->object = &bestCollider->object();
        hit->distance = best;
        hit->point = origin + dir * best;
        hit->normal = bestNormal;
        hit->part = bestPart;
    }
    return true;
}

glm::vec3 Physics::separation(glm::vec3 position, float radius, float bottom, float top,
                              const SceneObject* ignore) const {
    // On the ground plane y holds the world's z, hence p.y against lo.z and hi.z below.
    const glm::vec2 p = flat(position);
    glm::vec2 push{0.0f};
    // Each push is measured from the starting position, not from where earlier pushes would lead,
    // and all are added up. Equal pushes from two facing walls therefore cancel out.
    for (const Collider* c : near(p - glm::vec2(std::abs(radius)), p + glm::vec2(std::abs(radius)))) {
        if (c->isTrigger || !c->isActiveAndEnabled() || isOnOrUnder(c->object(), ignore)) continue;
        glm::vec3 lo, hi;
        if (roughBounds(*c, lo, hi) && (hi.y < bottom || lo.y > top || p.x + radius < lo.x || p.x - radius > hi.x ||
                                        p.y + radius < lo.z || p.y - radius > hi.z))
            continue;
        const WorldShape& s = placed(*c);
        if (s.boundsMax.y < bottom || s.boundsMin.y > top) continue;
        if (p.x + radius < s.boundsMin.x || p.x - radius > s.boundsMax.x || p.y + radius < s.boundsMin.z ||
            p.y - radius > s.boundsMax.z)
            continue;
        if (s.kind == ColliderShape::Box) {
            // Within about 2.6 degrees of upright, or upside down, the box is a turned rectangle
            // seen from above and is tested along its own axes. Tilted further, its world bounds
            // stand in for it, which can push from a little outside the real box.
            if (std::abs(s.axes[1].y) > 0.999f) {
                push += circleOutOfRectangle(p, radius, flat(s.center), glm::normalize(flat(s.axes[0])),
                                             glm::normalize(flat(s.axes[2])), s.halfExtents.x, s.halfExtents.z);
            } else {
                const glm::vec3 mid = (s.boundsMin + s.boundsMax) * 0.5f, half = (s.boundsMax - s.boundsMin) * 0.5f;
                push += circleOutOfRectangle(p, radius, flat(mid), {1.0f, 0.0f}, {0.0f, 1.0f}, half.x, half.z);
            }
            continue;
        }
        // Spheres and capsules: the core point at the cylinder's middle height.
        const glm::vec3 probe(
            position.x, std::clamp((bottom + top) * 0.5f, s.a.y < s.b.y ? s.a.y : s.b.y, s.a.y < s.b.y ? s.b.y : s.a.y),
            position.z);
        const glm::vec3 core = s.a + (s.b - s.a) * geometry::closestOnSegment(probe, s.a, s.b);
        const glm::vec2 out = p - flat(core);
        const float reach = radius + s.radius;
        const float dist = glm::length(out);
        if (dist >= reach) continue;
        // Standing exactly on the same spot: step aside along x.
        push += dist > 1e-6f ? out * ((reach - dist) / dist) : glm::vec2(reach, 0.0f);
    }
    return {push.x, 0.0f, push.y};
}

}  // namespace engine
