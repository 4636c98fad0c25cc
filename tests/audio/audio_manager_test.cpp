// The clip catalogue and the audio manager: music and effect sources made on
// demand, the two switches and their button images, one manager surviving
// scene loads, and the shared catalogue.
#include "audio_fixture.h"

#include "engine/ui/image.h"

using namespace test;
using engine::AudioSource;

namespace {

// The work is in the constructor, so declaring one of these is enough to reset. It undoes nothing
// when it goes: what a test leaves behind stays until the next reset.
struct ResetAudio {
    ResetAudio() { resetAudioClassState(); }
};

// The menu scene of tests/data/audio_content: an audio manager, a catalogue and
// the sound, music and play buttons under "Canvas".
struct Menu {
    // Members are built in order, so the reset runs before the harness exists and before the
    // constructor body loads the scene. After the load it would wipe the Instance that the scene's
    // manager has just recorded.
    ResetAudio reset;
    Harness h{{}, audioContentDir()};
    // Taken from Instance once the scene is loaded, and owned by the world. It is null when no
    // manager recorded itself.
    AudioManager* manager = nullptr;

    Menu() {
        h.loadScene("Menu");
        manager = AudioManager::Instance.get();
        // gtest's fatal assertions cannot be used in a constructor, so this records a failure and
        // construction goes on.
        if (!manager) ADD_FAILURE() << "the menu's audio manager did not record itself";
    }
    // Volume 100 is deliberately far above full. The tests check that the source keeps 100 while
    // its voice plays at 1.
    void playMenuMusic(bool loop = true) { manager->PlaySingleBg(manager->MainMenuClip, 100.0f, loop); }
    // This and the accessors below need a source that has already been made, so a test calls them
    // after something has played or been prepared. Before that the Ref is empty and must not be
    // dereferenced.
    AudioSource& music() { return *manager->SoundSource; }
    AudioSource& sfx() { return *manager->SfxSource; }
    const engine::VoiceState& musicVoice() { return voiceOf(h, manager->SoundSource); }
    const engine::VoiceState& sfxVoice() { return voiceOf(h, manager->SfxSource); }
    std::string image(const std::string& path) {
        auto* i = h.object(path).getComponent<engine::Image>();
        return i && i->sprite ? i->sprite->name : "<none>";
    }
};

// Menu is kept apart from ::testing::Test so that a plain TEST can also build several of them in a
// loop. Here each TEST_F gets a new one.
struct AudioManagerTest : ::testing::Test, Menu {};

}  // namespace

TEST_F(AudioManagerTest, SourcesAreMadeOnFirstUseAsFlatChildrenNamedAfterTheirClip) {
    // Loading the scene makes no source by itself.
    EXPECT_FALSE(manager->SoundSource);
    EXPECT_FALSE(manager->SfxSource);
    playMenuMusic();
    ASSERT_TRUE(manager->SoundSource);
    EXPECT_FALSE(manager->SfxSource) << "each source is made by its own first use";
    ASSERT_TRUE(h.click("Canvas/Play"));
    ASSERT_TRUE(manager->SfxSource);

    // One row for each source, so music and effects go through the same checks and differ just in
    // clip name and looping.
    struct Expect {
        AudioSource* source;
        const engine::VoiceState* voice;
        const char* clip;
        bool loop;
    };
    // The rows take addresses through music() and sfx(), which is why both sources are asserted to
    // exist before the list is built.
    for (const Expect& e :
         {Expect{&music(), &musicVoice(), "main_menu", true}, Expect{&sfx(), &sfxVoice(), "generic_button", false}}) {
        SCOPED_TRACE(e.clip);
        EXPECT_EQ(e.source->object().parent(), &manager->object());
        EXPECT_EQ(e.source->object().name, e.clip);
        EXPECT_TRUE(e.source->playOnAwake);
        EXPECT_FLOAT_EQ(e.source->spatialBlend, 0.0f);
        EXPECT_EQ(e.source->loop, e.loop);
        EXPECT_FLOAT_EQ(e.source->volume, 100.0f) << "kept as given";
        EXPECT_TRUE(e.source->isPlaying());
        EXPECT_EQ(nameOf(e.voice->clip), e.clip);
        EXPECT_EQ(e.voice->loop, e.loop);
        EXPECT_FLOAT_EQ(e.voice->volume, 1.0f) << "and played at full volume";
        EXPECT_EQ(e.voice->starts, 1);
    }

    // The same track again while it plays goes on where it is.
    h.runSeconds(0.5);
    // The address is kept so that a source made anew under the same name would still be noticed.
    const AudioSource* first = manager->SoundSource.get();
    playMenuMusic();
    EXPECT_EQ(manager->SoundSource.get(), first) << "the source is made once";
    EXPECT_EQ(musicVoice().starts, 1);
    // A restart would have put the time back to 0 and raised starts to 2.
    EXPECT_NEAR(music().time(), 0.5, 1e-9);
}

