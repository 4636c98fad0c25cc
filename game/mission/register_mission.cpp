/*
 * Enters the mission's types in the engine's registry under fixed names, each spelled like its
 * class, down to the small first letter of useBtnEnabler.
 */
#include "mission/enemy_manager.h"
#include "mission/game_manager.h"
#include "mission/levels.h"
#include "mission/mission_actor.h"
#include "mission/object_explosion.h"
#include "mission/player_behaviour_controller.h"
#include "mission/player_progress.h"
#include "mission/use_btn_enabler.h"
#include "mission/waypoint_data.h"
#include "mission/waypoint_trigger.h"

#include "engine/data/registry.h"

namespace game {

void registerMissionTypes(engine::Registry& registry) {
    // Levels and WaypointData are plain structs, not components, so they go in as records:
    // PlayerBehaviourController holds a list of Levels, and each WaypointData describes one enemy
    // wave.
    registry.record<Levels>("Levels");
    registry.record<WaypointData>("WaypointData");
    registry.component<PlayerBehaviourController>("PlayerBehaviourController");
    registry.component<GameManager>("GameManager");
    registry.component<EnemyManager>("EnemyManager");
    registry.component<WaypointTrigger>("WaypointTrigger");
    // The kit's actor with the missions' fields and death rule; mission characters carry this one.
    registry.component<MissionActor>("MissionActor");
    registry.component<useBtnEnabler>("useBtnEnabler");
    registry.component<ObjectExplosion>("ObjectExplosion");
    registry.component<PlayerProgress>("PlayerProgress");
}

}  // namespace game
