// Audio sources, the listener and images: state kept by the source, what
// reaches the (silent) output, holding while hidden or disabled, and the clip
// and sprite assets named by scene data.
#include "harness.h"

#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace test;
using engine::AudioSource;

namespace {

// level_selection.ogg lasts 4 s, generic_button.ogg 0.05 s.
const char* kSources = R"({"objects": [
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "audio/level_selection.ogg", "loop": true, "volume": 100}]},
  {"name": "Click", "components": [{"type": "AudioSource", "clip": "audio/generic_button.ogg", "playOnAwake": false}]},
  {"name": "Later", "active": false, "components": [{"type": "AudioSource", "clip": "audio/generic_button.ogg"}]}
]})";

// Every test gets its own Harness with the scene loaded, in which Music already plays and Click
// waits for play(). The two pointers refer to components owned by the harness's world, so they
// must not be used once their object is removed.
struct AudioSourceTest : ::testing::Test {
    Harness h;
    AudioSource* music = nullptr;
    AudioSource* click = nullptr;
    void SetUp() override {
        h.loadText(kSources);
        music = h.object("Music").getComponent<AudioSource>();
        click = h.object("Click").getComponent<AudioSource>();
    }
    // Looks the state up anew on each call, so a check sees the voice the source holds at that
    // moment. Without a voice it records a failure and returns a blank state, which lets the test
    // go on instead of crashing on a null pointer.
    const engine::VoiceState& voice(const AudioSource& s) {
        const engine::VoiceState* v = h.audio().voice(s.voice());
        if (!v) {
            ADD_FAILURE() << "no voice";
            static engine::VoiceState none;
            return none;
        }
        return *v;
    }
};

}  // namespace

TEST_F(AudioSourceTest, SceneDataSetsTheFieldsAndPlayOnAwakeStartsAtLoad) {
    ASSERT_NE(music->clip.get(), nullptr);
    EXPECT_EQ(music->clip->name, "level_selection");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 100.0f) << "the volume is kept as given";
    EXPECT_FLOAT_EQ(voice(*music).volume, 1.0f) << "and played limited to full volume";
    EXPECT_TRUE(voice(*music).loop);
    EXPECT_FALSE(click->isPlaying()) << "playOnAwake off";
    // Click has a voice although it has not played: an active object's source gets one at load,
    // and zero starts shows that it was left idle.
    EXPECT_EQ(voice(*click).starts, 0);
    // Clips are shared: the same file gives the same clip.
    auto* later = h.object("Later").getComponent<AudioSource>();
    EXPECT_EQ(later->clip.get(), click->clip.get());
    EXPECT_EQ(later->voice(), 0u) << "no voice before its object is first shown";
}

// Two frames of 0.02 s bring both sources to 0.04 s, still inside Click's 0.05 s clip. The third
// reaches 0.06, so Click ends and its time goes back to 0 while Music carries on.
TEST_F(AudioSourceTest, PositionFollowsUnscaledTimeAndOneTimeClipsStopAtTheirEnd) {
    h.world().time().timeScale = 0.0f;  // paused game: sound goes on
    click->play();
    h.step(2, 0.02);
    EXPECT_NEAR(music->time(), 0.04, 1e-9);
    EXPECT_NEAR(click->time(), 0.04, 1e-9);
    EXPECT_TRUE(click->isPlaying());
    h.step(1, 0.02);  // past 0.05 s
    EXPECT_FALSE(click->isPlaying());
    EXPECT_DOUBLE_EQ(click->time(), 0.0);
    EXPECT_FALSE(voice(*click).playing) << "the output ends it at the same point";

    h.runSeconds(4.0, 0.1);  // the looping 4 s clip wraps
    EXPECT_TRUE(music->isPlaying());
    // 0.06 + 4.0 = 4.06 s, which wraps in the 4 s clip to 0.06. The output counts its own
    // position, and the last check shows that the two stay together.
    EXPECT_NEAR(music->time(), 0.06, 1e-6);
    EXPECT_NEAR(voice(*music).position, music->time(), 1e-6);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionPlayRestartsStopRewinds) {
    h.step(10, 0.1);
    music->pause();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->isPaused());
    EXPECT_TRUE(voice(*music).paused);
    h.step(5, 0.1);
    // The ten frames before the pause give 1.0 s; the five after it add nothing.
    EXPECT_NEAR(music->time(), 1.0, 1e-9) << "a paused source keeps its position";

    music->unPause();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(voice(*music).paused);
    EXPECT_EQ(voice(*music).starts, 1) << "un-pausing is not a new start";
    h.step(1, 0.1);
    EXPECT_NEAR(music->time(), 1.1, 1e-9);

    // Changing the clip or looping does not touch what plays; play() takes them.
    music->clip = click->clip;
    music->loop = false;
    EXPECT_TRUE(music->isPlaying());
    // The source remembers which clip it started apart from the clip field, so a change to the
    // field shows up with the next play().
    EXPECT_EQ(music->playingClip()->name, "level_selection");
    music->play();
    // The second start, after the one from playOnAwake at load. It takes the new clip and loop
    // setting together and begins at 0.
    EXPECT_EQ(voice(*music).starts, 2);
    EXPECT_EQ(voice(*music).clip->name, "generic_button");
    EXPECT_FALSE(voice(*music).loop);
    EXPECT_DOUBLE_EQ(music->time(), 0.0);

    music->stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(music->isPaused());
    EXPECT_FALSE(voice(*music).playing);
    music->unPause();
    EXPECT_FALSE(music->isPlaying()) << "a stopped source has nothing to go on with";

    music->clip = {};
    music->play();
    EXPECT_FALSE(music->isPlaying()) << "nothing to play without a clip";
}

