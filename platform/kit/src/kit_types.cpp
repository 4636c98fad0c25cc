/*
 * Registers the kit's component types, after the engine's physics types, with the registry it is
 * given.
 */
#include "kit/kit_types.h"

#include "kit/actor.h"
#include "kit/ai_firing.h"
#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/combat_sounds.h"
#include "kit/cover_point.h"
#include "kit/health.h"
#include "kit/health_display.h"
#include "kit/player_controller.h"

#include "engine/physics/physics.h"

namespace kit {

void registerKitTypes(engine::Registry& registry) {
    // The kit's characters stand on the engine's colliders.
    engine::registerPhysicsTypes(registry);
    // Each string is the name its type is registered under, written apart from the class: renaming
    // the class leaves it unchanged. A new component needs its own line here.
    registry.component<Actor>("Actor");
    registry.component<CharacterMotor>("CharacterMotor");
    registry.component<Health>("Health");
    registry.component<AIFiring>("AIFiring");
    registry.component<CoverPoint>("CoverPoint");
    registry.component<PlayerController>("PlayerController");
    registry.component<CameraController>("CameraController");
    registry.component<HealthDisplay>("HealthDisplay");
    registry.component<EnemyHealthDisplay>("EnemyHealthDisplay");
    registry.component<CombatSounds>("CombatSounds");
}

}  // namespace kit
