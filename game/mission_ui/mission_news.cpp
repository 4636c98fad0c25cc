/*
 * Turns changes in the live enemy manager into a passing message, a standing objective and a bomb
 * countdown. Nothing calls in with events: onUpdate compares the manager's state with what was
 * noted earlier (armed_, planted_, objectDone_) and reports each difference once. follow must run
 * before those comparisons, as it resets the notes for a new manager.
 */
#include "mission_ui/mission_news.h"

#include "mission/enemy_manager.h"
#include "mission/waypoint_trigger.h"
#include "mission_ui/ui_manager.h"

#include "engine/core/world.h"

#include <cmath>

void MissionNews::describe(engine::TypeBuilder<MissionNews>& t) {
    t.field("playerData", &MissionNews::playerData)
        .field("message", &MissionNews::message)
        .field("objective", &MissionNews::objective)
        .field("countdown", &MissionNews::countdown)
        .field("messageSeconds", &MissionNews::messageSeconds)
        .field("goals", &MissionNews::goals)
        .field("done", &MissionNews::done)
        .op("tell", &MissionNews::tell);
}

// Gives the chosen mission's line, or an empty string when there is no record or the list is too
// short: mission 2 needs at least three entries. The empty string is static, so the returned
// reference stays valid.
const std::string& MissionNews::entry(const std::vector<std::string>& list) const {
    static const std::string none;
    const int at = playerData ? playerData->levelChosen : -1;
    return at >= 0 && static_cast<std::size_t>(at) < list.size() ? list[static_cast<std::size_t>(at)] : none;
}

// A new message replaces the one showing and restarts its time, so of two told in the same frame
// the later one is seen.
void MissionNews::tell(const std::string& text) {
    if (!message) return;
    message->text = text;
    message->object().setActive(true);
    messageUntil_ = world().time().time + messageSeconds;
}

void MissionNews::showObjective(const std::string& text) {
    current_ = text;
    if (!objective) return;
    objective->text = text;
    objective->object().setActive(!text.empty());
}

// A new live enemy manager (the mission was just built): its armed triggers,
// and the objective the mission starts with.
void MissionNews::follow(EnemyManager& manager) {
    manager_ = &manager;
    armed_.clear();
    // The wave number is kept beside the reference, so it can still be read after the trigger
    // object has gone.
    for (WaypointTrigger* w : world().findAllLive<WaypointTrigger>())
        armed_.emplace_back(&w->object(), w->WaypointNumber);
    planted_ = false;
    // A mission object already done at the start counts as reported, so no message comes for it.
    objectDone_ = manager.isMissionComplete;
    showObjective(entry(goals));
}

// The fight's news goes with the fight's display while a result panel is up
// (the result gives the figures); it comes back with it.
void MissionNews::showAll(bool shown) {
    // This switches the label components, while messages and objectives switch their objects. A
    // message that has expired therefore stays hidden when the labels come back.
    for (engine::Text* label : {message.get(), objective.get(), countdown.get()})
        if (label && label->enabled() != shown) label->setEnabled(shown);
}

void MissionNews::onUpdate() {
    const UIManager* screens = UIManager::Instance.get();
    const auto up = [](const engine::Ref<engine::SceneObject>& panel) { return panel && panel->activeInHierarchy(); };
    showAll(!(screens && (up(screens->LevelCompletePannel) || up(screens->LevelFailedPannel))));
    EnemyManager* manager = EnemyManager::Instance.get();
    if (manager && manager != manager_.get()) follow(*manager);
    // A negative time means no message is waiting to expire. This comes before the manager check,
    // so a message also ends when no manager is live.
    if (messageUntil_ >= 0.0 && world().time().time >= messageUntil_) {
        messageUntil_ = -1.0;
        if (message) message->object().setActive(false);
    }
    if (!manager) return;

    // A trigger hides itself when it releases its wave.
    for (std::size_t i = 0; i < armed_.size();) {
        const engine::SceneObject* trigger = armed_[i].first.get();
        if (trigger && trigger->activeSelf() && !trigger->removalPending()) {
            ++i;
            continue;
        }
        const int wave = armed_[i].second;
        // Erasing moves the next entry into place i, so i stays put; advancing it would skip that
        // trigger.
        armed_.erase(armed_.begin() + static_cast<std::ptrdiff_t>(i));
        // A trigger whose number matches no wave is dropped without a message.
        if (wave < 0 || static_cast<std::size_t>(wave) >= manager->waypoints.size()) continue;
        const std::size_t enemies = manager->waypoints[static_cast<std::size_t>(wave)].Enemies.size();
        // Waves count from 0 in the data and from 1 on screen: wave 0 is told as "Wave 1".
        tell("Wave " + std::to_string(wave + 1) + " incoming: " + std::to_string(enemies) +
             (enemies == 1 ? " hostile" : " hostiles"));
    }

    const ObjectExplosion* bomb = manager->objExplosion.get();
    if (bomb && bomb->planted() && !planted_ && !objectDone_) {
        planted_ = true;
        tell("Charge planted: get clear!");
        showObjective("Get clear of the charge");
    }
    if (manager->isMissionComplete && !objectDone_) {
        objectDone_ = true;
        planted_ = false;
        const std::string& text = entry(done);
        if (!text.empty()) tell(text);
        // With 10 of 12 enemies dead the objective asks for the rest; with 12 of 12 the empty text
        // hides it.
        showObjective(manager->EnemiesDead < manager->TotalEnemies ? "Eliminate the remaining hostiles" : "");
    }

    if (!countdown) return;
    const bool ticking = planted_ && bomb && bomb->planted();
    if (countdown->object().activeSelf() != ticking) countdown->object().setActive(ticking);
    if (!ticking) return;
    // Only on a change: a new string each frame would allocate each frame.
    const int seconds = static_cast<int>(std::ceil(bomb->secondsLeft()));
    // The seconds are rounded up: 2.1 left reads 3, and 0 appears only when the time has run out.
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    countdown->text = "Charge: " + std::to_string(seconds) + " s";
}
