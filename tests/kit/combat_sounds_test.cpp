// How the fight's sounds reach the listener: a shot's volume and dullness by
// its distance, its side by where it lies, the player's own shot flat.
#include "harness.h"

#include "kit/combat_sounds.h"

#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

const char* kScene = R"({"objects": [
  {"name": "Rig", "components": [
    {"type": "AudioListener"},
    {"type": "AudioSource", "playOnAwake": false},
    {"type": "CombatSounds", "playerShot": "audio/gunshot_player.ogg", "enemyShot": "audio/gunshot_enemy.ogg",
     "nearDistance": 4, "farDistance": 60, "farLowpass": 900, "shotVolume": 0.5}]}
]})";

TEST(CombatSounds, AShotFartherAwayIsQuieterAndDuller) {
    Harness h;
    h.loadText(kScene);
    auto& sounds = h.object("Rig").requireComponent<kit::CombatSounds>();
    const engine::VoiceId voice = h.object("Rig").requireComponent<engine::AudioSource>().voice();

    struct Case {
        glm::vec3 at;
        float volume, pan;     // as the output is told (shotVolume 0.5 included)
        float lowMin, lowMax;  // the low-pass cut-off's range; 0: none
    };
    const Case cases[] = {
        {{0, 0, 3}, 0.5f, 0.0f, 0.0f, 0.0f},           // within nearDistance: full and bright
        {{0, 0, 32}, 0.125f, 0.0f, 2800.0f, 3200.0f},  // half way: a quarter as loud, an octave and a half duller
        {{58, 0, 0}, 0.0006f, 1.0f, 900.0f, 1000.0f},  // near the far edge, on the right: dull and faint
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shot at " << c.at.x << ", " << c.at.z);
        sounds.shot(c.at, false);
        const engine::VoiceState& v = *h.audio().voice(voice);
        EXPECT_EQ(v.lastOneShot->name, "gunshot_enemy");
        EXPECT_NEAR(v.lastOneShotVolume, c.volume, 0.002f);
        EXPECT_NEAR(v.lastOneShotPan, c.pan, 0.01f);
        EXPECT_GE(v.lastOneShotLowpass, c.lowMin);
        EXPECT_LE(v.lastOneShotLowpass, c.lowMax);
    }

    // Beyond farDistance nothing is heard; the player's own shot is flat and full.
    const int before = h.audio().oneShotCount();
    sounds.shot({0, 0, 70}, false);
    EXPECT_EQ(h.audio().oneShotCount(), before);
    sounds.shot({0, 0, 40}, true);
    const engine::VoiceState& v = *h.audio().voice(voice);
    EXPECT_EQ(v.lastOneShot->name, "gunshot_player");
    EXPECT_FLOAT_EQ(v.lastOneShotVolume, 0.5f);
    EXPECT_FLOAT_EQ(v.lastOneShotPan, 0.0f);
    EXPECT_FLOAT_EQ(v.lastOneShotLowpass, 0.0f);
}

}  // namespace