// Being held is separate from being paused by the caller: the voice is paused, yet isPlaying()
// stays true. Both ways of holding go through the same checks, the first from 0.5 s and the second
// from 0.6 s, where the first left off.
TEST_F(AudioSourceTest, HiddenOrDisabledSourcesAreHeldSilentAndGoOnWhenBack) {
    h.step(5, 0.1);
    struct Case {
        const char* label;
        std::function<void(bool)> setOn;
    };
    const std::vector<Case> cases = {
        {"disabled", [&](bool on) { music->setEnabled(on); }},
        {"hidden", [&](bool on) { h.object("Music").setActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const double at = music->time();
        // Kept from before the hold, because a restart on return would show as one more start even
        // if the position happened to look right.
        const int starts = voice(*music).starts;
        c.setOn(false);
        EXPECT_TRUE(voice(*music).paused) << "silent";
        EXPECT_TRUE(music->isPlaying()) << "its state is kept";
        h.step(5, 0.1);
        EXPECT_DOUBLE_EQ(music->time(), at) << "and its position frozen";
        c.setOn(true);
        EXPECT_FALSE(voice(*music).paused);
        EXPECT_EQ(voice(*music).starts, starts) << "it goes on; playOnAwake does not restart a held source";
        h.step(1, 0.1);
        EXPECT_NEAR(music->time(), at + 0.1, 1e-9);
    }

    // Played while disabled: silent until enabled.
    click->setEnabled(false);
    click->play();
    // play() on a disabled source is remembered: its voice is started but held, and enabling lets
    // it run.
    EXPECT_TRUE(voice(*click).paused);
    click->playOneShot(music->clip);
    // Unlike play(), a one-shot is not kept for later, so enabling the source below does not bring
    // it back.
    EXPECT_EQ(voice(*click).oneShots, 0) << "one-shots are dropped while held";
    click->setEnabled(true);
    EXPECT_TRUE(voice(*click).playing);
    EXPECT_FALSE(voice(*click).paused);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectIsShownNotWhenPrepared) {
    auto* later = h.object("Later").getComponent<AudioSource>();
    h.object("Later").setActive(true);
    EXPECT_TRUE(later->isPlaying());
    EXPECT_EQ(voice(*later).starts, 1);
    // 5 * 0.02 = 0.1 s, twice the clip's length. The source must have ended here, as one still
    // playing would be held and resumed below rather than started again.
    h.step(5, 0.02);  // the 0.05 s clip ends
    ASSERT_FALSE(later->isPlaying());
    later->setEnabled(false);
    later->setEnabled(true);
    EXPECT_FALSE(later->isPlaying()) << "enabling is not becoming active";
    // Hiding and showing the object starts the clip a second time because it had ended. Music in
    // the test above was still playing when hidden, so it just went on.
    h.object("Later").setActive(false);
    h.object("Later").setActive(true);
    EXPECT_TRUE(later->isPlaying());
    EXPECT_EQ(voice(*later).starts, 2);

    // A source added from code has no clip yet; preparing it afterwards starts nothing.
    auto& added = h.object("Click").addComponent<AudioSource>();
    added.clip = music->clip;
    added.playOnAwake = true;
    h.step();
    EXPECT_FALSE(added.isPlaying());
    // The step has given the new source a voice, and having one does not count as a start.
    EXPECT_EQ(voice(added).starts, 0);
}

// A one-shot's loudness is the source's volume times the scale, limited to 0 to 1: 0.5 * 0.5 =
// 0.25, 0.5 * 100 = 50 becomes 1, and 0.5 * -1 becomes 0.
TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAtAScaleOfTheVolume) {
    click->volume = 0.5f;
    click->play();
    click->playOneShot(music->clip, 0.5f);
    EXPECT_EQ(voice(*click).oneShots, 1);
    EXPECT_EQ(voice(*click).lastOneShot, music->clip.shared());
    EXPECT_FLOAT_EQ(voice(*click).lastOneShotVolume, 0.25f);
    EXPECT_EQ(voice(*click).clip, click->clip.shared()) << "the source's own clip is left alone";
    click->playOneShot(music->clip, 100.0f);
    EXPECT_FLOAT_EQ(voice(*click).lastOneShotVolume, 1.0f);
    click->playOneShot(music->clip, -1.0f);
    EXPECT_FLOAT_EQ(voice(*click).lastOneShotVolume, 0.0f);
    click->playOneShot({});
    // The call with an empty clip is ignored and not counted, which leaves the three before it.
    EXPECT_EQ(voice(*click).oneShots, 3);

    // A volume set while playing reaches the output by the next frame, clamped.
    click->volume = -2.0f;
    // volume is a plain field, so writing it tells the output nothing; the value is handed over
    // during a frame.
    h.step();
    EXPECT_FLOAT_EQ(voice(*click).volume, 0.0f);
    EXPECT_FLOAT_EQ(click->volume, -2.0f);
}

// The id and the count are read first, because the source may no longer exist after the step. The
// voice has to be released with it, or voices would pile up as objects come and go.
TEST_F(AudioSourceTest, RemovingTheObjectReleasesTheVoice) {
    const engine::VoiceId id = music->voice();
    const std::size_t voices = h.audio().voiceCount();
    h.world().remove(&h.object("Music"));
    h.step();
    EXPECT_EQ(h.audio().voice(id), nullptr);
    EXPECT_EQ(h.audio().voiceCount(), voices - 1);
}

TEST(AudioListener, TheWorldHearsWhileAnyListenerIsEnabledAndActive) {
    Harness h;
    h.loadText(R"({"objects": [{"name": "Quiet"}]})");
    EXPECT_TRUE(h.audio().listenerEnabled()) << "a world that never had a listener is left as it was";

    h.loadText(R"({"objects": [
      {"name": "Camera", "components": [{"type": "AudioListener"}]},
      {"name": "Spare", "components": [{"type": "AudioListener"}]}]})");
    auto* camera = h.object("Camera").getComponent<engine::AudioListener>();
    auto* spare = h.object("Spare").getComponent<engine::AudioListener>();
    EXPECT_TRUE(h.audio().listenerEnabled());
    camera->setEnabled(false);
    EXPECT_TRUE(h.audio().listenerEnabled()) << "one listener left";
    // Spare's listener is still enabled here; it stops counting because its object is inactive.
    h.object("Spare").setActive(false);
    EXPECT_FALSE(h.audio().listenerEnabled()) << "no enabled listener on an active object";
    camera->setEnabled(true);
    EXPECT_TRUE(h.audio().listenerEnabled());
    h.object("Spare").setActive(true);
    // Spare is now active but disabled, so Camera holds the one listener that counts and removing
    // it must silence the world.
    spare->setEnabled(false);
    h.world().remove(&h.object("Camera"));
    h.step();
    EXPECT_FALSE(h.audio().listenerEnabled()) << "the last enabled listener was removed";
    h.loadText(R"({"objects": [{"name": "Camera", "components": [{"type": "AudioListener"}]}]})");
    EXPECT_TRUE(h.audio().listenerEnabled()) << "the next scene's listener hears again";
}

