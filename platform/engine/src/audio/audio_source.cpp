#include "engine/audio/audio_source.h"

#include "engine/audio/audio_output.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/data/registry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float clampUnit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

// The audio output's clock: voices play on by real time once a frame. Made by
// the first source, since every voice belongs to one.
class AudioClock final : public WorldPart {
public:
    explicit AudioClock(World& world) : world_(world) {}
    void onAudioPhase(double unscaledDelta) override { world_.audio().update(unscaledDelta); }

private:
    World& world_;
};

}  // namespace

// --- AudioSource -------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip(other.clip), loop(other.loop), volume(other.volume), playOnAwake(other.playOnAwake),
      spatialBlend(other.spatialBlend) {}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .op("Play", &AudioSource::play)
        .op("Pause", &AudioSource::pause)
        .op("UnPause", &AudioSource::unPause)
        .op("Stop", &AudioSource::stop);
}

float AudioSource::playedVolume() const { return clampUnit(volume); }

// Hands the source's state to its voice: the clip from the current position,
// held (paused) unless the source is audible and not paused.
void AudioSource::startVoice() {
    if (!voiceId) return;
    AudioOutput& out = world().audio();
    sentVolume = volume;
    out.start(voiceId, started, startedLoop, position, playedVolume());
    if (!audible || paused) out.pause(voiceId);
}

void AudioSource::play() {
    started = clip.shared();
    if (!started) {
        stop();
        return;
    }
    startedLoop = loop;
    position = 0.0;
    playing = true;
    paused = false;
    startVoice();
}

void AudioSource::pause() {
    if (!playing || paused) return;
    paused = true;
    if (voiceId) world().audio().pause(voiceId);
}

void AudioSource::unPause() {
    if (!playing || !paused) return;
    paused = false;
    if (voiceId && audible) world().audio().resume(voiceId);
}

void AudioSource::stop() {
    playing = false;
    paused = false;
    position = 0.0;
    if (voiceId) world().audio().stop(voiceId);
}

void AudioSource::playOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale, float pan, float lowpassHz) {
    if (!oneShot || !voiceId || !audible) return;
    const float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    world().audio().playOneShot(voiceId, oneShot.shared(), clampUnit(playedVolume() * scale), pan, lowpassHz);
}

void AudioSource::onCreate() {
    world().part<AudioClock>();
    voiceId = world().audio().createVoice();
    // play() may have been called before the object was first shown.
    if (playing) startVoice();
    syncActivity();
}

void AudioSource::onEnabledChanged() {
    if (created()) syncActivity();
}

void AudioSource::syncActivity() {
    const bool objectActive = object().activeInHierarchy();
    const bool becameActive = objectActive && !objectWasActive;
    objectWasActive = objectActive;
    const bool nowAudible = objectActive && enabled();
    if (nowAudible == audible) return;
    audible = nowAudible;
    AudioOutput& out = world().audio();
    if (!audible) {
        if (playing && !paused) out.pause(voiceId);
        return;
    }
    if (playing) {
        if (!paused) out.resume(voiceId);
    } else if (becameActive && playOnAwake && clip) {
        play();
    }
}

void AudioSource::onUpdate() {
    // Runs only while audible; held sources keep their position.
    if (!(volume == sentVolume)) {
        sentVolume = volume;
        world().audio().setVolume(voiceId, playedVolume());
    }
    if (!playing || paused) return;
    position += world().time().unscaledDelta;
    const double length = started->length;
    if (position < length) return;
    if (startedLoop && length > 0.0) {
        position = std::fmod(position, length);
    } else {
        // The output ends the voice by itself at the same point.
        playing = false;
        position = 0.0;
    }
}

void AudioSource::onDestroy() {
    if (voiceId) world().audio().destroyVoice(voiceId);
    voiceId = 0;
    playing = false;
    paused = false;
}

// --- AudioListener -----------------------------------------------------------------------

void AudioListener::onCreate() { refresh(); }

void AudioListener::onEnabledChanged() {
    if (created()) refresh();
}

void AudioListener::onDestroy() { refresh(); }

void AudioListener::refresh() {
    // Only on changes, never per frame: a scan of the loaded scenes is cheap enough.
    // findAll skips objects being removed, this one included when it is destroyed.
    bool hearing = false;
    for (const AudioListener* l : world().findAll<AudioListener>())
        if (l->enabled()) {
            hearing = true;
            break;
        }
    world().audio().setListenerEnabled(hearing);
}

}  // namespace engine
