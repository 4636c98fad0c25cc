#include "register.h"

#include "mission/player_data.h"
#include "mission_ui/objective_handler.h"

namespace game {

void registerTypes(engine::Registry& registry) {
    engine::registerEngineTypes(registry);
    registry.recordAsset<PlayerData>("PlayerData");
    registry.component<ObjectiveHandler>("ObjectiveHandler");
}

} // namespace game
