#pragma once
// What the fight tells the player as it happens: a message across the screen
// for a few seconds when a wave comes, when the charge is planted and when the
// mission object is taken or destroyed; the objective line under the kill
// count, which moves on with the mission; and the charge's countdown while it
// ticks. It watches the live enemy manager and its bomb (nothing reports to
// it), so the mission's rules stay as they are. While a result panel is up
// its labels are put away with the rest of the fight's display.
//
// Scene data: the three labels, how long a message stays (seconds of game
// time, so a pause holds it), and per mission number the objective while the
// mission object waits (`goals`, or the whole mission's goal when it has no
// object) and the message when the object is done (`done`).
#include "mission/player_data.h"

#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

#include <string>
#include <utility>
#include <vector>

class EnemyManager;

class MissionNews : public engine::Component {
public:
    engine::AssetRef<PlayerData> playerData;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Text> objective;
    engine::Ref<engine::Text> countdown;
    float messageSeconds = 3.0f;
    std::vector<std::string> goals;  // per mission number
    std::vector<std::string> done;   // per mission number; empty: no mission object

    // Shows `text` across the screen for messageSeconds.
    void tell(const std::string& text);
    // The objective line as it stands (empty when there is none).
    const std::string& currentObjective() const { return current_; }

    static void describe(engine::TypeBuilder<MissionNews>& t);
    void onUpdate() override;

private:
    void follow(EnemyManager& manager);
    void showObjective(const std::string& text);
    void showAll(bool shown);
    const std::string& entry(const std::vector<std::string>& list) const;

    engine::Ref<EnemyManager> manager_;
    std::string current_;
    // The mission's waypoint triggers still armed, with their wave numbers.
    std::vector<std::pair<engine::Ref<engine::SceneObject>, int>> armed_;
    bool planted_ = false;
    bool objectDone_ = false;
    double messageUntil_ = -1.0;  // game time the message goes; below 0: none shown
    int shownSeconds_ = -1;       // the countdown's figure as last written
};
