#pragma once
// The sound manager: a self-contained player beside the audio manager, with an
// effects source and a background-music source on its own object and one
// sounds flag that gates its play operations. The flag starts from the saved
// setting "sounds_settings_key"; the settings switch (`EnableSounds`) saves it,
// a temporary `Pause` / `Resume` does not.
//
// `MusicEnabled` and `EffectsEnabled` switch one source each and leave the
// sounds flag alone; a source plays only while the sounds flag and its own flag
// are both on.
#include "audio/singleton.h"

#include "engine/audio/audio_source.h"
#include "engine/data/registry.h"

class SoundManager : public Singleton<SoundManager> {
public:
    using Clip = engine::AssetRef<engine::AudioClip>;

    static constexpr const char* SoundSettingsKey = "sounds_settings_key";

    Clip _defaultBGClip;
    bool _soundEnabled = true;
    bool _effectEnabled = true;
    bool _musicEnabled = true;  // scene data may start with music off
    engine::Ref<engine::AudioSource> _BGAudioSource;
    engine::Ref<engine::AudioSource> _FGAudioSource;
    float _effectsVolume = 0.0f;  // last set, never below 0
    float _musicVolume = 0.0f;

    // Properties.
    bool EnableSounds() const { return _soundEnabled; }
    void EnableSounds(bool value);  // the settings switch: saved at once
    bool MusicEnabled() const { return _musicEnabled; }
    void MusicEnabled(bool value);
    bool EffectsEnabled() const { return _effectEnabled; }
    void EffectsEnabled(bool value);
    void EffectsVolume(float value);
    void MusicVolume(float value);
    const Clip& DefaultBGClip() const { return _defaultBGClip; }
    void DefaultBGClip(const Clip& value) { _defaultBGClip = value; }

    bool IsEffectsPlaying() const;
    void Play();
    void PlayBackgroundMusic(const Clip& _clip);
    void PlayEffect(const Clip& _clip);               // one-shot over the effects source
    void PlayEffect(const Clip& _clip, bool status);  // not gated by the sounds flag
    void PlayVocal(const Clip& _clip);
    void StopEffect(const Clip& _clip);
    void Pause();  // sounds off for now; the saved setting is left alone
    void Resume();

    static void describe(engine::TypeBuilder<SoundManager>& t);

    void onCreate() override;

private:
    void PersistSetting();
    void setSounds(bool value);
    void applySourceStates();
};
