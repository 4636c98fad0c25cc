/*
 * Takes a snapshot of the running game from its live managers, the loaded player record and the
 * live actors. Each call reads afresh and keeps nothing, so results are only as current as the
 * call that made them.
 */
#include "game_view.h"

#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission/player_data.h"
#include "mission_ui/ui_manager.h"

#include "engine/core/world.h"

namespace game {

MissionView missionView(const engine::World&) {
    MissionView view;
    const UIManager* screens = UIManager::Instance.get();
    // With no UI manager every field keeps its default, and kills stays 0 even if an enemy manager
    // exists.
    if (!screens) return view;
    view.inMission = true;
    view.briefing = screens->ObjectivePannel && screens->ObjectivePannel->activeInHierarchy();
    view.paused = screens->paused();
    view.won = screens->LevelCompletePannel && screens->LevelCompletePannel->activeSelf();
    view.lost = screens->LevelFailedPannel && screens->LevelFailedPannel->activeSelf();
    if (const EnemyManager* manager = EnemyManager::Instance.get()) view.kills = manager->EnemiesDead;
    return view;
}

int chosenMission(const engine::World& world) {
    // Starts as void so that a lookup that leaves it untouched counts as no record. The cast
    // pointer is read only once the type proves to be PlayerData.
    std::type_index type = typeid(void);
    const auto* record = static_cast<const PlayerData*>(world.loadedAsset("assets/player_data.json", &type));
    return record && type == typeid(PlayerData) ? record->levelChosen : 0;
}

std::vector<engine::SceneObject*> enemyFighters(const engine::World& world) {
    std::vector<engine::SceneObject*> out;
    for (MissionActor* a : world.findAllLive<MissionActor>()) {
        engine::SceneObject& o = a->object();
        if (o.tag != "Player" && o.tag != "Companion") out.push_back(&o);
    }
    return out;
}

}  // namespace game
