/*
 * Resolves a shot in a single call: fireShot bends the aim within the spread cone, casts a ray,
 * applies damage and starts the effects. The ray starts at the origin the caller gives, while the
 * flash and sound start at the point muzzleOf finds on the shooter. The returned Shot tells the
 * caller where the ray ended, what it hit and whose Health it damaged.
 */
#include "kit/weapon.h"

#include "kit/actor.h"
#include "kit/aim.h"
#include "kit/character_motor.h"
#include "kit/combat_sounds.h"
#include "kit/health.h"

#include "engine/render/model.h"

#include "engine/core/scene_object.h"
#include "engine/render/shot_effects.h"
#include "engine/core/transform.h"

#include <cmath>

namespace kit {

// Expects a direction of length 1. With no spread it returns early and draws no random numbers.
glm::vec3 spreadDirection(std::mt19937& random, glm::vec3 direction, float degrees) {
    if (!(degrees > 0.0f)) return direction;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Even over the cone's opening: the angle from the aim grows with the square root.
    const float angle = glm::radians(degrees) * std::sqrt(unit(random));
    const float around = glm::two_pi<float>() * unit(random);
    // The helper must not be parallel to the direction, or the cross product is zero and cannot be
    // normalized; a steep aim therefore uses the X axis.
    const glm::vec3 helper = std::abs(direction.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(direction, helper));
    const glm::vec3 up = glm::cross(side, direction);
    const glm::vec3 offAxis = side * std::cos(around) + up * std::sin(around);
    return glm::normalize(direction * std::cos(angle) + offAxis * std::sin(angle));
}

Health* healthOf(engine::SceneObject& object) {
    // Climbs from the object hit to its parents, so a hit on a body part reaches the nearest
    // Health above it.
    for (engine::SceneObject* o = &object; o; o = o->parent())
        if (Health* h = o->getComponent<Health>()) return h;
    return nullptr;
}

// Tries the rig's weapon tip, then a "Muzzle" object, then a point ahead of "Rifle", and last a
// point half a unit along the aim.
glm::vec3 muzzleOf(const engine::SceneObject& shooter, glm::vec3 origin, glm::vec3 aim) {
    if (const auto* motor = shooter.getComponent<CharacterMotor>())
        if (const engine::RigRenderer* rig = motor->rig()) {
            glm::vec3 tip;
            if (rig->weaponTip(tip)) return tip;
        }
    if (const engine::SceneObject* m = shooter.find("Muzzle")) return m->worldPosition();
    if (const engine::SceneObject* rifle = shooter.find("Rifle"))
        return rifle->worldPosition() + rifle->worldRotation() * engine::kForward * 0.45f;
    return origin + aim * 0.5f;
}

namespace {

// What the shot leaves to see and hear.
void showShot(engine::World& world, const engine::SceneObject& shooter, const Shot& shot, glm::vec3 aim,
              bool byPlayer) {
    const glm::vec3 muzzle = muzzleOf(shooter, shot.origin, aim);
    if (auto* fx = world.findFirst<engine::ShotEffects>())
        fx->shot(muzzle, shot.end, shot.hit != nullptr, shot.damaged);
    if (CombatSounds* sounds = CombatSounds::find(world)) {
        sounds->shot(muzzle, byPlayer);
        if (shot.hit) sounds->impactAt(shot.end);
    }
}

}  // namespace

Shot fireShot(engine::World& world, const engine::SceneObject& shooter, int team, glm::vec3 origin, glm::vec3 direction,
              const ShotProfile& profile) {
    Shot shot;
    shot.origin = origin;
    if (auto* motor = shooter.getComponent<CharacterMotor>(); motor && motor->rig()) motor->rig()->Fire();
    const float len = glm::length(direction);
    // A direction of almost no length falls back to +Z instead of dividing by zero.
    const glm::vec3 aim = len > 1e-6f ? direction / len : glm::vec3(0, 0, 1);
    const glm::vec3 dir = spreadDirection(world.random(), aim, profile.spreadDegrees);
    engine::RaycastHit hit;
    if (!world.part<engine::Physics>().raycast(origin, dir, profile.range, &hit, &shooter)) {
        shot.end = origin + dir * profile.range;
        showShot(world, shooter, shot, aim, profile.byPlayer);
        return shot;
    }
    shot.end = hit.point;
    shot.hit = hit.object;
    Health* health = healthOf(*hit.object);
    const Actor* victim = health ? health->object().getComponent<Actor>() : nullptr;
    // A target with Health but no Actor has no team, so anyone can damage it.
    if (health && !(victim && victim->team == team)) {  // no friendly fire
        // Read before the damage, so hitting a body that is already dead does not count as another
        // kill.
        const bool wasDead = health->isDead();
        shot.head = isHead(hit);
        health->takeHit(profile.damage * (shot.head ? profile.headMultiplier : 1.0f), origin);
        shot.damaged = health;
        shot.killed = !wasDead && health->isDead();
    }
    // Comes after the damage because the effects depend on shot.damaged.
    showShot(world, shooter, shot, aim, profile.byPlayer);
    return shot;
}

}  // namespace kit
