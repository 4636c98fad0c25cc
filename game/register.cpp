#include "register.h"

#include "mission/player_data.h"
#include "mission_ui/objective_handler.h"

namespace game {

// Each subsystem registers its own types, beside their definitions.
void registerAudioTypes(engine::Registry& registry);
void registerAdsTypes(engine::Registry& registry);

void registerTypes(engine::Registry& registry) {
    engine::registerEngineTypes(registry);
    registry.recordAsset<PlayerData>("PlayerData");
    registry.component<ObjectiveHandler>("ObjectiveHandler");
    registerAudioTypes(registry);
    registerAdsTypes(registry);
}

} // namespace game
