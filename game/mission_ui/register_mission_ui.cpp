#include "mission_ui/objective_handler.h"

#include "engine/registry.h"

namespace game {

void registerMissionUiTypes(engine::Registry& registry) {
    registry.component<ObjectiveHandler>("ObjectiveHandler");
}

} // namespace game
