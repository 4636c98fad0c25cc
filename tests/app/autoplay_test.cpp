// The autoplay bot's skills as a player meets them: an enemy steps into
// view in front of the bot, and the frames until its thumb goes down on the
// aim button are counted. The novice takes its reaction time first; the
// expert does not.
#include "autoplay.h"
#include "frames.h"
#include "harness.h"
#include "register.h"
#include "runtime.h"

#include "adnet/networks.h"
#include "engine/core/world.h"
#include "kit/character_motor.h"
#include "touch/virtual_buttons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Frames from an enemy appearing in the bot's view to its aiming at it; -1
// when it never does within two seconds.
int framesToAim(app::Skill skill) {
    test::TempDir prefs;
    game::resetRunState();
    adnet::resetNetworks();
    app::Options o;
    o.headless = true;
    o.scene = "Consent";  // its first frame makes the run-wide objects the mission relies on
    o.prefsDir = prefs.path().string();
    app::Runtime runtime;
    std::string error;
    EXPECT_TRUE(runtime.start(o, false, &error)) << error;
    engine::World& world = runtime.world();
    world.setLockstepLoads(true);
    app::HeadlessFrames frames(world);
    frames.step(1.0 / 60.0);
    EXPECT_TRUE(world.loadSceneNow("Mission", &error)) << error;
    std::ostringstream out;
    app::Autoplay bot(world, frames, out, 1, skill, 7);
    bot.startAt(0);
    const auto frame = [&] {
        bot.beforeFrame();
        frames.step(1.0 / 60.0);
    };
    int result = -1;
    // Through the briefing, then a moment of the fight with no enemy about.
    engine::SceneObject* panel = world.findPath("Canvas/ObjectivePanel");
    frame();  // the mission's first frame shows its briefing
    for (int i = 0; i < 1200 && panel && panel->activeInHierarchy(); ++i) frame();
    for (int i = 0; i < 30; ++i) frame();
    engine::SceneObject* player = world.findWithTag("Player");
    auto* motor = player ? player->getComponent<kit::CharacterMotor>() : nullptr;
    EXPECT_TRUE(panel && !panel->activeInHierarchy() && motor) << "the fight has begun";
    if (motor) {
        EXPECT_FALSE(world.input().held(touch::kAim)) << "nothing to aim at yet";
        // An enemy six metres ahead, where the bot looks.
        const float yaw = glm::radians(motor->yaw());
        const glm::vec3 ahead = player->worldPosition() + glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)) * 6.0f;
        world.spawn(world.loadTemplate("templates/enemy_rifleman.json"), ahead, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        for (int i = 0; i < 120 && result < 0; ++i) {
            frame();
            if (world.input().held(touch::kAim)) result = i;
        }
    }
    world.shutdown();
    adnet::resetNetworks();
    game::resetRunState();
    return result;
}

TEST(Autoplay, TheNoviceTakesItsReactionTimeBeforeActingOnAnEnemyItHasJustSeenAndTheExpertDoesNot) {
    const int expert = framesToAim(app::Skill::Expert);
    const int novice = framesToAim(app::Skill::Novice);
    EXPECT_GE(expert, 0) << "the expert aims";
    EXPECT_LE(expert, 2) << "at once";
    EXPECT_GE(novice, 24) << "the novice's 0.4 s first";
    EXPECT_LE(novice, 30) << "and then it aims";
}

}  // namespace
