/*
 * Makes the audio components known to the engine's registry, each under a string equal to its
 * class name.
 */
#include "audio/audio_clips_source.h"
#include "audio/audio_manager.h"
#include "audio/sound_manager.h"

#include "engine/data/registry.h"

namespace game {

void registerAudioTypes(engine::Registry& registry) {
    registry.component<AudioClipsSource>("AudioClipsSource");
    registry.component<AudioManager>("AudioManager");
    registry.component<SoundManager>("SoundManager");
}

}  // namespace game
