// The self-creating sound manager: the singleton's look-up paths and messages,
// the saved sounds setting, the flag-gated play operations, volumes and the
// property switches.
#include "audio_fixture.h"

#include "engine/data/scene_loader.h"
#include "engine/services/preferences.h"
#include "register.h"

using namespace test;
using engine::LogLevel;

namespace {

using Sounds = Singleton<SoundManager>;

// The log checks compare these messages whole, so a change of wording in the singleton has to be
// made here too.
const std::string kCreated =
    "[Singleton] An instance of SoundManager is needed in the scene, so '(singleton) SoundManager' was created to "
    "survive scene loads.";
const std::string kQuitting =
    "[Singleton] Instance 'SoundManager' already destroyed on application quit. Won't create again - returning null.";
// The two spaces after "wrong" are part of the message.
const std::string kDuplicate =
    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the scene "
    "might fix it.";

// A catalogue and no SoundManager, so the first look-up in a test has to create one.
const char* kClips = R"({"objects": [
  {"name": "Clips", "components": [{"type": "AudioClipsSource", "PlayButtonClick": "audio/play_button_click.ogg",
                                    "backgroundMusic": "audio/background_music.ogg"}]}]})";

struct ResetAudio {
    ResetAudio() { resetAudioClassState(); }
};

// As in any class, members are built in order: the reset comes before the harness, and SetUp loads
// the clips after both.
struct SoundManagerTest : ::testing::Test {
    ResetAudio reset;
    Harness h;
    void SetUp() override { h.loadText(kClips); }
    std::size_t logCount() { return h.captured().entries().size(); }
    const AudioClipsSource& clips() { return *AudioClipsSource::Instance; }
    // The first call in a test creates the manager and later ones return the same. It throws
    // because gtest's fatal assertions cannot be used in a function that returns a value; gtest
    // reports the exception as a failure of the test.
    SoundManager& sounds() {
        engine::Ref<SoundManager> s = Sounds::Instance(h.world());
        if (!s) throw std::runtime_error("no sound manager");
        return *s;
    }
};

}  // namespace

TEST_F(SoundManagerTest, FirstLookUpCreatesOneThatSurvivesLoadsLaterOnesAreSilent) {
    const engine::Ref<SoundManager> first = Sounds::Instance(h.world());
    ASSERT_TRUE(first);
    EXPECT_TRUE(h.captured().contains(LogLevel::Info, kCreated));
    EXPECT_EQ(first->object().name, "(singleton) SoundManager");
    EXPECT_EQ(first->object().parent(), nullptr);
    EXPECT_TRUE(first->object().survivesLoads());
    ASSERT_TRUE(first->_FGAudioSource);
    ASSERT_TRUE(first->_BGAudioSource);
    // Two separate components, although they share one object.
    EXPECT_NE(first->_FGAudioSource, first->_BGAudioSource);
    EXPECT_EQ(&first->_FGAudioSource->object(), &first->object()) << "both sources on the manager's own object";

    // Counted before the load, so neither the scene change nor the two look-ups may add an entry.
    const std::size_t logged = logCount();
    h.loadText(R"({"objects": [{"name": "Elsewhere"}]})");
    EXPECT_EQ(Sounds::Instance(h.world()), first);
    EXPECT_EQ(Sounds::Instance(h.world()), first);
    EXPECT_EQ(logCount(), logged) << "a recorded instance is returned silently";
    EXPECT_EQ(h.world().findAll<SoundManager>().size(), 1u);
}