TEST_F(AudioManagerTest, MusicOffPausesAndMusicOnStartsFromTheBeginning) {
    playMenuMusic();
    // A full second of play separates the two outcomes below: resuming would go on from 1.0,
    // starting again goes back to 0.
    h.runSeconds(1.0);
    ASSERT_TRUE(h.click("Canvas/Music"));
    EXPECT_FALSE(AudioManager::IsMusicOn);
    EXPECT_EQ(image("Canvas/Music"), "music_off");
    EXPECT_FALSE(music().isPlaying());
    EXPECT_TRUE(musicVoice().paused);
    EXPECT_NEAR(music().time(), 1.0, 1e-9) << "paused where it was";
    h.runSeconds(0.5);

    ASSERT_TRUE(h.click("Canvas/Music"));
    EXPECT_TRUE(AudioManager::IsMusicOn);
    EXPECT_EQ(image("Canvas/Music"), "music_on");
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(musicVoice().starts, 2) << "a start, not a resume";
    EXPECT_FALSE(musicVoice().paused);
    EXPECT_DOUBLE_EQ(musicVoice().position, 0.0);
    EXPECT_DOUBLE_EQ(music().time(), 0.0);
    EXPECT_TRUE(AudioManager::IsSoundOn) << "each switch on its own";
}

TEST(AudioManagerMusicOff, PlaySingleBgPreparesTheClipLoopingAndSilentForMusicOnToStart) {
    // The false pass is the telling one: with music off the loop argument is not followed, and the
    // source loops all the same.
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "asked to loop" : "asked not to loop");
        // A new Menu each pass puts the switches back on, so the first click below turns music off
        // both times.
        Menu m;
        ASSERT_TRUE(m.h.click("Canvas/Music"));
        m.playMenuMusic(loop);
        ASSERT_TRUE(m.manager->SoundSource);
        EXPECT_EQ(nameOf(m.music().clip), "main_menu");
        EXPECT_TRUE(m.music().loop) << "looping whatever was asked";
        EXPECT_FALSE(m.music().isPlaying());
        m.h.runSeconds(0.5);
        // The voice exists already, since voiceOf would otherwise fail the test, but it has never
        // been started.
        EXPECT_EQ(m.musicVoice().starts, 0) << "nothing plays";

        // The click starts the clip prepared above without another PlaySingleBg, and it keeps the
        // loop set while music was off.
        ASSERT_TRUE(m.h.click("Canvas/Music"));
        EXPECT_TRUE(m.music().isPlaying());
        EXPECT_EQ(nameOf(m.musicVoice().clip), "main_menu");
        EXPECT_TRUE(m.musicVoice().loop);
        EXPECT_TRUE(m.musicVoice().playing);
    }
}

TEST_F(AudioManagerTest, EffectsOffLeavesTheButtonClipPreparedLoopingAndSilent) {
    ASSERT_TRUE(h.click("Canvas/Sound"));
    EXPECT_FALSE(AudioManager::IsSoundOn);
    EXPECT_EQ(image("Canvas/Sound"), "sound_off");
    // With effects off the click still makes the source and gives it the clip, but sets loop to
    // true, where a played effect has false.
    ASSERT_TRUE(h.click("Canvas/Play"));
    ASSERT_TRUE(manager->SfxSource);
    EXPECT_EQ(nameOf(sfx().clip), "generic_button");
    EXPECT_TRUE(sfx().loop);
    EXPECT_FALSE(sfx().isPlaying());

    ASSERT_TRUE(h.click("Canvas/Sound"));
    EXPECT_EQ(image("Canvas/Sound"), "sound_on");
    // A frame passes before counting, so a start put off until the next update would be caught
    // too.
    h.step();
    EXPECT_EQ(sfxVoice().starts, 0) << "turning effects on plays nothing by itself";

    ASSERT_TRUE(h.click("Canvas/Play"));
    // Playing with effects on overwrites the loop left over from the silent click, so the button
    // sound does not repeat.
    EXPECT_FALSE(sfx().loop);
    EXPECT_TRUE(sfx().isPlaying());
    EXPECT_EQ(sfxVoice().starts, 1);
    EXPECT_FALSE(sfxVoice().loop);
}

