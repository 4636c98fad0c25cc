#include "audio/audio_manager.h"

#include "engine/core/world.h"

engine::Ref<AudioManager> AudioManager::Instance;
bool AudioManager::IsSoundOn = true;
bool AudioManager::IsMusicOn = true;

void AudioManager::describe(engine::TypeBuilder<AudioManager>& t) {
    describeClips(t);
    t.field("SoundBtnEnabledImage", &AudioManager::SoundBtnEnabledImage)
        .field("SoundBtnDisabledImage", &AudioManager::SoundBtnDisabledImage)
        .field("MusicBtnEnabledImage", &AudioManager::MusicBtnEnabledImage)
        .field("MusicBtnDisabledImage", &AudioManager::MusicBtnDisabledImage)
        .op("PlayBtnSFX", &AudioManager::PlayBtnSFX)
        .op("StopSingle", &AudioManager::StopSingle)
        .op("StopSFx", &AudioManager::StopSFx)
        .op("StopExtraSFx", &AudioManager::StopExtraSFx)
        .op("ResumeBgSound", &AudioManager::ResumeBgSound)
        .op("SoundToggling", &AudioManager::SoundToggling)
        .op("MusicToggling", &AudioManager::MusicToggling);
}

void AudioManager::onCreate() {
    if (!Instance) {
        Instance = this;
        object().markSurviveLoads();
    } else {
        // The copy in a reloaded scene: the recorded manager plays on undisturbed.
        world().remove(&object());
    }
}

engine::Ref<engine::AudioSource> AudioManager::CheckNullAudioSource(const engine::Ref<engine::AudioSource>& audio,
                                                                    bool is3D) {
    if (audio) return audio;
    // A child of the manager's object, so it shares the manager's life across loads.
    engine::SceneObject& holder = world().createObject("AudioSource", &object());
    auto& source = holder.addComponent<engine::AudioSource>();
    if (is3D) source.spatialBlend = 1.0f;
    return &source;
}

void AudioManager::setAudioPref(engine::AudioSource& source, const Clip& clip, bool loop, float volume) {
    source.object().name = clip->name;
    source.playOnAwake = true;
    source.loop = loop;
    source.volume = volume;
    source.clip = clip;
}

void AudioManager::PlaySingleBg(const Clip& clip, float v, bool loop) {
    SoundSource = CheckNullAudioSource(SoundSource, false);
    engine::AudioSource& music = *SoundSource;
    if (IsMusicOn) {
        setAudioPref(music, clip, loop, v);
        // The position is a position in the clip: a newly prepared track is at 0
        // and starts, so the menu and the mission screens really change the
        // music; the same track goes on from where it is (or was paused).
        const bool sameTrack = music.playingClip() == clip.shared();
        if (!sameTrack || music.time() == 0.0) music.play();
        else music.unPause();
    } else {
        // Looping whatever was asked, so it plays on once music is turned on.
        setAudioPref(music, clip, true, v);
    }
}

void AudioManager::PlaySingleSfx(const Clip& clip, float v) {
    SfxSource = CheckNullAudioSource(SfxSource, false);
    engine::AudioSource& sfx = *SfxSource;
    if (IsSoundOn) {
        setAudioPref(sfx, clip, false, v);
        if (!sfx.isPlaying()) sfx.play();
    } else {
        setAudioPref(sfx, clip, true, v);
    }
}

void AudioManager::PlayBtnSFX(const engine::Ref<AudioClipsSource>& clip) {
    PlaySingleSfx(clip->GenericButtonClip, 100.0f);
}

void AudioManager::PlayOnShot(const Clip& clip, float v, const engine::Ref<engine::AudioSource>& source) {
    if (!IsSoundOn) return;
    const engine::Ref<engine::AudioSource> target = CheckNullAudioSource(source, false);
    target->playOneShot(clip, v);
}

void AudioManager::StopSingle() {
    if (SoundSource && SoundSource->isPlaying()) SoundSource->pause();
}

void AudioManager::StopSFx() {
    if (SfxSource) SfxSource->stop();
}

void AudioManager::StopExtraSFx(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->stop();
}

void AudioManager::ResumeBgSound() {
    if (IsMusicOn && SoundSource && !SoundSource->isPlaying()) SoundSource->play();
}

void AudioManager::SoundToggling(const engine::Ref<engine::Button>& button) {
    const bool on = !IsSoundOn;
    const engine::AssetRef<engine::Sprite>& image = on ? SoundBtnEnabledImage : SoundBtnDisabledImage;
    IsSoundOn = on;
    // Nothing stops or starts: an effect that plays goes on to its end.
    button->object().requireComponent<engine::Image>().sprite = image;
}

void AudioManager::MusicToggling(const engine::Ref<engine::Button>& button) {
    const engine::AssetRef<engine::Sprite>* image = nullptr;
    if (IsMusicOn) {
        IsMusicOn = false;
        StopSingle();
        image = &MusicBtnDisabledImage;
    } else {
        IsMusicOn = true;
        // Start, not resume: the prepared clip plays from its beginning.
        if (SoundSource && !SoundSource->isPlaying()) SoundSource->play();
        image = &MusicBtnEnabledImage;
    }
    button->object().requireComponent<engine::Image>().sprite = *image;
}
