/*
 * Polls UIManager's panels each frame, as nothing reports a result to it. The first frame with the
 * briefing panel down fixes the start time; the first with a result panel up builds one line for
 * the labels. Kills, shots and hits are read from their owners at that moment.
 */
#include "mission_ui/mission_results.h"

#include "mission/enemy_manager.h"
#include "mission_ui/ui_manager.h"

#include "kit/character_motor.h"
#include "kit/player_controller.h"

#include "engine/render/hud.h"
#include "engine/core/world.h"

#include <cmath>
#include <cstdio>

void MissionResults::describe(engine::TypeBuilder<MissionResults>& t) { t.field("figures", &MissionResults::figures); }

std::string MissionResults::summary() const {
    const EnemyManager* manager = EnemyManager::Instance.get();
    const int kills = manager ? manager->EnemiesDead : 0;
    const int total = manager ? manager->TotalEnemies : 0;
    const double now = world().time().time;
    // Rounded to whole seconds before the split, so 59.6 becomes 60 and prints as 1:00. Until the
    // briefing has closed it is 0.
    const int seconds = fightStart_ >= 0.0 ? static_cast<int>(std::lround(now - fightStart_)) : 0;
    const engine::SceneObject* player = world().findWithTag("Player");
    const kit::PlayerController* controls = player ? player->getComponent<kit::PlayerController>() : nullptr;
    const engine::Crosshair* crosshair = world().findFirst<engine::Crosshair>();
    const int shots = controls ? controls->shotsFired() : 0;
    const int hits = crosshair ? crosshair->hits() : 0;
    char text[96];
    // Guards the division below. Hits are capped at shots, so 12 of 10 reads 100%; 3 of 7 is 42.86
    // and prints 43%.
    if (shots > 0)
        std::snprintf(text, sizeof text, "Kills %d/%d   Time %d:%02d   Accuracy %d%%", kills, total, seconds / 60,
                      seconds % 60, static_cast<int>(std::lround(100.0 * std::min(hits, shots) / shots)));
    else
        std::snprintf(text, sizeof text, "Kills %d/%d   Time %d:%02d   No shots fired", kills, total, seconds / 60,
                      seconds % 60);
    return text;
}

void MissionResults::onUpdate() {
    const UIManager* screens = UIManager::Instance.get();
    if (!screens) return;
    const auto up = [](const engine::Ref<engine::SceneObject>& panel) { return panel && panel->activeSelf(); };
    // up() is false for a missing panel too, so the separate test keeps one from starting the
    // clock.
    if (fightStart_ < 0.0 && screens->ObjectivePannel && !up(screens->ObjectivePannel))
        fightStart_ = world().time().time;
    if (!up(screens->LevelCompletePannel) && !up(screens->LevelFailedPannel)) {
        // Rearms the write, so the next result panel gets fresh figures.
        written_ = false;
        return;
    }
    if (written_) return;
    written_ = true;
    const std::string text = summary();
    for (const auto& label : figures)
        if (label) label->text = text;
}