TEST_F(AudioManagerTest, AnEffectStillPlayingIsNeitherRestartedNorCut) {
    ASSERT_TRUE(h.click("Canvas/Play"));
    // No time passes after the click, so the first effect is still sounding. The source then names
    // the new clip while its voice goes on with the old one, and the checks below read both sides.
    manager->PlaySingleSfx(manager->PlayButtonClick, 100.0f);
    EXPECT_EQ(nameOf(sfx().clip), "play_button_click") << "the clip is replaced";
    EXPECT_EQ(sfx().object().name, "play_button_click");
    EXPECT_EQ(sfxVoice().starts, 1) << "but no new start is issued";
    EXPECT_EQ(nameOf(sfxVoice().clip), "generic_button");

    // Unlike the music switch, this one does not pause what is already playing.
    ASSERT_TRUE(h.click("Canvas/Sound"));  // effects off
    EXPECT_TRUE(sfx().isPlaying());
    EXPECT_TRUE(sfxVoice().playing);
    EXPECT_FALSE(sfxVoice().paused);
    h.runSeconds(0.1);  // the 0.05 s click ends by itself
    EXPECT_FALSE(sfx().isPlaying());
}

TEST_F(AudioManagerTest, ASecondManagerRemovesItselfAndTheMusicPlaysOnAcrossLoads) {
    playMenuMusic();
    h.step(3);
    // A reference of its own, separate from the manager's field, shows that the source itself
    // outlives each load and that the field still points to it.
    const engine::Ref<AudioSource> source = manager->SoundSource;
    const engine::SceneObject* managerObject = &manager->object();

    for (const char* scene : {"Mission", "Menu"}) {
        SCOPED_TRACE(scene);
        // Three steps have played before the first load. That load's frame makes four and the two
        // steps at the end of the pass six, so the second pass starts from six.
        const double before = source->time();
        ASSERT_TRUE(h.world().loadScene(scene));
        h.step();  // the load applies at the end of this frame
        ASSERT_EQ(h.world().activeSceneName(), scene);
        EXPECT_EQ(AudioManager::Instance.get(), manager);
        // Comparing with a one-element list checks both that one manager is left and that it is
        // the original.
        EXPECT_EQ(h.world().findAll<AudioManager>(), std::vector<AudioManager*>{manager})
            << "the scene's copy removed its own object";
        EXPECT_EQ(h.world().findPath("AudioManager"), managerObject);
        ASSERT_TRUE(source);
        EXPECT_EQ(manager->SoundSource, source);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(voiceOf(h, source).starts, 1);
        EXPECT_FALSE(voiceOf(h, source).paused);
        EXPECT_NEAR(source->time(), before + kStep, 1e-9) << "no gap: the frame of the load played on";
        h.step(2);
    }
}

TEST_F(AudioManagerTest, TheSharedCatalogueIsAPlainCatalogueAndPassesToTheNextScene) {
    ASSERT_TRUE(AudioClipsSource::Instance);
    EXPECT_EQ(AudioClipsSource::Instance->object().name, "MenuClips")
        << "the manager, first in the file, is a catalogue too but never the shared one";
    // typeid on the dereferenced object gives its dynamic type, so a class derived from the
    // catalogue, such as the manager, would fail here.
    EXPECT_EQ(typeid(*AudioClipsSource::Instance.get()), typeid(AudioClipsSource));

    auto& extra = h.world().createObject("Extra").addComponent<AudioClipsSource>();
    EXPECT_NE(AudioClipsSource::Instance.get(), &extra) << "a live catalogue is not replaced";

    // The shared catalogue goes with its scene, which lets the next scene's own take the empty
    // place.
    h.loadScene("Mission");
    ASSERT_TRUE(AudioClipsSource::Instance);
    EXPECT_EQ(AudioClipsSource::Instance->object().name, "MissionClips");

    // A scene with a manager and no catalogue leaves the shared one empty.
    ResetAudio reset;
    // The fixture's world is still alive and had filled both Instance pointers. The reset just
    // above empties them, so the checks below see what this second world recorded.
    Harness alone({}, audioContentDir());
    alone.loadText(R"({"objects": [{"name": "AudioManager", "components": [{"type": "AudioManager"}]}]})");
    EXPECT_TRUE(AudioManager::Instance);
    EXPECT_FALSE(AudioClipsSource::Instance);
}

