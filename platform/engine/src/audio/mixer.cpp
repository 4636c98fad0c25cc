/*
 * Mixes looping or single-run voices and short one-shots into 16-bit output at one fixed rate.
 * Commands change the voices and one-shot slots; mix() then advances them block by block, sums
 * them in a float bus and passes the result through an optional limiter. Clips are first converted
 * to the output rate and cached by converted(). There is no lock here: commands and mix() share
 * state, so callers on different threads must serialise them, and update() has to run regularly to
 * release finished sounds and stale conversions.
 */
#include "engine/audio/mixer.h"

#include "mixer_clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

float unit(float volume)
{
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

// Times become frame counts at the output rate. The release factor is applied once a frame, so
// after kReleaseSeconds the envelope has fallen to 1/e, about 0.37 of its value.
Mixer::Mixer(int rate, int channels)
    : rate_(rate), channels_(channels),
      holdFrames(static_cast<std::size_t>(kHoldSeconds * rate)),
      release(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * rate))))
{
}

Mixer::~Mixer() = default;

VoiceId Mixer::createVoice()
{
    return voices.create();
}

void Mixer::destroyVoice(VoiceId id)
{
    Voice* v = voices.find(id);
    if (!v) return;
    // One-shots remember the voice's index, not its id, so they must be cleared while the voice
    // still exists; a later voice in the same place would otherwise inherit them.
    const int index = static_cast<int>(voices.indexOf(*v));
    // One-shots die with their source.
    for (OneShot& s : oneShots)
        if (s.voice == index) s = OneShot{};
    voices.destroy(*v);
}

std::shared_ptr<MixerClip> Mixer::converted(const std::shared_ptr<const AudioClip>& clip)
{
    if (!clip) return nullptr;
    auto it = cache.find(clip.get());
    // The key is a bare address, which a new clip may reuse after an old one is freed. Comparing
    // the locked source with the clip asked for keeps it from getting the old clip's sound.
    if (it != cache.end() && it->second.source.lock() == clip) return it->second.clip;
    std::shared_ptr<MixerClip> made = MixerClip::convert(*clip, rate_, nullptr);
    cache[clip.get()] = CacheEntry{clip, made};
    return made;
}

// Does the costly conversion ahead of start() or playOneShot(), which then find it in the cache.
// Mixing never touches the cache, so this need not hold up mix().
void Mixer::prepare(const std::shared_ptr<const AudioClip>& clip)
{
    converted(clip);
}

void Mixer::start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, bool loop, double position, float volume)
{
    Voice* v = voices.find(id);
    if (!v) return;
    v->volume = unit(volume);
    v->loop = loop;
    v->paused = false;
    v->clip = converted(clip);
    // A null or empty clip leaves the voice silent. mixBlock() relies on this: a playing voice has
    // a clip with at least one frame.
    v->playing = v->clip && !v->clip->empty();
    if (!v->playing) return;
    v->frame = loop ? v->clip->loopFrameAt(position) : v->clip->frameAt(position);
    if (v->frame >= v->clip->frames()) v->playing = false;  // started at or past the end: nothing left to hear
}

void Mixer::pause(VoiceId id)
{
    if (Voice* v = voices.find(id); v && v->playing) v->paused = true;
}

void Mixer::resume(VoiceId id)
{
    if (Voice* v = voices.find(id)) v->paused = false;
}

void Mixer::stop(VoiceId id)
{
    if (Voice* v = voices.find(id)) {
        v->playing = false;
        v->paused = false;
        v->clip.reset();
    }
}

void Mixer::setVolume(VoiceId id, float volume)
{
    if (Voice* v = voices.find(id)) v->volume = unit(volume);
}