// Keys left out of the scene keep their defaults: the colour gives no "g" and it stays 1, and
// Plain has no fillAmount and gets 1.
TEST(ImageComponent, LoadsSpritesColourAndFill) {
    Harness h;
    h.loadText(R"({"objects": [
      {"name": "Icon", "components": [{"type": "Image", "sprite": "sprites/sound_on.png",
                                       "color": {"r": 0.5, "a": 0.25}, "fillAmount": 0.3}]},
      {"name": "Plain", "components": [{"type": "Image"}]}]})");
    auto* icon = h.object("Icon").getComponent<engine::Image>();
    ASSERT_TRUE(icon->sprite);
    EXPECT_EQ(icon->sprite->name, "sound_on");
    EXPECT_EQ(icon->sprite->width, 64);
    EXPECT_EQ(icon->sprite->height, 64);
    // Decoding of pixels depends on the build, while the size is known either way. Decoded pixels
    // take 4 bytes each, so 64 * 64 * 4 = 16384.
    if (engine::spritePixelsDecoded()) {
        EXPECT_EQ(icon->sprite->pixels.size(), 64u * 64u * 4u);
    } else {
        EXPECT_TRUE(icon->sprite->pixels.empty());
    }
    EXPECT_FLOAT_EQ(icon->color.r, 0.5f);
    EXPECT_FLOAT_EQ(icon->color.g, 1.0f);
    EXPECT_FLOAT_EQ(icon->color.a, 0.25f);
    EXPECT_FLOAT_EQ(icon->fillAmount, 0.3f);
    auto* plain = h.object("Plain").getComponent<engine::Image>();
    EXPECT_FALSE(plain->sprite);
    EXPECT_FLOAT_EQ(plain->fillAmount, 1.0f);
}

