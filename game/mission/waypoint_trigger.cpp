/*
 * Releases one enemy wave when an object tagged "Player" enters the volume.
 */
#include "mission/waypoint_trigger.h"

#include "mission/enemy_manager.h"

void WaypointTrigger::describe(engine::TypeBuilder<WaypointTrigger>& t) {
    t.field("WaypointNumber", &WaypointTrigger::WaypointNumber);
}

void WaypointTrigger::onTriggerEnter(engine::SceneObject& other) {
    if (other.tag != "Player") return;
    EnemyManager::Instance->EnemySpawner(WaypointNumber);
    // Going inactive also drops this waypoint from MissionGuide's search, which then moves on to
    // the next goal.
    object().setActive(false);
}