TEST_F(SoundManagerTest, OneInTheSceneIsUsedTwoAreAnErrorAndNothingIsMade) {
    h.loadText(R"({"objects": [{"name": "Sounds", "components": [{"type": "SoundManager", "DontDestroy": true}]}]})");
    // Found through the world and not through the singleton, so the look-up below still has to
    // search the scene.
    const engine::Ref<SoundManager> placed = h.world().findFirst<SoundManager>();
    // Both labels go to the one object, so the second replaces the first. A manager made by the
    // look-up ends up with the singleton's name instead.
    EXPECT_EQ(placed->object().name, "(AudioSource)BG") << "the creation step labels the object twice";
    EXPECT_EQ(Sounds::Instance(h.world()), placed);
    EXPECT_TRUE(h.captured().contains(LogLevel::Info, "[Singleton] Using instance already created: (AudioSource)BG"));
    // This holds even though the scene data sets DontDestroy to true.
    EXPECT_FALSE(placed->object().survivesLoads()) << "one found in a scene lives with its scene";

    // The reset must come before the load. The load destroys the manager recorded above, and
    // losing the recorded instance would raise applicationIsQuitting and make every later look-up
    // refuse.
    resetAudioClassState();
    h.loadText(R"({"objects": [{"name": "A", "components": [{"type": "SoundManager"}]},
                               {"name": "B", "components": [{"type": "SoundManager"}]}]})");
    const std::vector<SoundManager*> both = h.world().findAll<SoundManager>();
    ASSERT_EQ(both.size(), 2u);
    const std::size_t objects = h.world().objects().size();
    // The duplicate is reported as an error, yet the look-up still returns the first one found.
    EXPECT_EQ(Sounds::Instance(h.world()).get(), both.front());
    EXPECT_TRUE(h.captured().contains(LogLevel::Error, kDuplicate));
    EXPECT_FALSE(h.captured().contains(kCreated));
    h.step();
    EXPECT_EQ(h.world().objects().size(), objects) << "nothing made, nothing removed";

    // Losing the one that is not the instance changes nothing.
    h.world().remove(&both.back()->object());
    // The step lets the removal take effect before the look-up is repeated.
    h.step();
    EXPECT_EQ(Sounds::Instance(h.world()).get(), both.front());
    EXPECT_FALSE(Sounds::applicationIsQuitting);
}

TEST_F(SoundManagerTest, OnceTheInstanceIsDestroyedEveryLookUpRefuses) {
    h.loadText(R"({"objects": [{"name": "Sounds", "components": [{"type": "SoundManager"}]}]})");
    // This look-up records the scene's manager. Without it the load below would destroy an
    // unrecorded one and the flag would stay down.
    ASSERT_TRUE(Sounds::Instance(h.world()));
    // The new scene brings a manager of its own, so the refusals below show that the flag is
    // checked before the scene is searched.
    h.loadText(R"({"objects": [{"name": "Next", "components": [{"type": "SoundManager"}]}]})");
    EXPECT_TRUE(Sounds::applicationIsQuitting);
    const std::size_t objects = h.world().objects().size();
    // Each refusal logs its message again, hence the count of 2.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(Sounds::Instance(h.world()));
    EXPECT_EQ(h.captured().count(kQuitting), 2u);
    EXPECT_EQ(h.world().objects().size(), objects) << "no new instance is ever made";
    EXPECT_FALSE(h.captured().contains(kCreated));
}

