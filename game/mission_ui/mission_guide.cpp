/*
 * Picks the mission's next goal and keeps the marker and the kill count up to date. Each frame
 * onUpdate first switches the fight display by the result panels, then refreshes the goal if it is
 * due, and then writes the marker and the label. nextGoal walks the scene, so its answer is kept
 * in goal_ between checks, while the marker's position and distance are worked out anew every
 * frame.
 */
#include "mission_ui/mission_guide.h"

#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission/waypoint_trigger.h"
#include "mission_ui/ui_manager.h"

#include "engine/render/hud.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <string>

namespace {
constexpr int kGoalCheckFrames = 15;  // the goal changes rarely: no scene walk every frame
}  // namespace

void MissionGuide::describe(engine::TypeBuilder<MissionGuide>& t) {
    t.field("kills", &MissionGuide::kills).field("markerHeight", &MissionGuide::markerHeight);
}

// Tries the goals in order of priority and returns the first that applies, or null. A later kind
// is reached only when the earlier ones yield nothing.
engine::SceneObject* MissionGuide::nextGoal(const EnemyManager& manager) const {
    engine::SceneObject* waypoint = nullptr;
    int lowest = 0;
    // The lowest number wins whatever order the scene gives: triggers 2, 0, 1 yield 0. With equal
    // numbers the first one found stays, and `lowest` counts only once a waypoint is set.
    for (const WaypointTrigger* w : world().findAllLive<WaypointTrigger>())
        if (w->enabled() && (!waypoint || w->WaypointNumber < lowest)) {
            waypoint = &w->object();
            lowest = w->WaypointNumber;
        }
    if (waypoint) return waypoint;
    engine::SceneObject* object = manager.missionObject.get();
    if (manager.winCondition == 1 && !manager.isMissionComplete && object && object->activeInHierarchy()) return object;
    // Every wave is out: the nearest hostile still standing, so the last one
    // crouched behind a far crate is found rather than waited for.
    if (const engine::SceneObject* player = world().findWithTag("Player")) {
        engine::SceneObject* nearest = nullptr;
        float best = 0.0f;
        for (MissionActor* a : world().findAllLive<MissionActor>()) {
            engine::SceneObject& o = a->object();
            // Companions carry a MissionActor as enemies do, so the tag is what keeps them and the
            // player from being marked as hostiles.
            if (!a->alive || o.tag == "Player" || o.tag == "Companion" || !o.activeInHierarchy()) continue;
            const float d = glm::distance(o.worldPosition(), player->worldPosition());
            if (!nearest || d < best) {
                nearest = &o;
                best = d;
            }
        }
        if (nearest) return nearest;
    }
    engine::SceneObject* informant = manager.playerToProtect.get();
    if (manager.winCondition == 2 && informant && informant->activeInHierarchy()) return informant;
    return nullptr;
}

void MissionGuide::showFightDisplay(bool shown) {
    // Components are switched only when their state differs, so calling this every frame costs no
    // repeated setEnabled.
    for (const auto& c : object().components())
        if (dynamic_cast<engine::Crosshair*>(c.get()) || dynamic_cast<engine::TargetMarker*>(c.get()) ||
            dynamic_cast<engine::DamageIndicator*>(c.get()))
            if (c->enabled() != shown) c->setEnabled(shown);
}

void MissionGuide::onUpdate() {
    const UIManager* screens = UIManager::Instance.get();
    const auto up = [](const engine::Ref<engine::SceneObject>& panel) { return panel && panel->activeInHierarchy(); };
    showFightDisplay(!(screens && (up(screens->LevelCompletePannel) || up(screens->LevelFailedPannel))));
    const EnemyManager* manager = EnemyManager::Instance.get();
    engine::TargetMarker* marker = object().getComponent<engine::TargetMarker>();
    // The countdown starts at 0, so the first frame with a manager chooses at once, then every
    // 15th frame. A goal that is gone or inactive is replaced without waiting, and while there is
    // none the search runs each frame.
    if (manager && (--goalCheck_ <= 0 || !goal_ || !goal_->activeInHierarchy())) {
        goalCheck_ = kGoalCheckFrames;
        goal_ = nextGoal(*manager);
    }
    const engine::SceneObject* player = world().findWithTag("Player");
    // Without a live manager the kept goal is ignored and the marker hides.
    const engine::SceneObject* goal = manager ? goal_.get() : nullptr;
    if (marker) {
        marker->shown = goal && player;
        if (marker->shown) {
            marker->target = goal->worldPosition() + engine::kUp * markerHeight;
            glm::vec3 apart = goal->worldPosition() - player->worldPosition();
            // The shown distance is along the ground: a goal 3 across, 4 ahead and 5 up reads 5.
            // nextGoal compares enemies by full distance, height included.
            apart.y = 0.0f;
            marker->distance = glm::length(apart);
        }
    }
    engine::Text* label = kills.get();
    if (!label || !manager) return;
    // Only on a change: a new string each frame would allocate each frame.
    if (manager->EnemiesDead == shownDead_ && manager->TotalEnemies == shownTotal_) return;
    // Both start at -1, so a count of 0/0 is still written the first time.
    shownDead_ = manager->EnemiesDead;
    shownTotal_ = manager->TotalEnemies;
    label->text = "Kills " + std::to_string(shownDead_) + "/" + std::to_string(shownTotal_);
}