TEST_F(AudioManagerTest, AFreshSceneShowsItsOwnButtonImagesWhateverTheSwitchesHold) {
    ASSERT_TRUE(h.click("Canvas/Sound"));
    ASSERT_TRUE(h.click("Canvas/Music"));
    EXPECT_EQ(image("Canvas/Sound"), "sound_off");
    EXPECT_EQ(image("Canvas/Music"), "music_off");
    // Going through another scene builds the menu's buttons anew instead of reading the ones that
    // were clicked.
    h.loadScene("Mission");
    h.loadScene("Menu");
    EXPECT_FALSE(AudioManager::IsSoundOn) << "the switches hold across loads";
    EXPECT_FALSE(AudioManager::IsMusicOn);
    // The image changes on a click and is not set from the switch at load, so the switch can be
    // off while its button shows the "on" image.
    EXPECT_EQ(image("Canvas/Sound"), "sound_on");
    EXPECT_EQ(image("Canvas/Music"), "music_on");
}

TEST_F(AudioManagerTest, StopResumeAndExtraSourceOperations) {
    playMenuMusic();
    h.runSeconds(0.5);
    manager->StopSingle();
    EXPECT_TRUE(music().isPaused());
    manager->StopSingle();  // already paused: nothing more
    EXPECT_NEAR(music().time(), 0.5, 1e-9);

    // ResumeBgSound follows the music switch, like every other music operation.
    AudioManager::IsMusicOn = false;
    // The switch was set directly because clicking the button would itself pause or start the
    // music and disturb the count of starts.
    manager->ResumeBgSound();
    EXPECT_EQ(musicVoice().starts, 1);
    AudioManager::IsMusicOn = true;
    AudioManager::IsSoundOn = false;
    manager->ResumeBgSound();
    // Although the music was paused at 0.5 s, this counts as a new start and not as a resume.
    EXPECT_EQ(musicVoice().starts, 2) << "music on starts it again, whatever the effects switch";
    EXPECT_TRUE(music().isPlaying());
    AudioManager::IsSoundOn = true;

    // PlayOnShot plays its clip once over the given source, or over a new one.
    const std::size_t voices = h.audio().voiceCount();
    manager->PlayOnShot(manager->PlayButtonClick, 100.0f, manager->SoundSource);
    EXPECT_EQ(musicVoice().oneShots, 1);
    EXPECT_EQ(nameOf(musicVoice().lastOneShot), "play_button_click");
    EXPECT_FLOAT_EQ(musicVoice().lastOneShotVolume, 1.0f);
    EXPECT_EQ(nameOf(music().clip), "main_menu") << "the source's clip is left alone";
    manager->PlayOnShot(manager->PlayButtonClick, 100.0f, nullptr);
    // One voice more than before the two calls: the first used the music source's own voice, the
    // second needed a new one.
    EXPECT_EQ(h.audio().voiceCount(), voices + 1) << "a source made for it";
    EXPECT_EQ(h.audio().oneShotCount(), 2);
    EXPECT_FALSE(manager->SfxSource) << "and kept in no field";
    AudioManager::IsSoundOn = false;
    manager->PlayOnShot(manager->PlayButtonClick, 100.0f, manager->SoundSource);
    EXPECT_EQ(h.audio().oneShotCount(), 2) << "effects off: nothing";

    manager->StopSFx();  // no effects source yet: nothing to stop
    // A null source must be accepted and ignored.
    manager->StopExtraSFx(nullptr);
    manager->StopExtraSFx(manager->SoundSource);
    EXPECT_FALSE(music().isPlaying());
    EXPECT_FALSE(musicVoice().playing);
    // Effects must be on again here, or the click would merely prepare its clip and the last check
    // would pass without anything having played.
    AudioManager::IsSoundOn = true;
    ASSERT_TRUE(h.click("Canvas/Play"));
    manager->StopSFx();
    EXPECT_FALSE(sfxVoice().playing);
}
