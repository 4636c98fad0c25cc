#pragma once
// One mission of the mission scene: its level content, its enemy manager,
// where the player appears, and an optional player and camera of its own.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

struct Levels {
    engine::Ref<engine::SceneObject> level;          // root of the mission's level content
    engine::Ref<engine::SceneObject> enemyManagers;  // carries the mission's EnemyManager
    engine::Ref<engine::SceneObject> spawnPoint;     // only its position is used
    engine::Template playerOveride;                  // may be empty: then the default player
    engine::Template cameraOveride;                  // used with playerOveride

    static void describe(engine::RecordBuilder<Levels>& r) {
        r.field("level", &Levels::level)
            .field("enemyManagers", &Levels::enemyManagers)
            .field("spawnPoint", &Levels::spawnPoint)
            .field("playerOveride", &Levels::playerOveride)
            .field("cameraOveride", &Levels::cameraOveride);
    }
};
