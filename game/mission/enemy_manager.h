#pragma once
// A mission's enemy manager: releases waves when the player reaches the
// waypoint triggers, counts enemy deaths, runs the win check by the mission's
// win condition, and handles the Use button at the mission object (pickup,
// or a timed bomb). The first one created is the live one.
#include "mission/object_explosion.h"
#include "mission/use_btn_enabler.h"
#include "mission/waypoint_data.h"

#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

#include <vector>

class EnemyManager : public engine::Component {
public:
    engine::Ref<engine::SceneObject> playerToProtect;  // win condition 2; carries a character motor
    int TotalEnemies = 0;
    int EnemiesDead = 0;
    int winCondition = 0;  // 0 "Enemy Killed", 1 "Object Taken/Destroyed", 2 "Protect"
    engine::Ref<engine::SceneObject> missionObject;
    bool isMissionComplete = false;  // the mission object was taken or destroyed; not scene data
    engine::Ref<useBtnEnabler> useBtn;
    engine::Ref<ObjectExplosion> objExplosion;
    std::vector<WaypointData> waypoints;

    // The live enemy manager; the waypoint triggers reach it here.
    static engine::Ref<EnemyManager> Instance;

    // Waves and outcome.
    void EnemySpawner(int waypointNum);
    void levelComeplete();  // the win check
    void levelFail();

    // The mission object.
    void ObjectInteraction();
    void DestroyMissionObject();
    engine::Routine ExplodeObject();

    static void describe(engine::TypeBuilder<EnemyManager>& t);

    void onCreate() override;
    // The Use button, every frame.
    void onUpdate() override;
};
