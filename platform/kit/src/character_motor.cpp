/*
 * Moves, turns and poses one character. Callers steer it directly with move, or give moveTo a goal
 * whose route onUpdate then follows corner by corner; both end in walk, which limits the step,
 * resolves collisions and records the speed really made. pose then writes the body's rotation from
 * yaw, fall and flinch, and hands the stance to the rig. setAlive switches between the walking and
 * the fallen state, and the dead neither walk nor flinch.
 */
#include "kit/character_motor.h"

#include "kit/actor.h"
#include "kit/health.h"

#include "engine/render/model.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

// Copies the tuning values only. Look, route, life state and the cached component pointers start
// afresh, so that a copy finds its own capsule and rig instead of sharing those of the source. A
// new tuning field has to be added to this list by hand, or copies silently lose it.
CharacterMotor::CharacterMotor(const CharacterMotor& other)
    : Component(other), moveSpeed(other.moveSpeed), crouchSpeed(other.crouchSpeed), eyeHeight(other.eyeHeight),
      crouchEyeHeight(other.crouchEyeHeight), crouchHeight(other.crouchHeight), stepHeight(other.stepHeight),
      arriveDistance(other.arriveDistance), fallSeconds(other.fallSeconds), flinchDegrees(other.flinchDegrees),
      flinchSeconds(other.flinchSeconds) {}

void CharacterMotor::describe(engine::TypeBuilder<CharacterMotor>& t) {
    t.field("moveSpeed", &CharacterMotor::moveSpeed)
        .field("crouchSpeed", &CharacterMotor::crouchSpeed)
        .field("eyeHeight", &CharacterMotor::eyeHeight)
        .field("crouchEyeHeight", &CharacterMotor::crouchEyeHeight)
        .field("crouchHeight", &CharacterMotor::crouchHeight)
        .field("stepHeight", &CharacterMotor::stepHeight)
        .field("arriveDistance", &CharacterMotor::arriveDistance)
        .field("fallSeconds", &CharacterMotor::fallSeconds)
        .field("flinchDegrees", &CharacterMotor::flinchDegrees)
        .field("flinchSeconds", &CharacterMotor::flinchSeconds);
}

// Looked up on first need and then kept; while none is found, each call searches again.
Actor* CharacterMotor::actor() const {
    if (!actor_) actor_ = object().getComponent<Actor>();
    return actor_.get();
}

Health* CharacterMotor::health() const {
    if (!health_) health_ = object().getComponent<Health>();
    return health_.get();
}

engine::CapsuleCollider* CharacterMotor::capsule() const {
    if (!capsule_) {
        capsule_ = object().getComponent<engine::CapsuleCollider>();
        // setCrouching derives both heights from these two values, so they are taken together with
        // the pointer, before anything here can have resized the capsule.
        if (capsule_) {  // its standing size, before any crouch
            standHeight_ = capsule_->height;
            standCenter_ = capsule_->center;
        }
    }
    return capsule_.get();
}

engine::RigRenderer* CharacterMotor::rig() const {
    // The search runs once, even when it finds nothing: the object itself first, then its direct
    // children. pose asks for the rig on every update, and a character without one would otherwise
    // walk its children each time.
    if (!rig_ && !rigSought_) {
        rigSought_ = true;
        rig_ = object().getComponent<engine::RigRenderer>();
        for (const engine::SceneObject* child : object().children())
            if (!rig_) rig_ = child->getComponent<engine::RigRenderer>();
    }
    return rig_.get();
}

void CharacterMotor::onCreate() {
    engine::SceneObject& o = object();
    // The mesh is baked ahead of this character's first route.
    Navigation::watch(world());
    // Shots and sight meet the drawn body, not the capsule it walks in.
    if (engine::CapsuleCollider* c = capsule())
        if (engine::RigRenderer* r = rig(); r && r->model) c->rayBody = r;
    // Start facing the way the object was placed.
    const glm::vec3 f = o.worldRotation() * engine::kForward;
    // Yaw 0 looks along +z and +x is 90 degrees. A forward that points straight up or down has no
    // heading, so it falls back to 0.
    yaw_ = (std::abs(f.x) + std::abs(f.z) > 1e-6f) ? glm::degrees(std::atan2(f.x, f.z)) : 0.0f;
}

