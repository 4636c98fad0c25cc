/*
 * Turns a character's death into a report to its enemy manager, choosing by the object's tag.
 */
#include "mission/mission_actor.h"

#include "engine/services/log.h"

void MissionActor::describe(engine::TypeBuilder<MissionActor>& t) {
    describeActor(t);
    t.field("_enemyManager", &MissionActor::_enemyManager).field("playerData", &MissionActor::playerData);
}

void MissionActor::onDeath() {
    alive = false;
    log().info("Dead");
    const std::string& tag = object().tag;
    if (tag == "Companion") {
        _enemyManager->levelFail();
        return;
    }
    // Any tag besides Companion and Player counts as an enemy. The count rises first because the
    // win check compares it.
    if (tag != "Player") {
        _enemyManager->EnemiesDead += 1;
        _enemyManager->levelComeplete();
        return;
    }
    _enemyManager->levelFail();
}
