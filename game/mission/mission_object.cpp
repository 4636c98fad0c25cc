// The enemy manager's side of the mission object: the Use button, the pickup
// and the timed bomb.
#include "mission/enemy_manager.h"

#include "engine/services/log.h"
#include "engine/core/world.h"
#include "touch/virtual_buttons.h"

void EnemyManager::onUpdate() {
    if (!touch::VirtualButtons::GetButtonDown(world(), touch::kUse)) return;
    log().info("INterafactifadsfa");
    ObjectInteraction();
}

void EnemyManager::ObjectInteraction() {
    // A mission without a mission object sets no useBtn: the press is only logged.
    if (!useBtn) return;
    const int info = useBtn->objectInfo;
    if (info == 0) DestroyMissionObject();
    else if (info == 1) startRoutine("ExplodeObject", ExplodeObject());
}

void EnemyManager::DestroyMissionObject() {
    isMissionComplete = true;
    world().remove(missionObject.get());
    levelComeplete();
}

engine::Routine EnemyManager::ExplodeObject() {
    objExplosion->startRoutine("bombTimer", objExplosion->bombTimer());
    co_await engine::waitSeconds(objExplosion->timer);
    isMissionComplete = true;
    world().remove(missionObject.get());
    levelComeplete();
}
