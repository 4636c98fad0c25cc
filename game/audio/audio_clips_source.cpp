#include "audio/audio_clips_source.h"

engine::Ref<AudioClipsSource> AudioClipsSource::Instance;

void AudioClipsSource::onCreate() {
    // An empty Ref also covers a catalogue removed with an earlier scene.
    if (!Instance) Instance = this;
}