void CharacterMotor::setAlive(bool alive) {
    // Asking for the state it is already in does nothing, so each handler runs once per change.
    if (alive == alive_) return;
    alive_ = alive;
    if (engine::CapsuleCollider* c = capsule()) c->setEnabled(alive);
    Actor* a = actor();
    if (!alive) {
        stop();
        aiming_ = false;
        flinch_ = 0.0f;
        // 0 starts the fall that onUpdate carries on to 1; without a fall time the body lies down
        // at once.
        fallen_ = fallSeconds > 0.0f ? 0.0f : 1.0f;
        // Posed before the handler runs, so that onDeath meets a character already stopped,
        // disabled for collisions and shown as dead.
        pose();
        // A fault in the handler is the actor's, not the caller's (a shot, a routine).
        if (a) world().guarded(*a, "onDeath", [a] { a->onDeath(); });
        return;
    }
    fallen_ = 1.0f;
    pose();
    if (a) {
        a->alive = true;
        world().guarded(*a, "onRevive", [a] { a->onRevive(); });
    }
}

void CharacterMotor::move(glm::vec3 direction) {
    // Steering by hand drops any route under way, even for a dead character or in a frame without
    // time.
    hasDestination_ = arrived_ = false;
    const float dt = static_cast<float>(world().time().delta);
    if (!alive_ || dt <= 0.0f) return;
    // Height is left out, and a direction shorter than 1 walks proportionally slower. There is no
    // goal to overshoot, hence no limit on the step.
    walk({direction.x, 0.0f, direction.z}, dt, std::numeric_limits<float>::max());
    pose();
}

// Replaces any earlier goal. None is returned only when a mesh exists and offers no way, and then
// the character has no destination; without a mesh the goal becomes a single straight leg and the
// answer is Full.
Navigation::Route CharacterMotor::moveTo(glm::vec3 point) {
    destination_ = point;
    arrived_ = false;
    routeNext_ = 0;
    Navigation& nav = world().part<Navigation>();
    const Navigation::Route r =
        nav.findRoute(object().worldPosition(), point, route_.data(), route_.size(), routeLength_);
    if (r == Navigation::Route::None) {
        if (nav.ready()) {  // a mesh without a way from here
            hasDestination_ = false;
            routeLength_ = 0;
            return r;
        }
        route_[0] = point;  // no level geometry: nothing to walk around
        routeLength_ = 1;
    }
    // A route that fills the buffer and still ends short of the goal was cut; onUpdate asks for
    // the rest on reaching its last corner. A Partial route is not renewed this way, since it
    // already ends as near as the mesh allows.
    routeCut_ = r == Navigation::Route::Full && routeLength_ == route_.size() &&
                glm::length(glm::vec2(route_.back().x - point.x, route_.back().z - point.z)) > arriveDistance;
    reachable_ = r != Navigation::Route::Partial;
    hasDestination_ = true;
    return r == Navigation::Route::None ? Navigation::Route::Full : r;
}

void CharacterMotor::stop() {
    hasDestination_ = false;
    arrived_ = false;
}

void CharacterMotor::setCrouching(bool crouching) {
    if (crouching == crouching_) return;
    crouching_ = crouching;
    engine::CapsuleCollider* c = capsule();
    if (!c) return;
    // The crouch height is capped at the standing one, so crouching cannot make the capsule
    // taller.
    const float height = crouching ? std::min(crouchHeight, standHeight_) : standHeight_;
    c->height = height;
    // The centre drops by half the height lost, which keeps the capsule's bottom in place: from
    // 1.8 to 1.2 it goes down by 0.3.
    c->center = standCenter_ - engine::kUp * ((standHeight_ - height) * 0.5f);
}

void CharacterMotor::setLook(float yawDegrees, float pitchDegrees) {
    // Wraps into -180 to 180, so 270 becomes -90. Pitch stops short of straight up and down.
    yaw_ = std::remainder(yawDegrees, 360.0f);
    pitch_ = std::clamp(pitchDegrees, -89.0f, 89.0f);
}

glm::vec3 CharacterMotor::lookDirection() const {
    return engine::fromEulerDegrees({pitch_, yaw_, 0.0f}) * engine::kForward;
}

glm::vec3 CharacterMotor::eyePosition() const {
    return object().worldPosition() + engine::kUp * (crouching_ ? crouchEyeHeight : eyeHeight);
}

glm::vec3 CharacterMotor::standingEyePosition() const { return object().worldPosition() + engine::kUp * eyeHeight; }

float CharacterMotor::speed() const {
    // Walked this frame or the one before (whoever asks may come before the walker in the frame).
    return walkedFrame_ >= world().time().frame ? speed_ : 0.0f;
}

glm::vec3 CharacterMotor::aimPoint() const {
    if (const engine::CapsuleCollider* c = capsule())
        return glm::vec3(object().worldMatrix() * glm::vec4(c->center + engine::kUp * (c->height * 0.25f), 1.0f));
    return object().worldPosition() + engine::kUp * (eyeHeight * 0.85f);
}