// The voice only sets how long the one-shot may live; its volume and pause state do not affect it.
void Mixer::playOneShot(VoiceId id, const std::shared_ptr<const AudioClip>& clip, float volume, float pan,
                        float lowpassHz)
{
    Voice* v = voices.find(id);
    if (!v) return;
    std::shared_ptr<MixerClip> sound = converted(clip);
    if (!sound || sound->empty()) return;
    // A free slot, else the one-shot nearest its end (a tail by then, the
    // quietest part of it): a new shot matters more than an old one's last echo.
    OneShot* slot = nullptr;
    // Used only when all slots are sounding: with 900 and 200 frames left, the one with 200 is
    // replaced.
    std::size_t leastLeft = 0;
    for (OneShot& s : oneShots) {
        if (!s.sounding) {
            slot = &s;
            break;
        }
        const std::size_t left = s.clip->frames() - s.frame;
        if (!slot || left < leastLeft) {
            slot = &s;
            leastLeft = left;
        }
    }
    OneShot& s = *slot;
    s = OneShot{};
    s.clip = std::move(sound);
    s.voice = static_cast<int>(voices.indexOf(*v));
    s.sounding = true;
    const float gain = unit(volume);
    const float side = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    if (channels_ >= 2) {
        // The far side fades out; the near side stays at full.
        s.gain[0] = gain * std::min(1.0f, 1.0f - side);
        // A pan of 0.25 gives 0.75 on the left and 1 on the right.
        s.gain[1] = gain * std::min(1.0f, 1.0f + side);
    } else {
        s.gain[0] = s.gain[1] = gain;
    }
    // Turns the cut-off into a per-frame smoothing factor: 1000 Hz at 48000 Hz gives about 0.123.
    // Zero, NaN or a cut-off near half the rate leaves the filter off.
    if (lowpassHz > 0.0f && lowpassHz < 0.45f * static_cast<float>(rate_))
        s.lowpass = 1.0f - static_cast<float>(std::exp(-2.0 * std::numbers::pi * lowpassHz / rate_));
}

void Mixer::setListenerEnabled(bool enabled)
{
    listener = enabled;
}

void Mixer::update(double)
{
    // mixBlock() only marks a finished one-shot as silent; its clip is let go here, which keeps
    // the freeing of memory out of the mixing call.
    for (OneShot& s : oneShots)
        if (!s.sounding && s.clip) s = OneShot{};
    // Voices and one-shots hold their own reference to the converted clip, so those still playing
    // outlast the cache entry.
    std::erase_if(cache, [](const auto& entry) { return entry.second.source.expired(); });
}

void Mixer::mix(std::int16_t* out, std::size_t frames)
{
    const auto width = static_cast<std::size_t>(channels_);
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlock);
        // While all is paused nothing advances, neither clip positions nor the limiter's envelope,
        // so sound picks up where it left off.
        if (allPaused) {
            std::fill(out, out + n * width, std::int16_t{0});
        } else {
            mixBlock(out, n);
        }
        out += n * width;
        frames -= n;
    }
}

