// The player's rifle through the real mixer output, recorded by SDL's disk
// driver: every shot puts the gunshot clip's own samples into what the device
// plays, one start per shot, and with the effects switched off none arrive.
#include "engine/data/scene_loader.h"
#include "audio_fixture.h"
#include "disk_audio.h"

#include "register.h"

#include "kit/combat_sounds.h"

#include <SDL_mixer.h>

using namespace test;

namespace {

// A player who fires into the open (no impacts to hear) and the camera rig's listener and sounds, the
// shot at full volume so the clip arrives sample for sample.
const char* kFight = R"({"objects": [
  {"name": "Rig", "components": [
    {"type": "AudioListener"},
    {"type": "AudioSource", "playOnAwake": false},
    {"type": "CombatSounds", "playerShot": "audio/gunshot_player.ogg", "shotVolume": 1}]},
  {"name": "Player", "components": [
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
    {"type": "CharacterMotor"},
    {"type": "Health"},
    {"type": "Actor"},
    {"type": "PlayerController", "fireInterval": 0.1}]}
]})";

struct Recorded {
    std::vector<int16_t> heard;
    std::vector<int16_t> clip;
    std::size_t perSecond = 0;
};

// Fires `shots` single shots 1 s of real time apart (longer than the clip with its tail, so each is heard whole) and returns what the device played.
Recorded record(int shots, bool effectsOn) {
    Recorded r;
    TempDir dir;
    const std::string raw = (dir.path() / "device.raw").string();
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv file("SDL_DISKAUDIOFILE", raw);
    std::string error;
    std::unique_ptr<engine::AudioOutput> out = engine::makeMixerAudioOutput(&error);
    if (!out) return r;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    r.perSecond = static_cast<std::size_t>(rate * channels);
    {
        engine::Registry registry;
        game::registerTypes(registry);
        engine::HeadlessWorld::Options options;
        options.audio = out.get();
        options.devBuild = false;
        engine::HeadlessWorld headless(registry, contentDir(), std::move(options));
        engine::World& world = headless.world();
        EXPECT_TRUE(world.loadSceneFromText(kFight, "fight.json", &error)) << error;
        world.step(1.0 / 60.0);
        auto* sounds = world.findFirst<kit::CombatSounds>();
        EXPECT_TRUE(sounds);
        if (!sounds) return r;
        sounds->setEnabled(effectsOn);  // what the mission's set-up does with the effects switch
        r.clip = inDeviceFormat(*sounds->playerShot, rate, channels);
        runFor(world, 0.2);
        for (int i = 0; i < shots; ++i) {
            world.input().press("Fire1");
            runFor(world, 1.0);
        }
    }
    out.reset();  // closes the device, which finishes the file
    r.heard = readRecording(raw);
    return r;
}

}  // namespace

TEST(GunshotSound, EachShotPlaysTheGunshotOnTheDeviceAndNoneWithEffectsOff) {
    resetAudioClassState();
    Recorded on = record(3, true);
    if (on.perSecond == 0) GTEST_SKIP() << "SDL's disk audio driver cannot open here";
    ASSERT_FALSE(on.clip.empty());
    ASSERT_GT(on.heard.size(), on.perSecond);
    const std::size_t lead = on.perSecond / 100;   // 10 ms into the clip, past its fade in
    const std::size_t window = on.perSecond / 50;  // and 20 ms of it, sample for sample
    std::vector<std::size_t> starts;
    for (std::size_t at = 0;;) {
        const std::optional<std::size_t> start = findClipStart(on.heard, on.clip, at, lead, window);
        if (!start) break;
        starts.push_back(*start);
        at = *start + on.clip.size() / 2;
    }
    ASSERT_EQ(starts.size(), 3u) << "one gunshot per shot";
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const double apart = static_cast<double>(starts[i] - starts[i - 1]) / static_cast<double>(on.perSecond);
        EXPECT_GT(apart, 0.8) << "shots were fired a second apart";
    }

    Recorded off = record(2, false);
    EXPECT_FALSE(findClipStart(off.heard, off.clip, 0, lead, window)) << "effects off: no gunshot reaches the device";
}
