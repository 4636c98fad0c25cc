/*
 * Hands the registry the mission screens' components, each under a string equal to its class name;
 * registerTypes calls it while it gathers the types of the whole game.
 */
#include "mission_ui/mission_guide.h"
#include "mission_ui/mission_news.h"
#include "mission_ui/mission_results.h"
#include "mission_ui/objective_handler.h"
#include "mission_ui/ui_manager.h"

#include "engine/data/registry.h"

namespace game {

void registerMissionUiTypes(engine::Registry& registry) {
    registry.component<ObjectiveHandler>("ObjectiveHandler");
    registry.component<UIManager>("UIManager");
    registry.component<MissionGuide>("MissionGuide");
    registry.component<MissionNews>("MissionNews");
    registry.component<MissionResults>("MissionResults");
}

}  // namespace game
