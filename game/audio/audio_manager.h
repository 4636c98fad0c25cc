#pragma once
// The audio manager: the game's music and interface sounds.
//
// One live manager survives scene loads; a copy that arrives with a reloaded
// scene removes its own object at creation, so the music plays on. Music plays
// on one source and effects on another, each made (as a child object) the
// first time it is needed. Two class-wide switches, on at every start and never
// saved, turn effects (`IsSoundOn`) and music (`IsMusicOn`) on and off; the
// settings buttons flip them and swap their own images.
//
// Every sound here is flat (not positional); callers pass 100 as the volume,
// which plays at full volume.
#include "audio/audio_clips_source.h"

#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "engine/ui/ui.h"

class AudioManager : public AudioClipsSource {
public:
    static engine::Ref<AudioManager> Instance;

    engine::AssetRef<engine::Sprite> SoundBtnEnabledImage;
    engine::AssetRef<engine::Sprite> SoundBtnDisabledImage;
    engine::AssetRef<engine::Sprite> MusicBtnEnabledImage;
    engine::AssetRef<engine::Sprite> MusicBtnDisabledImage;
    // Made on first use and kept for the manager's life; not scene data.
    engine::Ref<engine::AudioSource> SfxSource;
    engine::Ref<engine::AudioSource> SoundSource;

    static bool IsSoundOn;  // sound effects
    static bool IsMusicOn;

    // Music: prepares the music source with `clip`; with music on it starts
    // (at position 0) or goes on where it was paused; with music off it only
    // prepares, looping, for MusicToggling to start later.
    void PlaySingleBg(const Clip& clip, float v, bool loop);
    // An effect: with effects on, prepared once-only and started unless the
    // source is still playing; with effects off, only prepared (looping).
    void PlaySingleSfx(const Clip& clip, float v);
    void PlayBtnSFX(const engine::Ref<AudioClipsSource>& clip);
    // With effects on, plays `clip` once at `v` over whatever `source` plays
    // (a source is made when `source` is empty, and not kept).
    void PlayOnShot(const Clip& clip, float v, const engine::Ref<engine::AudioSource>& source);
    // Pauses the music if it plays; the only way music is paused.
    void StopSingle();
    void StopSFx();
    void StopExtraSFx(const engine::Ref<engine::AudioSource>& source);
    // With music on, starts the music source again if it is not playing.
    void ResumeBgSound();
    void SoundToggling(const engine::Ref<engine::Button>& button);
    void MusicToggling(const engine::Ref<engine::Button>& button);

    static void describe(engine::TypeBuilder<AudioManager>& t);

    // Takes the place of the catalogue's creation step: a manager is never the shared catalogue.
    void onCreate() override;

private:
    engine::Ref<engine::AudioSource> CheckNullAudioSource(const engine::Ref<engine::AudioSource>& audio, bool is3D);
    void setAudioPref(engine::AudioSource& source, const Clip& clip, bool loop, float volume);
};
