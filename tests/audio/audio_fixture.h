#pragma once
// Shared set-up of the audio tests: the class-wide audio state back to how an
// application start finds it, and short ways to read a source's voice.
#include "harness.h"

#include "audio/audio_clips_source.h"
#include "audio/audio_manager.h"
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

namespace test {

inline void resetAudioClassState() {
    AudioClipsSource::Instance.reset();
    AudioManager::Instance.reset();
    AudioManager::IsSoundOn = true;
    AudioManager::IsMusicOn = true;
    Singleton<SoundManager>::_instance.reset();
    Singleton<SoundManager>::applicationIsQuitting = false;
}

inline std::filesystem::path audioContentDir() { return testDataDir() / "audio_content"; }

// What the silent output holds for a source's voice; fails the test when none.
inline const engine::VoiceState& voiceOf(Harness& h, const engine::Ref<engine::AudioSource>& source) {
    const engine::VoiceState* v = source ? h.audio().voice(source->voice()) : nullptr;
    if (!v) {
        ADD_FAILURE() << "the source has no voice";
        static const engine::VoiceState none;
        return none;
    }
    return *v;
}

// A clip's name, or "<none>", so a missing clip fails a check instead of the program.
inline std::string nameOf(const std::shared_ptr<const engine::AudioClip>& clip) { return clip ? clip->name : "<none>"; }
inline std::string nameOf(const engine::AssetRef<engine::AudioClip>& clip) { return clip ? clip->name : "<none>"; }

}  // namespace test
