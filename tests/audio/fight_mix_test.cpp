// Thirty seconds of a fight as a phone would play it, mixed by the engine's
// mixer (driven here frame by frame, faster than real time): the mission music
// at full volume, the player's rifle on full auto, two companions and a full
// wave of riflemen, gunners and marksmen shooting back from 10 to 30 m, all
// from the game's own templates and clips. What reaches the device must never
// touch full scale, however many shots land together.
#include "engine/audio/mixer.h"
#include "engine/data/scene_loader.h"
#include "audio_fixture.h"

#include "register.h"

#include "kit/ai_firing.h"
#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/health.h"
#include "kit/player_controller.h"

#include "engine/core/transform.h"

#include <cstdlib>

using namespace test;

namespace {

const char* kLevel = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 80]}]},
  {"name": "Crate", "position": [-4, 0.55, 8], "components": [{"type": "BoxCollider", "size": [2.4, 1.1, 0.6]}]},
  {"name": "Crate", "position": [4, 0.55, 12], "components": [{"type": "BoxCollider", "size": [2.4, 1.1, 0.6]}]},
  {"name": "Music", "components": [
    {"type": "AudioSource", "clip": "audio/background_music.ogg", "loop": true, "volume": 1, "playOnAwake": true}]}
]})";

void endless(engine::SceneObject& o) {
    auto& h = o.requireComponent<kit::Health>();
    h.maxHealth = h.health = 1e9f;
}

}  // namespace

TEST(FightMix, ThirtySecondsOfAFullWaveNeverReachFullScale) {
    resetAudioClassState();
    constexpr int kRate = 44100;
    constexpr double kStep = 1.0 / 60.0;
    engine::Mixer mixer(kRate, 2);
    engine::Registry registry;
    game::registerTypes(registry);
    engine::Log log;
    TempDir prefsDir;
    engine::PreferenceStore prefs(prefsDir.path(), log);
    engine::RecordingBrowser browser;
    engine::Device device;
    engine::World world(std::make_unique<engine::ContentLoader>(registry, contentDir()),
                        {&log, &prefs, &browser, &mixer, &device});
    std::string error;
    ASSERT_TRUE(world.loadSceneFromText(kLevel, "fight.json", &error)) << error;

    const glm::quat identity(1, 0, 0, 0);
    engine::SceneObject& player = world.spawn(world.loadTemplate("templates/player.json"), {0, 0, -10}, identity);
    endless(player);
    engine::SceneObject& rig = world.spawn(world.loadTemplate("templates/camera_rig.json"), {0, 0, 0}, identity);
    rig.requireComponent<kit::CameraController>().target = &player.requireComponent<kit::CharacterMotor>();
    for (float x : {-3.0f, 3.0f})
        endless(world.spawn(world.loadTemplate("templates/companion.json"), {x, 0, -11}, identity));
    const char* kinds[] = {"templates/enemy_rifleman.json", "templates/enemy_gunner.json",
                           "templates/enemy_marksman.json"};
    std::vector<kit::AIFiring*> wave;
    for (int i = 0; i < 9; ++i) {
        const glm::vec3 at{-8.0f + 2.0f * static_cast<float>(i), 0.0f, static_cast<float>(i % 3) * 10.0f};
        engine::SceneObject& e =
            world.spawn(world.loadTemplate(kinds[i % 3]), at, engine::fromEulerDegrees({0, 180, 0}));
        endless(e);
        wave.push_back(&e.requireComponent<kit::AIFiring>());
    }

    // The trigger held, sweeping the wave back and forth.
    world.input().setHeld("Fire1", true);
    const auto framesPerStep = static_cast<std::size_t>(kRate * kStep);
    std::vector<int16_t> block(framesPerStep * 2);
    std::size_t fullScale = 0;
    int loudest = 0;
    for (int frame = 0; frame < 30 * 60; ++frame) {
        world.input().setAxis("Mouse X", (frame / 90) % 2 == 0 ? 0.3f : -0.3f);
        world.step(kStep);
        mixer.mix(block.data(), framesPerStep);
        for (int16_t s : block) {
            const int level = std::abs(static_cast<int>(s));
            loudest = std::max(loudest, level);
            if (level >= 32767) ++fullScale;
        }
    }

    int enemyShots = 0;
    for (kit::AIFiring* ai : wave) enemyShots += ai->shotsFired();
    const int playerShots = player.requireComponent<kit::PlayerController>().shotsFired();
    EXPECT_GT(playerShots, 150) << "the player's rifle fired through the fight";
    EXPECT_GT(enemyShots, 100) << "the wave shot back";
    EXPECT_EQ(fullScale, 0u) << "samples at full scale; the loudest was " << loudest;
    EXPECT_LE(loudest, static_cast<int>(engine::Mixer::kCeiling * 32768.0f) + 1);
    // How hard the limiter worked: how loud the sum was and how much of it would have clipped.
    RecordProperty("loudest", loudest);
    RecordProperty("peak_before_limit_x1000", static_cast<int>(mixer.meter().peakIn * 1000.0f));
    RecordProperty("samples_over_before_limit", static_cast<int>(mixer.meter().samplesOver));
    std::printf(
        "fight mix: %d player shots, %d enemy shots; loudest sample %d; before the limiter: peak %.2f of full "
        "scale, %llu samples at or past it; lowest gain %.2f, turned down in %.0f%% of the frames\n",
        playerShots, enemyShots, loudest, static_cast<double>(mixer.meter().peakIn),
        static_cast<unsigned long long>(mixer.meter().samplesOver), static_cast<double>(mixer.meter().lowestGain),
        100.0 * static_cast<double>(mixer.meter().framesLimited) / static_cast<double>(mixer.meter().framesMixed));
}
