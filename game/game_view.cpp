#include "game_view.h"

#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission_ui/ui_manager.h"

#include "engine/core/world.h"

namespace game {

MissionView missionView(const engine::World&) {
    MissionView view;
    const UIManager* screens = UIManager::Instance.get();
    if (!screens) return view;
    view.inMission = true;
    view.briefing = screens->ObjectivePannel && screens->ObjectivePannel->activeInHierarchy();
    view.paused = screens->paused();
    view.won = screens->LevelCompletePannel && screens->LevelCompletePannel->activeSelf();
    view.lost = screens->LevelFailedPannel && screens->LevelFailedPannel->activeSelf();
    if (const EnemyManager* manager = EnemyManager::Instance.get()) view.kills = manager->EnemiesDead;
    return view;
}

std::vector<engine::SceneObject*> enemyFighters(const engine::World& world) {
    std::vector<engine::SceneObject*> out;
    for (MissionActor* a : world.findAllLive<MissionActor>()) {
        engine::SceneObject& o = a->object();
        if (o.tag != "Player" && o.tag != "Companion") out.push_back(&o);
    }
    return out;
}

} // namespace game