TEST(AudioAssets, BadClipsAndSpritesNameTheFileObjectAndField) {
    TempDir dir;
    // Creates the parent directories first, since the names contain "audio/" and "sprites/" and
    // opening a stream does not create them.
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories((dir.path() / name).parent_path());
        std::ofstream(dir.path() / name, std::ios::binary) << bytes;
    };
    // The PNG signature, the header chunk's length of 13 and its type. The explicit lengths here
    // and below are needed because the bytes contain NULs, at which a plain literal would end.
    const std::string pngStart("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height are big-endian, so both are 0x40 = 64. The nine zeros fill the header's
    // other 5 bytes and its 4-byte checksum.
    const std::string size64 = std::string("\0\0\0\x40\0\0\0\x40", 8) + std::string(9, '\0');
    const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    write("audio/bad.wav", "RIFF1234AVI ");
    write("sprites/text.png", "just some text, not a picture");
    write("sprites/cut.png", pngStart + size64 + std::string(20, 'x'));
    // 0x4000 by 1 gives the 16384x1 expected in the message. This file does have an end chunk, so
    // its size is the reason to reject it rather than being cut short.
    write("sprites/wide.png", pngStart + std::string("\0\0\x40\0\0\0\0\x01", 8) + std::string(9, '\0') + end);
    write("sprites/empty.png", "");
    struct Case {
        const char* label;
        const char* type;
        const char* field;
        // Pasted into the scene as it stands, so texts bring their own quotes and the wrong-kind
        // case can be a bare number.
        const char* value;  // JSON
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"missing clip", "AudioSource", "clip", R"("audio/none.wav")", "does not exist"},
        {"broken clip", "AudioSource", "clip", R"("audio/bad.wav")", "not a RIFF WAVE"},
        {"clip of the wrong kind", "AudioSource", "clip", "42", "asset path"},
        {"missing sprite", "Image", "sprite", R"("sprites/none.png")", "does not exist"},
        {"text as sprite", "Image", "sprite", R"("sprites/text.png")", "not a PNG"},
        {"truncated sprite", "Image", "sprite", R"("sprites/cut.png")", "truncated"},
        {"huge sprite", "Image", "sprite", R"("sprites/wide.png")", "16384x1"},
        {"empty sprite", "Image", "sprite", R"("sprites/empty.png")", "empty"},
    };
    // The scratch directory serves as the content root, so asset paths resolve to the files
    // written above. It is declared before the harness and therefore outlives it.
    Harness h({}, dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string scene = R"({"objects": [{"name": "Holder", "components": [{"type": ")" + std::string(c.type) +
                                  R"(", ")" + c.field + R"(": )" + c.value + "}]}]}";
        std::string error;
        EXPECT_FALSE(h.world().loadSceneFromText(scene, "sounds.json", &error));
        // The message has to lead from the scene file through object, component type and field to
        // the cause, so that whoever edits the scene can find the entry.
        for (const std::string& part : {std::string("sounds.json"), std::string("'Holder'"), std::string(c.type),
                                        std::string("'").append(c.field).append("'"), std::string(c.problem)})
            EXPECT_NE(error.find(part), std::string::npos) << "'" << part << "' not in: " << error;
        EXPECT_EQ(h.world().findPath("Holder"), nullptr) << "nothing of a bad file is loaded";
    }
}