void Mixer::mixBlock(std::int16_t* out, std::size_t frames)
{
    constexpr float fromInt = 1.0f / 32768.0f;
    const std::size_t sides = channels_ >= 2 ? 2 : 1;
    std::fill(bus.begin(), bus.begin() + static_cast<std::ptrdiff_t>(frames * sides), 0.0f);
    // Without a listener everything plays on unheard: the clips move on, nothing is added.
    const float heard = listener ? 1.0f : 0.0f;

    for (Voice& v : voices) {
        if (!v.playing || v.paused) continue;
        const MixerClip& clip = *v.clip;
        const std::size_t length = clip.frames();
        const float gain = v.volume * heard * fromInt;
        for (std::size_t i = 0; i < frames; ++i) {
            // Checked before reading, so a loop of 3 frames plays 0, 1, 2, 0. A voice that ends
            // exactly with the block is marked as stopped in the next one.
            if (v.frame >= length) {
                if (!v.loop) {
                    v.playing = false;
                    break;
                }
                v.frame = 0;
            }
            const std::int16_t* f = clip.frame(v.frame++);
            if (sides == 2) {
                bus[2 * i] += gain * f[0];
                // The last channel is the right side of a stereo clip and the sole channel of a
                // mono one.
                bus[2 * i + 1] += gain * f[clip.channels() - 1];
            } else {
                bus[i] += clip.channels() == 2 ? gain * 0.5f * (f[0] + f[1]) : gain * f[0];
            }
        }
    }

    for (OneShot& s : oneShots) {
        if (!s.sounding) continue;
        const MixerClip& clip = *s.clip;
        const std::size_t n = std::min(frames, clip.frames() - s.frame);
        const float a = s.lowpass;
        const float left = s.gain[0] * heard * fromInt;
        const float right = s.gain[1] * heard * fromInt;
        // One filter per channel of the clip, so a mono clip is filtered once
        // whichever sides it is panned to.
        for (std::size_t i = 0; i < n; ++i) {
            const std::int16_t* f = clip.frame(s.frame++);
            float x[2] = {static_cast<float>(f[0]), static_cast<float>(f[clip.channels() - 1])};
            if (a < 1.0f) {
                // Two one-pole stages: 12 dB an octave above the cut-off, as air and walls take the highs first.
                for (std::size_t c = 0; c < static_cast<std::size_t>(clip.channels()); ++c) {
                    // The state lives in the one-shot, so the filter runs on across blocks. From
                    // rest with a = 0.5, an input of 1000 gives 500 after the first stage and 250
                    // after the second.
                    float* z = s.state[c];
                    z[0] += a * (x[c] - z[0]);
                    z[1] += a * (z[0] - z[1]);
                    x[c] = z[1];
                }
                if (clip.channels() == 1) x[1] = x[0];
            }
            if (sides == 2) {
                bus[2 * i] += left * x[0];
                bus[2 * i + 1] += right * x[1];
            } else {
                bus[i] += left * 0.5f * (x[0] + x[1]);
            }
        }
        if (s.frame >= clip.frames()) s.sounding = false;
    }

    meter_.framesMixed += frames;
    const std::size_t width = static_cast<std::size_t>(channels_);
    auto write = [&](std::size_t i, float gain) {
        std::int16_t* o = out + i * width;
        for (std::size_t c = 0; c < sides; ++c) {
            // Full scale, 1.0, would become 32768, one more than 16 bits hold, so the value is
            // clamped before rounding.
            const float y = std::clamp(bus[sides * i + c] * gain * 32768.0f, -32768.0f, 32767.0f);
            o[c] = static_cast<std::int16_t>(std::lrint(y));
        }
        // Sound goes to two channels at most; the others must be zeroed because the buffer is not
        // cleared beforehand.
        for (std::size_t c = sides; c < width; ++c) o[c] = 0;
    };
    if (!limiting) {
        for (std::size_t i = 0; i < frames; ++i) write(i, 1.0f);
        return;
    }
    // The limiter: the envelope jumps to every peak above it, holds a moment,
    // then falls back; where it stands above the ceiling the frame is turned
    // down by ceiling / envelope, so what leaves is never louder than the ceiling.
    for (std::size_t i = 0; i < frames; ++i) {
        // One peak serves both sides, so they are turned down together and the stereo balance
        // holds.
        float peak = 0.0f;
        for (std::size_t c = 0; c < sides; ++c) {
            const float level = std::abs(bus[sides * i + c]);
            peak = std::max(peak, level);
            if (level >= 1.0f) ++meter_.samplesOver;
        }
        meter_.peakIn = std::max(meter_.peakIn, peak);
        if (peak >= envelope) {
            envelope = peak;
            holdLeft = holdFrames;
        } else if (holdLeft > 0) {
            --holdLeft;
        } else {
            // Taking the larger value keeps the envelope from falling below the current peak,
            // which is what makes the ceiling hold for each frame.
            envelope = std::max(peak, envelope * release);
        }
        const float gain = envelope > kCeiling ? kCeiling / envelope : 1.0f;
        meter_.lowestGain = std::min(meter_.lowestGain, gain);
        if (gain < 1.0f) ++meter_.framesLimited;
        write(i, gain);
    }
}

} // namespace engine