TEST(SoundManagerSavedSetting, ReadsTrueOrFalseInAnyCaseAndKeepsSoundsOnOtherwise) {
    // One saved text, the sounds flag it should lead to, and whether an error should be logged.
    struct Case {
        const char* saved;  // null: no entry
        bool on;
        bool error;
    };
    // Case and surrounding white space are ignored, so "  fAlSe \t" turns sounds off. The whole
    // word must match: "False!" is an error and leaves sounds on. A missing entry also leaves them
    // on, but without an error.
    const std::vector<Case> cases = {
        {nullptr, true, false},    {"True", true, false},   {"False", false, false},
        {"FALSE", false, false},   {"false", false, false}, {"  fAlSe \t", false, false},
        {"\ttrue\n", true, false}, {"0", true, true},       {"no", true, true},
        {"", true, true},          {"False!", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? std::string("\"").append(c.saved).append("\"") : std::string("no entry"));
        // Each case gets a cleared singleton and a new harness, otherwise the manager made for the
        // case before would be returned with its flag already read.
        ResetAudio reset;
        Harness h;
        h.loadText(kClips);
        // The entry has to be there before the look-up, because the manager reads the setting when
        // it is created.
        if (c.saved) h.prefs().setString("sounds_settings_key", c.saved);
        const engine::Ref<SoundManager> s = Sounds::Instance(h.world());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->EnableSounds(), c.on);
        EXPECT_EQ(h.captured().containsSubstring(LogLevel::Error, "sounds_settings_key"), c.error);
        if (c.error) {
            // The error must name the preference file and quote the bad value, so that a reader of
            // the log can find the entry.
            EXPECT_TRUE(h.captured().containsSubstring(LogLevel::Error, h.prefs().file().string()));
            EXPECT_TRUE(
                h.captured().containsSubstring(LogLevel::Error, std::string("\"").append(c.saved).append("\"")));
        }
        EXPECT_TRUE(s->_FGAudioSource->enabled()) << "a saved setting never disables the sources";
        EXPECT_TRUE(s->_BGAudioSource->enabled());

        // The gated one-shot follows the flag; the looping overload plays regardless.
        s->PlayEffect(AudioClipsSource::Instance->PlayButtonClick);
        EXPECT_EQ(h.audio().oneShotCount(), c.on ? 1 : 0);
        // The overload with a loop argument does not check the flag, so it plays even in the cases
        // that turned sounds off.
        s->PlayEffect(AudioClipsSource::Instance->PlayButtonClick, true);
        EXPECT_TRUE(s->IsEffectsPlaying());
        EXPECT_TRUE(voiceOf(h, s->_FGAudioSource).loop);
        EXPECT_EQ(h.prefs().getString("sounds_settings_key", "<none>"), c.saved ? c.saved : "<none>")
            << "reading never writes";
    }
}

TEST_F(SoundManagerTest, PlayOperationsOnTheirSources) {
    SoundManager& s = sounds();
    const auto& fg = s._FGAudioSource;
    const auto& bg = s._BGAudioSource;

    // No default clip has been set yet, so this logs a warning and starts nothing. The space at
    // the end of the message belongs to it.
    s.Play();
    EXPECT_TRUE(h.captured().contains(LogLevel::Warning, "Default Audio Clip is required for SoundManager "));
    EXPECT_EQ(voiceOf(h, bg).starts, 0);

    s.DefaultBGClip(clips().backgroundMusic);
    s.Play();
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_TRUE(bg->loop);
    EXPECT_EQ(nameOf(voiceOf(h, bg).clip), "background_music");

    // A one-shot leaves the assigned clip; a vocal restarts the source with its clip.
    s.PlayEffect(clips().backgroundMusic, false);
    // This overload plays over the source, so fg keeps background_music as its clip and its count
    // of starts does not change.
    s.PlayEffect(clips().PlayButtonClick);
    EXPECT_EQ(nameOf(fg->clip), "background_music");
    EXPECT_EQ(nameOf(voiceOf(h, fg).lastOneShot), "play_button_click");
    h.runSeconds(0.5);
    s.PlayVocal(clips().PlayButtonClick);
    EXPECT_EQ(nameOf(fg->clip), "play_button_click");
    // The overload with a loop argument was the first start and the vocal is the second; the
    // one-shot between them is not counted.
    EXPECT_EQ(voiceOf(h, fg).starts, 2);
    EXPECT_DOUBLE_EQ(fg->time(), 0.0);
    EXPECT_TRUE(s.IsEffectsPlaying());
    s.StopEffect({});
    EXPECT_FALSE(s.IsEffectsPlaying()) << "stops whatever plays";

    // Empty clips are ignored by the checked operations, and assigned by the unchecked one.
    const int starts = voiceOf(h, fg).starts;
    s.PlayEffect({});
    s.PlayVocal({});
    s.PlayBackgroundMusic({});
    EXPECT_EQ(voiceOf(h, fg).starts, starts);
    EXPECT_TRUE(bg->isPlaying());
    // With the loop argument given, an empty clip is assigned all the same, which leaves the
    // source with nothing to play.
    s.PlayEffect({}, true);
    EXPECT_FALSE(fg->clip);
    EXPECT_FALSE(s.IsEffectsPlaying());
}

