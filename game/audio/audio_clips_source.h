#pragma once
// The clip catalogue: the game's named audio clips, set in the scene data.
// The first catalogue created records itself as the shared one; it lives and
// dies with its scene, and the next catalogue created after that takes over.
#include "engine/audio/audio_clip.h"
#include "engine/data/registry.h"

class AudioClipsSource : public engine::Component {
public:
    using Clip = engine::AssetRef<engine::AudioClip>;

    // Music Clips
    Clip MainMenuClip;
    Clip LevelSelectionClip;
    Clip GamePlayClip;
    Clip WeaponSelectionClip;
    Clip backgroundMusic;
    Clip PlayButtonClick;
    Clip CloseButtonClip;
    Clip GenericButtonClip;
    Clip LevelFailedClip;
    Clip LevelSuccessClip;
    Clip AchievementUnlockedClip;
    Clip JumpScars;
    Clip typewritterEfect;
    Clip grab;

    // The shared catalogue; always exactly an AudioClipsSource, never a subclass.
    static engine::Ref<AudioClipsSource> Instance;

    static void describe(engine::TypeBuilder<AudioClipsSource>& t) { describeClips(t); }

    void onCreate() override;

protected:
    // The fourteen clip fields, for this type and the types that extend it.
    template <class T>
    static void describeClips(engine::TypeBuilder<T>& t) {
        t.field("MainMenuClip", &AudioClipsSource::MainMenuClip)
            .field("LevelSelectionClip", &AudioClipsSource::LevelSelectionClip)
            .field("GamePlayClip", &AudioClipsSource::GamePlayClip)
            .field("WeaponSelectionClip", &AudioClipsSource::WeaponSelectionClip)
            .field("backgroundMusic", &AudioClipsSource::backgroundMusic)
            .field("PlayButtonClick", &AudioClipsSource::PlayButtonClick)
            .field("CloseButtonClip", &AudioClipsSource::CloseButtonClip)
            .field("GenericButtonClip", &AudioClipsSource::GenericButtonClip)
            .field("LevelFailedClip", &AudioClipsSource::LevelFailedClip)
            .field("LevelSuccessClip", &AudioClipsSource::LevelSuccessClip)
            .field("AchievementUnlockedClip", &AudioClipsSource::AchievementUnlockedClip)
            .field("JumpScars", &AudioClipsSource::JumpScars)
            .field("typewritterEfect", &AudioClipsSource::typewritterEfect)
            .field("grab", &AudioClipsSource::grab);
    }
};
