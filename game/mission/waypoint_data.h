#pragma once
// One wave of a mission: the enemies, where each one appears, their health
// cap and the range of their waits between bursts fired from cover.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

#include <vector>

struct WaypointData {
    int enemyHealth = 0;
    float minWait = 0.0f;
    float maxWait = 0.0f;
    std::vector<engine::Template> Enemies;                      // one entry per enemy
    std::vector<engine::Ref<engine::SceneObject>> SpawnPoints;  // entry j for Enemies[j]

    static void describe(engine::RecordBuilder<WaypointData>& r) {
        r.field("enemyHealth", &WaypointData::enemyHealth)
            .field("minWait", &WaypointData::minWait)
            .field("maxWait", &WaypointData::maxWait)
            .field("Enemies", &WaypointData::Enemies)
            .field("SpawnPoints", &WaypointData::SpawnPoints);
    }
};
