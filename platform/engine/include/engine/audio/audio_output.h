#pragma once
// Where sound leaves the game.
//
// Audio sources keep their own state (clip, looping, volume, playing, paused,
// position) and tell the output what to do with their voice; the output only
// carries the commands out. A window build plays through SDL2_mixer, tests and
// headless runs use the silent output, which plays nothing but remembers what
// it was told. Main thread only.
#include "engine/audio/audio_clip.h"
#include "engine/audio/voice_slots.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One voice per audio source. 0 is never a valid voice; commands on a voice
// that does not exist (never made, or destroyed) do nothing.
using VoiceId = std::uint32_t;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual VoiceId createVoice() = 0;
    virtual void destroyVoice(VoiceId voice) = 0;

    // Starts `clip` on the voice from `position` seconds, looping or not, at
    // `volume` (0..1), replacing whatever the voice played and un-pausing it.
    virtual void start(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop, double position,
                       float volume) = 0;
    virtual void pause(VoiceId voice) = 0;
    virtual void resume(VoiceId voice) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;  // 0..1

    // Plays `clip` once over whatever the voice plays, without changing it;
    // `pan` from -1 (left only) through 0 (both sides alike) to 1 (right only);
    // `lowpassHz` above 0 dulls it above that frequency (a distant sound), 0
    // leaves it as it is.
    virtual void playOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, float volume, float pan,
                             float lowpassHz) = 0;

    // With no enabled listener nothing is heard; voices go on playing unheard.
    virtual void setListenerEnabled(bool enabled) = 0;

    // Once per frame, with the frame's unscaled time.
    virtual void update(double unscaledDt) = 0;

    // The application went to the background (true) or came back (false):
    // every sound holds where it is, then goes on from there. Independent of
    // each voice's own pause: a voice paused before stays paused after, and
    // what starts while all is paused waits for the return.
    virtual void setAllPaused(bool paused) = 0;
};

// What the silent output remembers about one voice.
struct VoiceState {
    std::shared_ptr<const AudioClip> clip;  // the clip last started
    bool loop = false;
    float volume = 1.0f;
    bool playing = false;  // started and not stopped; a non-looping clip stops at its end
    bool paused = false;
    double position = 0.0;  // seconds into the clip: where it started, then moved on by update()
    int starts = 0;         // start() calls on this voice
    int oneShots = 0;       // playOneShot() calls on this voice
    std::shared_ptr<const AudioClip> lastOneShot;
    float lastOneShotVolume = 0.0f;
    float lastOneShotPan = 0.0f;
    float lastOneShotLowpass = 0.0f;
};

// Plays nothing and keeps the state a real output would have, for tests and
// headless runs. Commands on existing voices and update() do not allocate.
class SilentAudioOutput : public AudioOutput {
public:
    VoiceId createVoice() override;
    void destroyVoice(VoiceId voice) override;
    void start(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop, double position,
               float volume) override;
    void pause(VoiceId voice) override;
    void resume(VoiceId voice) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    void playOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, float volume, float pan,
                     float lowpassHz) override;
    void setListenerEnabled(bool enabled) override;
    // While all is paused, update() moves nothing on.
    void update(double unscaledDt) override;
    void setAllPaused(bool paused) override { allPaused_ = paused; }
    bool allPaused() const { return allPaused_; }

    // The voice's state, or null when `voice` does not exist.
    const VoiceState* voice(VoiceId voice) const;
    std::size_t voiceCount() const { return slots.liveCount(); }
    int oneShotCount() const { return oneShots; }  // on all voices, since the output was made
    bool listenerEnabled() const { return listener; }

private:
    struct Slot {
        VoiceState state;
        std::uint32_t generation = 1;
        bool used = false;
    };

    VoiceSlots<Slot> slots;
    int oneShots = 0;
    bool listener = true;
    bool allPaused_ = false;
};

// Opens the audio device (SDL audio subsystem + SDL2_mixer) and plays the
// engine's own mix through it (engine/audio/mixer.h). Returns null with `error` set when the device cannot be opened, or
// when another mixer output already holds it: the caller then falls back to the
// silent output. The device is closed when the output is destroyed.
std::unique_ptr<AudioOutput> makeMixerAudioOutput(std::string* error);

}  // namespace engine
