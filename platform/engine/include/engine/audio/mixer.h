#pragma once
// The sum of everything that plays, worked out by the engine itself rather
// than by the device library, so the mix is ours to shape:
//
// - voices (one per audio source) and one-shots over them, each at its volume,
//   one-shots panned and, for distant sounds, dulled by a low-pass;
// - the sum kept in floats, then a limiter on the whole bus: when many shots
//   land together the mix is turned down for a moment instead of clipping, so
//   no sample ever reaches full scale;
// - the limited bus written as signed 16-bit samples.
//
// The mixer output (makeMixerAudioOutput) feeds the device from one of these
// on the audio thread; tests and benchmarks make one and call mix() themselves,
// as fast as they like. A Mixer is not thread-safe by itself: the device output
// locks around it.
#include "engine/audio/audio_output.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class MixerClip;

class Mixer : public AudioOutput {
public:
    // The highest level the limiter lets through: -1 dB below full scale, so a
    // phone's own output stage has a little room too.
    static constexpr float kCeiling = 0.891f;
    // How long the limiter holds its gain after a peak, then how fast it lets go
    // (time to recover about two thirds of the way).
    static constexpr double kHoldSeconds = 0.01;
    static constexpr double kReleaseSeconds = 0.15;
    // One-shots sounding at once; a new one beyond them takes the place of the
    // one nearest its end, so the mix never grows without bound when something
    // fires a sound every frame.
    static constexpr std::size_t kMaxOneShots = 32;

    // `rate` frames per second, `channels` 1 or 2 (more: the first two carry the
    // mix, the others stay silent).
    Mixer(int rate, int channels);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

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
    // Lets go of finished one-shots and of converted clips nobody holds.
    void update(double unscaledDt) override;
    void setAllPaused(bool paused) override { allPaused = paused; }

    // Converts `clip` to the mixer's format now, if not done before, so a later
    // start or one-shot of it only looks it up (the device output does this
    // outside its lock, away from the audio thread).
    void prepare(const std::shared_ptr<const AudioClip>& clip);

    // Writes the next `frames` frames (frames * channels() samples) of the mix.
    // Allocates nothing.
    void mix(std::int16_t* out, std::size_t frames);

    // Off, the sum is only clamped at full scale, as a plain mixer does (and the
    // meter stands still): for measuring what the limiter costs. On from the start.
    void setLimiter(bool on) { limiting = on; }

    int rate() const { return rate_; }
    int channels() const { return channels_; }

    // What the limiter has seen since the mixer was made (or the meter reset).
    struct Meter {
        float peakIn = 0.0f;            // the loudest bus sample before limiting (1 = full scale)
        std::uint64_t samplesOver = 0;  // bus samples at or past full scale before limiting: what would have clipped
        float lowestGain = 1.0f;        // the deepest the limiter turned the mix down
        std::uint64_t framesMixed = 0;
        std::uint64_t framesLimited = 0;  // frames it turned down at all
    };
    const Meter& meter() const { return meter_; }
    void resetMeter() { meter_ = Meter{}; }

private:
    struct Voice {
        std::uint32_t generation = 1;
        bool used = false;
        std::shared_ptr<MixerClip> clip;
        std::size_t frame = 0;  // the next frame of the clip to play
        bool loop = false;
        bool playing = false;
        bool paused = false;
        float volume = 1.0f;
    };
    struct OneShot {
        std::shared_ptr<MixerClip> clip;  // kept until update() after it ends
        std::size_t frame = 0;
        int voice = -1;  // the slot of the voice it plays over; -1: the slot is free
        bool sounding = false;
        float gain[2] = {0.0f, 0.0f};  // left, right (mono: the first)
        float lowpass = 1.0f;          // the filter's step, 1 = unfiltered
        float state[2][2] = {};        // two one-pole stages per side
    };
    static constexpr std::size_t kBlock = 256;  // frames summed at a time

    std::shared_ptr<MixerClip> converted(const std::shared_ptr<const AudioClip>& clip);
    void mixBlock(std::int16_t* out, std::size_t frames);

    int rate_;
    int channels_;
    VoiceSlots<Voice> voices;
    std::array<OneShot, kMaxOneShots> oneShots;
    struct CacheEntry {
        std::weak_ptr<const AudioClip> source;
        std::shared_ptr<MixerClip> clip;
    };
    std::unordered_map<const AudioClip*, CacheEntry> cache;
    bool listener = true;
    bool allPaused = false;

    std::array<float, kBlock * 2> bus{};
    bool limiting = true;
    float envelope = 0.0f;     // the limiter's idea of the bus's level
    std::size_t holdLeft = 0;  // frames before the envelope may fall
    std::size_t holdFrames;
    float release;  // the envelope's fall per frame
    Meter meter_;
};

}  // namespace engine
