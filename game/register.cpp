/*
 * Gathers the type registration of the engine, the kit, the touch controls and the game's
 * subsystems into one call, and resets the static state that outlives a world. The subsystems'
 * functions are declared here and defined beside their types, so a new subsystem needs both a
 * declaration and a call in registerTypes.
 */
#include "register.h"

#include "engine/audio/audio_source.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui.h"
#include "kit/kit_types.h"
#include "touch/touch_controls.h"

#include "audio/audio_manager.h"
#include "audio/singleton.h"
#include "audio/sound_manager.h"
#include "mission/player_data.h"

namespace game {

// Each subsystem registers its own types, beside their definitions.
void registerMissionTypes(engine::Registry& registry);
void registerMissionUiTypes(engine::Registry& registry);
void registerMenuTypes(engine::Registry& registry);
void registerAudioTypes(engine::Registry& registry);
void registerAdsTypes(engine::Registry& registry);

void registerTypes(engine::Registry& registry) {
    engine::registerUiTypes(registry);
    engine::registerAudioTypes(registry);
    engine::registerRenderTypes(registry);
    kit::registerKitTypes(registry);
    touch::registerTouchTypes(registry);
    // PlayerData is registered as an asset and not a component, since components refer to it
    // through AssetRef.
    registry.recordAsset<PlayerData>("PlayerData");
    registerMissionTypes(registry);
    registerMissionUiTypes(registry);
    registerMenuTypes(registry);
    game::registerAudioTypes(registry);  // qualified: engine::registerAudioTypes is found by argument lookup too
    registerAdsTypes(registry);
}

// Static members last as long as the process, so without this a second run would inherit the sound
// flags of the one before.
void resetRunState() {
    AudioManager::IsSoundOn = true;
    AudioManager::IsMusicOn = true;
    Singleton<SoundManager>::applicationIsQuitting = false;
}

}  // namespace game
