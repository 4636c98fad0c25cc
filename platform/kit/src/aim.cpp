/*
 * Works out where a shot would go: a ray from the camera finds the point under the crosshair, then
 * a ray from the rifle's tip towards that point finds what the shot meets. Between them, a ray
 * from the eyes to the tip ends the query early if something is in the way. Without a camera, the
 * shooter's eyes and look direction take its place.
 */
#include "kit/aim.h"

#include "kit/actor.h"
#include "kit/character_motor.h"
#include "kit/health.h"
#include "kit/weapon.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/model.h"
#include "engine/render/render_components.h"

namespace kit {

namespace {
// A shot that stops this much short of the aim point, on something else, is blocked.
constexpr float kBlockedMargin = 0.25f;
// An aim point nearer than this ahead of the muzzle (the camera sees something
// beside the rifle) is shot at along the crosshair's ray instead.
constexpr float kNearestAim = 0.3f;
}  // namespace

engine::Camera* viewCamera(engine::World& world) { return world.findFirst<engine::Camera>(); }

// A hit with no part, rig or model, or with a part index beyond the model's parts, counts as no
// head.
bool isHead(const engine::RaycastHit& hit) {
    if (hit.part < 0 || !hit.collider) return false;
    const auto* rig = dynamic_cast<const engine::RigRenderer*>(hit.collider->rayBody.get());
    const engine::Model* model = rig ? rig->model.get() : nullptr;
    return model && static_cast<std::size_t>(hit.part) < model->parts.size() &&
           model->parts[static_cast<std::size_t>(hit.part)].name == "head";
}

Aim aimQuery(const CharacterMotor& shooter, float range) {
    engine::World& world = shooter.world();
    const engine::Physics& physics = world.part<engine::Physics>();
    const engine::SceneObject* self = &shooter.object();
    Aim aim;
    glm::vec3 view = shooter.lookDirection();
    aim.eye = shooter.eyePosition();
    if (const engine::Camera* camera = viewCamera(world)) {
        aim.eye = camera->object().worldPosition();
        view = camera->object().worldRotation() * engine::kForward;
    }
    engine::RaycastHit seen;
    const bool sees = physics.raycast(aim.eye, view, range, &seen, self);
    aim.point = sees ? seen.point : aim.eye + view * range;

    const glm::vec3 eyes = shooter.eyePosition();
    aim.muzzle = eyes;
    if (const engine::RigRenderer* rig = shooter.rig()) {
        glm::vec3 tip;
        if (rig->weaponTip(tip)) aim.muzzle = tip;
    }
    engine::RaycastHit hit;
    // The rifle's tip through a wall: the wall takes the shot.
    const glm::vec3 toMuzzle = aim.muzzle - eyes;
    const float reach = glm::length(toMuzzle);
    // With no weapon tip the muzzle is still at the eyes, so reach is 0 and both the ray and the
    // division by reach are skipped.
    if (reach > 1e-4f && physics.raycast(eyes, toMuzzle, reach, &hit, self)) {
        aim.muzzle = eyes;
        aim.direction = toMuzzle / reach;
        aim.hit = hit;
        aim.blocked = true;
        return aim;
    }
    const glm::vec3 ahead = aim.point - aim.muzzle;
    aim.direction = glm::dot(ahead, view) > kNearestAim ? glm::normalize(ahead) : view;
    if (!physics.raycast(aim.muzzle, aim.direction, range, &hit, self)) return aim;
    aim.hit = hit;
    // With the aim point 10 m from the muzzle, a hit at 9.8 m is not blocked; one at 9.5 m is,
    // unless the camera's ray met the same object.
    aim.blocked = hit.distance < glm::length(ahead) - kBlockedMargin && !(sees && hit.object == seen.object);
    aim.head = isHead(hit);
    Health* health = healthOf(*hit.object);
    const Actor* them = health ? health->object().getComponent<Actor>() : nullptr;
    const Actor* me = shooter.actor();
    // A shooter without an Actor has no team to compare, so whichever living Actor is hit counts
    // as an enemy.
    if (health && !health->isDead() && them && (!me || them->team != me->team))
        aim.enemy = health->object().getComponent<CharacterMotor>();
    return aim;
}

}  // namespace kit
