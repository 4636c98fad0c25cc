#pragma once
// Hit-scan shots, shared by the player's gun and the AI's: a ray from the
// muzzle, turned at random within a cone, that damages the first character it
// meets (by its drawn parts; a head by headMultiplier times the damage)
// unless that character is on the shooter's team. Every shot shows and
// sounds: a flash at the muzzle (a "Muzzle" or "Rifle" child of the shooter),
// a tracer, a puff where it hit (through the scene's ShotEffects), the
// gunshot and the impact (through its CombatSounds); a character hit flinches.
#include "engine/physics/physics.h"
#include "engine/core/world.h"

namespace kit {

class Health;

struct Shot {
    glm::vec3 origin{0.0f};
    glm::vec3 end{0.0f};                 // where it stopped: the hit point or full range
    engine::SceneObject* hit = nullptr;  // what it hit, if anything
    Health* damaged = nullptr;           // whose health it lowered, if anyone's
    bool killed = false;                 // and that shot killed it
    bool head = false;                   // it met a head
};

struct ShotProfile {
    float spreadDegrees = 0.0f;  // the shot leaves within this angle of the aim
    float range = 50.0f;
    float damage = 10.0f;
    float headMultiplier = 1.0f;  // a head takes damage times this
    bool byPlayer = false;        // heard flat and full, not from where it was fired
};

// Fires one shot from `origin` towards `direction`, ignoring `shooter`'s own colliders.
Shot fireShot(engine::World& world, const engine::SceneObject& shooter, int team, glm::vec3 origin, glm::vec3 direction,
              const ShotProfile& profile);

// `direction` (unit) turned by a random angle of up to `degrees`, spread evenly over the cone's opening.
glm::vec3 spreadDirection(std::mt19937& random, glm::vec3 direction, float degrees);

// Where the shot's flash shows: the tip of the rifle as drawn, else the
// shooter's "Muzzle" child or the front of its "Rifle" child, else half a
// metre along `aim` from `origin`.
glm::vec3 muzzleOf(const engine::SceneObject& shooter, glm::vec3 origin, glm::vec3 aim);

// The health component of the character `object` belongs to (itself or an ancestor); null when none.
Health* healthOf(engine::SceneObject& object);

}  // namespace kit
