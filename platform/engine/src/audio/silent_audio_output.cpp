#include "engine/audio/audio_output.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A voice id packs the slot (plus one, so 0 stays invalid) in the low half and
// the slot's generation in the high half, so an id kept after destroyVoice()
// does not reach the next voice that takes the slot.
constexpr std::uint32_t slotBits = 16;
constexpr std::uint32_t slotMask = (1u << slotBits) - 1u;
constexpr std::size_t maxSlots = slotMask;

float clampVolume(float volume)
{
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

SilentAudioOutput::Slot* SilentAudioOutput::find(VoiceId voice)
{
    return const_cast<Slot*>(static_cast<const SilentAudioOutput*>(this)->find(voice));
}

const SilentAudioOutput::Slot* SilentAudioOutput::find(VoiceId voice) const
{
    const std::uint32_t slot = voice & slotMask;
    if (slot == 0 || slot > slots.size()) return nullptr;
    const Slot& s = slots[slot - 1];
    return s.used && s.generation == (voice >> slotBits) ? &s : nullptr;
}

const VoiceState* SilentAudioOutput::voice(VoiceId voice) const
{
    const Slot* s = find(voice);
    return s ? &s->state : nullptr;
}

VoiceId SilentAudioOutput::createVoice()
{
    std::uint32_t index = 0;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        if (slots.size() >= maxSlots) return 0;
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
        // Room for every slot on the free list, so destroyVoice() never allocates.
        freeSlots.reserve(slots.capacity());
    }
    Slot& s = slots[index];
    s.used = true;
    s.state = VoiceState{};
    ++live;
    return (s.generation << slotBits) | (index + 1);
}

void SilentAudioOutput::destroyVoice(VoiceId voice)
{
    Slot* s = find(voice);
    if (!s) return;
    s->used = false;
    s->state = VoiceState{};  // lets go of the clips
    s->generation = (s->generation + 1) & slotMask;
    freeSlots.push_back(static_cast<std::uint32_t>(s - slots.data()));
    --live;
}

void SilentAudioOutput::start(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop,
                              double position, float volume)
{
    Slot* s = find(voice);
    if (!s) return;
    VoiceState& v = s->state;
    v.clip = clip;
    v.loop = loop;
    v.volume = clampVolume(volume);
    v.position = std::isfinite(position) ? std::max(0.0, position) : 0.0;
    v.playing = clip != nullptr;
    v.paused = false;
    ++v.starts;
}

void SilentAudioOutput::pause(VoiceId voice)
{
    if (Slot* s = find(voice); s && s->state.playing) s->state.paused = true;
}

void SilentAudioOutput::resume(VoiceId voice)
{
    if (Slot* s = find(voice)) s->state.paused = false;
}

void SilentAudioOutput::stop(VoiceId voice)
{
    if (Slot* s = find(voice)) {
        s->state.playing = false;
        s->state.paused = false;
    }
}

void SilentAudioOutput::setVolume(VoiceId voice, float volume)
{
    if (Slot* s = find(voice)) s->state.volume = clampVolume(volume);
}

void SilentAudioOutput::playOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, float volume,
                                    float pan, float lowpassHz)
{
    Slot* s = find(voice);
    if (!s || !clip) return;
    ++s->state.oneShots;
    s->state.lastOneShot = clip;
    s->state.lastOneShotVolume = clampVolume(volume);
    s->state.lastOneShotPan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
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
            v.position = std::fmod(v.position, length);
        } else {
            v.position = length;
            v.playing = false;
        }
    }
}

} // namespace engine
