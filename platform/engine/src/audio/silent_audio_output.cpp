/*
 * Tracks what each voice would be playing without producing any sound. start() and the other
 * setters write into the voice's slot, update() moves the positions on by the time it is given,
 * and voice() exposes the result for reading. Calls for a voice that is not found change nothing.
 */
#include "engine/audio/audio_output.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float clampVolume(float volume)
{
    // std::clamp passes NaN through, so NaN is turned into silence first.
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

const VoiceState* SilentAudioOutput::voice(VoiceId voice) const
{
    const Slot* s = slots.find(voice);
    return s ? &s->state : nullptr;
}

VoiceId SilentAudioOutput::createVoice()
{
    return slots.create();
}

void SilentAudioOutput::destroyVoice(VoiceId voice)
{
    if (Slot* s = slots.find(voice)) slots.destroy(*s);  // lets go of the clips
}

void SilentAudioOutput::start(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop,
                              double position, float volume)
{
    Slot* s = slots.find(voice);
    if (!s) return;
    VoiceState& v = s->state;
    v.clip = clip;
    v.loop = loop;
    v.volume = clampVolume(volume);
    v.position = std::isfinite(position) ? std::max(0.0, position) : 0.0;
    // A null clip still resets the voice and counts as a start, but leaves it not playing.
    v.playing = clip != nullptr;
    v.paused = false;
    ++v.starts;
}

void SilentAudioOutput::pause(VoiceId voice)
{
    // Only a playing voice takes a pause, so none is left over on a stopped one.
    if (Slot* s = slots.find(voice); s && s->state.playing) s->state.paused = true;
}

void SilentAudioOutput::resume(VoiceId voice)
{
    if (Slot* s = slots.find(voice)) s->state.paused = false;
}

void SilentAudioOutput::stop(VoiceId voice)
{
    if (Slot* s = slots.find(voice)) {
        s->state.playing = false;
        s->state.paused = false;
    }
}

void SilentAudioOutput::setVolume(VoiceId voice, float volume)
{
    if (Slot* s = slots.find(voice)) s->state.volume = clampVolume(volume);
}

void SilentAudioOutput::playOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, float volume,
                                    float pan, float lowpassHz)
{
    Slot* s = slots.find(voice);
    if (!s || !clip) return;
    // One-shots are only recorded; the clip, position and playing flag set by start() stay as they
    // are.
    ++s->state.oneShots;
    s->state.lastOneShot = clip;
    s->state.lastOneShotVolume = clampVolume(volume);
    s->state.lastOneShotPan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    // Zero, negative and NaN cutoffs are all stored as 0.
    s->state.lastOneShotLowpass = lowpassHz > 0.0f ? lowpassHz : 0.0f;
    ++oneShots;
}

void SilentAudioOutput::setListenerEnabled(bool enabled)
{
    listener = enabled;
}

void SilentAudioOutput::update(double unscaledDt)
{
    if (allPaused_ || !(unscaledDt > 0.0) || !std::isfinite(unscaledDt)) return;
    for (Slot& s : slots) {
        VoiceState& v = s.state;
        if (!s.used || !v.playing || v.paused || !v.clip) continue;
        const double length = v.clip->length;
        v.position += unscaledDt;
        if (v.position < length) continue;
        if (v.loop && length > 0.0) {
            // Keeps the overshoot: with length 2.0, position 1.9 plus a step of 0.3 gives 2.2,
            // which wraps to 0.2.
            v.position = std::fmod(v.position, length);
        } else {
            // A zero-length clip ends here even when looping, since fmod by zero would give NaN.
            v.position = length;
            v.playing = false;
        }
    }
}

} // namespace engine
