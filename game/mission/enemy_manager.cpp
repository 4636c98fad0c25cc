/*
 * Releases a mission's waves and passes its outcome to the player's behaviour controller.
 * EnemySpawner places a wave's enemies and gives each a link back to this manager, the player
 * record and its wave number. levelComplete weighs the death count against the total and the win
 * condition, and reports only a win. Spawning and reporting both go through
 * PlayerBehaviourController::instance, which must be set by then.
 */
#include "mission/enemy_manager.h"

#include "mission/mission_actor.h"
#include "mission/player_behaviour_controller.h"

#include "kit/ai_firing.h"
#include "kit/character_motor.h"
#include "kit/health.h"

#include "engine/core/world.h"

#include <random>

engine::Ref<EnemyManager> EnemyManager::Instance;

void EnemyManager::describe(engine::TypeBuilder<EnemyManager>& t) {
    t.field("playerToProtect", &EnemyManager::playerToProtect)
        .field("TotalEnemies", &EnemyManager::TotalEnemies)
        .field("EnemiesDead", &EnemyManager::EnemiesDead)
        .field("winCondition", &EnemyManager::winCondition)
        .field("missionObject", &EnemyManager::missionObject)
        .field("useBtn", &EnemyManager::useBtn)
        .field("objExplosion", &EnemyManager::objExplosion)
        .field("waypoints", &EnemyManager::waypoints)
        .op("EnemySpawner", &EnemyManager::EnemySpawner)
        .op("levelComeplete", &EnemyManager::levelComeplete)
        .op("levelFail", &EnemyManager::levelFail)
        .op("ObjectInteraction", &EnemyManager::ObjectInteraction)
        .op("DestroyMissionObject", &EnemyManager::DestroyMissionObject);
}

void EnemyManager::onCreate() {
    if (!Instance) Instance = this;
}

void EnemyManager::EnemySpawner(int waypointNum) {
    // A waypoint number outside the list throws before anything is spawned.
    const WaypointData& wave = waypoints.at(static_cast<std::size_t>(waypointNum));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (std::size_t j = 0; j < wave.Enemies.size(); ++j) {
        // Enemy j appears at point j, so a wave needs at least as many spawn points as enemies;
        // extra points go unused.
        engine::SceneObject& point = *wave.SpawnPoints.at(j);
        engine::SceneObject& enemy = world().spawn(wave.Enemies[j], point.worldPosition(), point.worldRotation());
        // Either bound may be the larger: the draw stays between them.
        enemy.requireComponent<kit::AIFiring>().burstWait =
            wave.minWait + (wave.maxWait - wave.minWait) * unit(world().random());
        MissionActor& actor = enemy.requireComponent<MissionActor>();
        // Set after spawn has returned, so code that runs during the spawn cannot count on these
        // values.
        actor._enemyManager = this;
        actor.playerData = PlayerBehaviourController::instance->playerData;
        actor.currentWaypoint = waypointNum;
        enemy.requireComponent<kit::Health>().maxHealth = static_cast<float>(wave.enemyHealth);
    }
}

// May be called before the mission is won: it then does nothing. The count must equal the total
// exactly, so 11 dead of 12 is no win, and an unknown win condition never wins.
void EnemyManager::levelComeplete() {
    bool won = false;
    switch (winCondition) {
    case 0:
        won = EnemiesDead == TotalEnemies;
        break;
    case 1:
        won = EnemiesDead == TotalEnemies && isMissionComplete;
        break;
    case 2:
        // The protected character is looked at only once the counts match, and must be set for
        // this condition.
        won = EnemiesDead == TotalEnemies && playerToProtect->requireComponent<kit::CharacterMotor>().isAlive();
        break;
    default:
        break;
    }
    if (won) PlayerBehaviourController::instance->levelComplete();
}

void EnemyManager::levelFail() { PlayerBehaviourController::instance->levelFailed(); }