TEST_F(SoundManagerTest, PauseAndResumeSwitchBothSourcesAndTheGatedOperationsButSaveNothing) {
    SoundManager& s = sounds();
    s.PlayBackgroundMusic(clips().backgroundMusic);
    h.runSeconds(0.5);
    // Pausing turns the sounds flag off and disables both sources. The flag stops the gated
    // operations, and the disabled sources hold their voices.
    s.Pause();
    EXPECT_FALSE(s.EnableSounds());
    EXPECT_FALSE(s._FGAudioSource->enabled());
    EXPECT_FALSE(s._BGAudioSource->enabled());
    EXPECT_TRUE(voiceOf(h, s._BGAudioSource).paused) << "the music is silent";

    s.PlayEffect(clips().PlayButtonClick);
    s.PlayVocal(clips().PlayButtonClick);
    s.PlayBackgroundMusic(clips().PlayButtonClick);
    EXPECT_EQ(h.audio().oneShotCount(), 0);
    EXPECT_EQ(voiceOf(h, s._FGAudioSource).starts, 0);
    EXPECT_EQ(nameOf(s._BGAudioSource->clip), "background_music");
    // The flag does not stop this overload, but its source is disabled, so the voice stays paused.
    s.PlayEffect(clips().PlayButtonClick, true);
    EXPECT_TRUE(voiceOf(h, s._FGAudioSource).paused) << "the unchecked overload plays into a silent source";
    h.runSeconds(0.5);

    s.Resume();
    EXPECT_TRUE(s.EnableSounds());
    EXPECT_TRUE(s._FGAudioSource->enabled());
    EXPECT_TRUE(s._BGAudioSource->enabled());
    EXPECT_FALSE(voiceOf(h, s._BGAudioSource).paused);
    // Half a second also passed while paused; had the music run on unheard, the time would be 1.0.
    EXPECT_NEAR(s._BGAudioSource->time(), 0.5, 1e-9) << "the music goes on where it was";
    s.PlayEffect(clips().PlayButtonClick);
    EXPECT_EQ(h.audio().oneShotCount(), 1);
    // A frame passes first, so a save put off until the next update would show up in the checks
    // below.
    h.step();
    EXPECT_FALSE(h.prefs().hasKey("sounds_settings_key"));
    EXPECT_FALSE(std::filesystem::exists(h.prefs().file())) << "nothing was saved";
}

TEST_F(SoundManagerTest, TheSettingsSwitchIsSavedAndReadBackAtTheNextStart) {
    sounds().EnableSounds(false);
    ASSERT_TRUE(h.prefs().save());  // waits for the writer
    {
        // A second store on the same folder reads what is on disk; asking h.prefs() could be
        // answered from memory.
        engine::Log log;
        engine::PreferenceStore reopened(h.prefsDir(), log);
        EXPECT_EQ(reopened.getString("sounds_settings_key"), "False") << "saved at once";
    }
    // On and off again: both texts are checked, and the file ends with "False" for the run below
    // to find.
    sounds().EnableSounds(true);
    EXPECT_EQ(h.prefs().getString("sounds_settings_key"), "True");
    sounds().EnableSounds(false);
    ASSERT_TRUE(h.prefs().save());

    // The next run: a new world on the same preference folder.
    resetAudioClassState();
    // This world is put together by hand so that its preferences open on the first harness's
    // folder. The services are declared before the world that is given their addresses, so they
    // are destroyed after it.
    engine::Registry registry;
    game::registerTypes(registry);
    engine::Log log;
    engine::PreferenceStore prefs(h.prefsDir(), log);
    engine::RecordingBrowser browser;
    engine::SilentAudioOutput audio;
    engine::Device device;
    engine::World next(std::make_unique<engine::ContentLoader>(registry, contentDir()),
                       {&log, &prefs, &browser, &audio, &device});
    // No scene is loaded, so the look-up creates the manager. Sounds are on without a saved entry,
    // so finding them off proves that the file was read.
    const engine::Ref<SoundManager> again = Sounds::Instance(next);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->EnableSounds());
}