void CharacterMotor::flinch() {
    if (alive_) flinch_ = flinchSeconds;
}

float CharacterMotor::lean() const {
    if (!alive_) {
        // Falling faster as it goes, like a body that gives way.
        const float t = std::clamp(fallen_, 0.0f, 1.0f);
        // Halfway through the fall the body has tipped 22.5 of its 90 degrees.
        return 90.0f * t * t;
    }
    return flinchSeconds > 0.0f ? flinchDegrees * std::clamp(flinch_ / flinchSeconds, 0.0f, 1.0f) : 0.0f;
}

// Only yaw turns the body; pitch stays with the look direction, and the eye position does not
// depend on it.
void CharacterMotor::pose() {
    // Leaning back about the feet: the dead end on their backs.
    object().setWorldRotation(engine::fromEulerDegrees({-lean(), yaw_, 0.0f}));
    if (engine::RigRenderer* r = rig()) r->setStance(crouching_, aiming_, alive_);
}

void CharacterMotor::onUpdate() {
    const float dt = static_cast<float>(world().time().delta);
    if (dt <= 0.0f) return;
    if (!alive_) {
        if (fallen_ < 1.0f) {
            fallen_ = std::min(1.0f, fallen_ + (fallSeconds > 0.0f ? dt / fallSeconds : 1.0f));
            pose();
        }
        return;
    }
    flinch_ = std::max(0.0f, flinch_ - dt);
    if (hasDestination_) {
        // Distances are measured on the ground plane, so a corner's height never keeps it from
        // being reached.
        glm::vec3 to = route_[routeNext_] - object().worldPosition();
        to.y = 0.0f;
        float d = glm::length(to);
        // Corners on the way are passed, not stopped at.
        while (d <= arriveDistance && routeNext_ + 1 < routeLength_) {
            to = route_[++routeNext_] - object().worldPosition();
            to.y = 0.0f;
            d = glm::length(to);
        }
        if (d <= arriveDistance && routeCut_) {
            // Asks for the next stretch from here; walking goes on with the following update.
            moveTo(destination_);
            d = 0.0f;
        } else {
            // The end of a route that falls short is where the walk stops, not an arrival.
            arrived_ = d <= arriveDistance && reachable_;
            // The remaining distance caps the step, so a long frame cannot overshoot the corner.
            // The destination is kept after arrival: a character displaced from it walks back.
            if (d > arriveDistance) walk(to / d, dt, d);
        }
    }
    pose();
}

void CharacterMotor::walk(glm::vec3 direction, float dt, float limit) {
    const float len = glm::length(direction);
    if (len > 1.0f) direction /= len;
    const float speed = crouching_ ? crouchSpeed : moveSpeed;
    glm::vec3 step = direction * (speed * dt);
    const float stepLength = glm::length(step);
    // At speed 5 and dt 0.1 the step is 0.5; a limit of 0.2 shortens it to 0.2.
    if (stepLength > limit) step *= limit / stepLength;
    engine::SceneObject& o = object();
    glm::vec3 position = o.worldPosition() + step;
    // Works on the local position while the object still stands at its old place, which
    // resolveCollisions needs for its offset and the speed below for its start.
    resolveCollisions(position);
    const glm::vec3 from = o.worldPosition();
    // Measured after the collisions, so walking against a wall reads as slow or standing still.
    speed_ = glm::length(glm::vec2(position.x - from.x, position.z - from.z)) / dt;
    // One frame ahead: a walk in frame 10 stores 11, so speed answers in frames 10 and 11 and
    // gives 0 from 12 on.
    walkedFrame_ = world().time().frame + 1;
    o.setWorldPosition(position);
}

void CharacterMotor::resolveCollisions(glm::vec3& position) const {
    const engine::CapsuleCollider* c = capsule();
    if (!c || !c->isActiveAndEnabled()) return;
    const engine::Physics& physics = world().part<engine::Physics>();
    const float feet = position.y;
    const glm::vec3 offset = position - object().worldPosition();
    const engine::WorldShape s = c->worldShape();
    // The tested span starts at step height above the feet, leaving out what is low enough to step
    // over. The offset carries the bounds from the object's present place to the proposed one.
    const float bottom = std::max(s.boundsMin.y + offset.y, feet + stepHeight);
    const float top = s.boundsMax.y + offset.y;
    // Being pushed out of one wall can lead into another, as in a corner, so up to three passes
    // are made; a push shorter than 0.00001 ends them early.
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 push = physics.separation(position, s.radius, bottom, top, &object());
        if (glm::dot(push, push) < 1e-10f) break;
        position += push;
    }
}

}  // namespace kit
