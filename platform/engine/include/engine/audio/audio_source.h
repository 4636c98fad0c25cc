#pragma once
// The audio room: clips, sources, the listener, and the mixer and silent
// outputs that carry a source's commands to the device (audio_output.h). It
// uses data, core and services.
//
// Audio sources and the audio listener: the scene's side of sound.
//
// A source keeps its own playback state (which clip plays, looping, playing,
// paused, position) and drives one voice of world().audio(); the output only
// carries the commands out, so the state reads the same with the mixer and
// with the silent output. The position advances by the frame's unscaled time.
//
// Enabled and active: a source is heard only while its object is active and the
// component enabled. Hiding or disabling it holds it (silent, position frozen)
// without changing its state; showing or enabling it again lets it go on where
// it was. `playOnAwake` starts the clip when the object becomes active with
// the source enabled and nothing held.
//
// Changing `clip`, `loop` or `volume` never starts or stops playback: the clip
// and looping take effect at the next play(), the volume at once (next frame).
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/core/component.h"
#include "engine/data/field_codec.h"

namespace engine {

template <class T>
class TypeBuilder;
class Registry;

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;  // what play() starts
    bool loop = false;
    float volume = 1.0f;  // kept as given; played limited to 0..1
    bool playOnAwake = true;
    float spatialBlend = 0.0f;  // 0 flat, 1 fully positional (the output mixes everything flat for now)

    AudioSource() = default;
    // A spawned copy takes the fields; it starts silent with a voice of its own.
    AudioSource(const AudioSource& other);

    // Started and neither paused nor stopped, and not at the end of a one-time
    // clip. A held (hidden or disabled) source keeps reporting its state.
    bool isPlaying() const { return playing && !paused; }
    bool isPaused() const { return playing && paused; }
    // Seconds into the clip that plays (or was paused); 0 when stopped.
    double time() const { return position; }
    // The clip play() last started (the voice's clip), which may differ from `clip`.
    const std::shared_ptr<const AudioClip>& playingClip() const { return started; }

    // Starts `clip` from the beginning, replacing whatever played. Without a clip it stops.
    void play();
    // Keeps the position; unPause() goes on from there.
    void pause();
    void unPause();
    void resume() { unPause(); }
    // Stops and rewinds.
    void stop();
    // Plays `oneShot` once over whatever the source plays, at `volumeScale`
    // times the source's volume; the source's own clip and state are left
    // alone and isPlaying() does not count it. Dropped while the source is held.
    // `pan`: -1 left, 0 centre, 1 right; `lowpassHz` dulls a distant sound, 0
    // not at all (see AudioOutput::playOneShot).
    void playOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1.0f, float pan = 0.0f,
                     float lowpassHz = 0.0f);

    // The voice in world().audio(); 0 before the source's creation step.
    VoiceId voice() const { return voiceId; }

    static void describe(TypeBuilder<AudioSource>& t);

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;
    void onEnabledChanged() override;

private:
    void syncActivity();
    void startVoice();
    float playedVolume() const;

    VoiceId voiceId = 0;
    std::shared_ptr<const AudioClip> started;
    bool startedLoop = false;
    bool playing = false;
    bool paused = false;
    double position = 0.0;
    bool audible = false;  // object active and component enabled, as last seen
    bool objectWasActive = false;
    float sentVolume = 1.0f;
};

// What the scene hears with. The world hears while at least one listener is
// enabled on an active object; once the last one is disabled, hidden or removed,
// nothing is heard (voices go on playing unheard). A world that never had a
// listener leaves the output as it was made (hearing).
class AudioListener : public Component {
public:
    void onCreate() override;
    void onEnabledChanged() override;
    void onDestroy() override;

private:
    void refresh();
};

// The audio types scene data can name: sources, the listener, clips.
void registerAudioTypes(Registry& registry);

}  // namespace engine