TEST_F(SoundManagerTest, MusicAndEffectsSwitchesEachHoldTheirOwnSource) {
    SoundManager& s = sounds();
    s.PlayBackgroundMusic(clips().backgroundMusic);
    s.MusicEnabled(false);
    EXPECT_FALSE(s.MusicEnabled());
    EXPECT_TRUE(s.EnableSounds()) << "the sounds flag is its own";
    EXPECT_TRUE(s.EffectsEnabled());
    EXPECT_FALSE(s._BGAudioSource->enabled());
    EXPECT_TRUE(s._FGAudioSource->enabled());
    s.PlayEffect(clips().PlayButtonClick);
    EXPECT_EQ(h.audio().oneShotCount(), 1) << "effects still play with music off";

    s.Pause();
    // Resume enables a source again just when its own switch is on: effects come back here while
    // music waits for MusicEnabled(true).
    s.Resume();
    EXPECT_FALSE(s._BGAudioSource->enabled()) << "resuming sounds keeps music switched off";
    s.MusicEnabled(true);
    EXPECT_TRUE(s._BGAudioSource->enabled());
    EXPECT_FALSE(voiceOf(h, s._BGAudioSource).paused);

    s.EffectsEnabled(false);
    EXPECT_FALSE(s._FGAudioSource->enabled());
    EXPECT_TRUE(s._BGAudioSource->enabled());
    EXPECT_FALSE(h.prefs().hasKey("sounds_settings_key")) << "neither switch is saved";

    // Music switched off in the scene data starts with its source quiet.
    ResetAudio again;
    // The reset above clears the recorded instance, or the look-up below would return the manager
    // of the fixture's world.
    Harness fresh;
    fresh.loadText(R"({"objects": [{"name": "S", "components": [{"type": "SoundManager", "_musicEnabled": false}]}]})");
    const engine::Ref<SoundManager> placed = Sounds::Instance(fresh.world());
    ASSERT_TRUE(placed);
    EXPECT_FALSE(placed->MusicEnabled());
    EXPECT_FALSE(placed->_BGAudioSource->enabled());
    EXPECT_TRUE(placed->_FGAudioSource->enabled());
}

TEST_F(SoundManagerTest, VolumesAreStoredNeverBelowZeroAndPlayedUpToFull) {
    // What a setter is given, what the manager keeps, and what the voice plays at.
    struct Case {
        float given;
        float stored;
        float played;
    };
    // The lower limit applies when storing and the upper one when playing: -0.5 is stored as 0,
    // while 1.5 is stored as 1.5 and played at 1.
    const std::vector<Case> cases = {
        {-0.5f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}, {1.5f, 1.5f, 1.0f}, {100.0f, 100.0f, 1.0f}};
    SoundManager& s = sounds();
    // Both sources are started first, and the effect loops so that it is still playing through
    // every case.
    s.PlayEffect(clips().PlayButtonClick, true);
    s.PlayBackgroundMusic(clips().backgroundMusic);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        s.EffectsVolume(c.given);
        s.MusicVolume(c.given);
        // The voices are read after a frame has passed, so the new volumes have been through an
        // update.
        h.step();
        EXPECT_FLOAT_EQ(s._effectsVolume, c.stored);
        EXPECT_FLOAT_EQ(s._musicVolume, c.stored);
        EXPECT_FLOAT_EQ(voiceOf(h, s._FGAudioSource).volume, c.played);
        EXPECT_FLOAT_EQ(voiceOf(h, s._BGAudioSource).volume, c.played);
    }
    // The last case left both volumes at 100, played at 1. Lowering the effects alone must leave
    // the music voice there.
    s.EffectsVolume(0.5f);
    h.step();
    EXPECT_FLOAT_EQ(voiceOf(h, s._BGAudioSource).volume, 1.0f) << "each volume on its own source";
}
