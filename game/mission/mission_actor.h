#pragma once
// The kit's actor with what the missions add: the enemy manager a death is
// reported to, and the death rule. An enemy's death counts towards the win;
// the death of the player or of a companion fails the mission.
#include "mission/enemy_manager.h"
#include "mission/player_data.h"

#include "kit/actor.h"

class MissionActor : public kit::Actor {
public:
    engine::Ref<EnemyManager> _enemyManager;
    engine::AssetRef<PlayerData> playerData;  // set by the spawner; not read
    int currentWaypoint = 0;                  // the wave that spawned this enemy; not scene data

    MissionActor() = default;
    MissionActor(const MissionActor& other) = default;

    static void describe(engine::TypeBuilder<MissionActor>& t);

    // The death rule, run once per death of the character.
    void onDeath() override;
};
