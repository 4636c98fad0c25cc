#pragma once
// The aim query: what a shot fired now would hit. The crosshair's colour,
// the player's shots, aim assist and the bot all ask it, so they never
// disagree.
//
// A ray from the view's camera through the crosshair (the screen's centre)
// finds the aim point: the first thing it meets within `range`, or its end.
// The shot leaves the rifle's tip as drawn (the eyes for a figure without
// one) towards that point, and what it meets first is what a shot would hit:
// something between the muzzle and the aim point (a crate's edge the camera
// sees over) is hit instead, and the aim is blocked. A muzzle pushed into a
// wall is blocked by the wall. Without a camera the crosshair's ray is the
// eyes' look. Rays skip the shooter's own body; characters are met by their
// drawn parts (see CharacterMotor).
#include "engine/physics/physics.h"

namespace engine {
class Camera;
class World;
}

namespace kit {

class CharacterMotor;

struct Aim {
    glm::vec3 eye{0.0f};              // where the crosshair's ray starts: the camera (or the eyes)
    glm::vec3 point{0.0f};            // what the crosshair covers: where its ray meets the world, or its end
    glm::vec3 muzzle{0.0f};           // where the shot leaves
    glm::vec3 direction{0, 0, 1};     // unit, from the muzzle towards `point`
    engine::RaycastHit hit;           // what the shot meets first; object null when nothing within range
    bool blocked = false;             // the shot meets something else well short of `point`
    CharacterMotor* enemy = nullptr;  // the living character of another team it meets, if that is what it meets
    bool head = false;                // it meets a head (the part named "head")
};

Aim aimQuery(const CharacterMotor& shooter, float range);

// The camera the view is drawn through (the first active, enabled one); null when none.
engine::Camera* viewCamera(engine::World& world);

// True when `hit` met the part named "head" of a drawn body.
bool isHead(const engine::RaycastHit& hit);

}  // namespace kit
