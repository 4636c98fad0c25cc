// The game's own mission scene with the kit's navigation: each mission's
// first wave walks round the level's crates to cover and reaches it, and the
// same seed walks every enemy the same way.
#include "harness.h"

#include "mission/enemy_manager.h"
#include "mission/player_behaviour_controller.h"
#include "mission/player_data.h"

#include "kit/ai_firing.h"
#include "kit/cover_point.h"
#include "kit/health.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace test;
using State = kit::AIFiring::State;

namespace {

// Starts `mission` past its briefing, makes the player's side unkillable
// (nothing ends the fight) and releases the first wave.
void startFirstWave(Harness& h, int mission) {
    // This scene goes first because it makes the objects that last for the whole run.
    h.loadScene("Consent");
    h.step();
    h.loadScene("Mission");
    // The choice can only be made once the scene's Setup exists, and has to be in place before the
    // next frame, in which the mission is built.
    h.object("Setup").requireComponent<PlayerBehaviourController>().playerData->levelChosen = mission;
    h.step();
    h.press("Fire1");
    // Waits for the button for at most 600 frames, so a briefing that never ends fails at the
    // click instead of hanging.
    for (int i = 0; i < 600 && !h.object("Canvas/ObjectivePanel/OK").activeInHierarchy(); ++i) h.step();
    ASSERT_TRUE(h.click("Canvas/ObjectivePanel/OK"));
    h.step(2);
    // Done before the wave is released, so it does not reach the enemies spawned below.
    for (const auto& o : h.world().objects())
        if (auto* hp = o->getComponent<kit::Health>()) hp->maxHealth = hp->health = 1e9f;
    ASSERT_TRUE(EnemyManager::Instance);
    EnemyManager::Instance->EnemySpawner(0);
    h.step();
}

// Gathered anew on each call, so enemies that have gone or been disabled are not kept in a
// caller's list.
std::vector<kit::AIFiring*> fighters(Harness& h) {
    std::vector<kit::AIFiring*> out;
    for (const auto& o : h.world().objects())
        if (auto* ai = o->getComponent<kit::AIFiring>(); ai && ai->isActiveAndEnabled()) out.push_back(ai);
    return out;
}

}  // namespace

TEST(EnemyCover, EveryMissionsFirstWaveReachesTheCoverItMakesFor) {
    for (int mission = 0; mission < 10; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        Harness h;
        startFirstWave(h, mission);
        std::map<kit::AIFiring*, State> last;
        int reached = 0, gaveUp = 0;
        for (int frame = 0; frame < 10 * 60; ++frame) {
            h.step();
            for (kit::AIFiring* ai : fighters(h)) {
                // An enemy seen for the first time counts as idle. Comparing with the frame before
                // counts each arrival once, not every frame spent in cover.
                const State was = last.count(ai) ? last[ai] : State::Idle;
                const State now = ai->state();
                if (was == State::MovingToCover && now == State::InCover) {
                    ++reached;
                    ASSERT_TRUE(ai->cover());
                    EXPECT_LT(glm::distance(ai->object().worldPosition(), ai->cover()->object().worldPosition()), 0.3f);
                }
                // Going from the walk straight into the open means the cover point was given up.
                if (was == State::MovingToCover && now == State::Open) ++gaveUp;
                last[ai] = now;
            }
        }
        EXPECT_GE(reached, 2) << "the wave takes cover";
        EXPECT_EQ(gaveUp, 0) << "a cover point made for is reached before the AI gives it up";
    }
}

TEST(EnemyCover, TheSameSeedWalksEveryEnemyTheSameWay) {
    auto run = [](std::vector<glm::vec3>& track) {
        Harness h;
        // Seeded before the start, so that random draws made while the scene is set up repeat as
        // well.
        h.world().random().seed(7);
        startFirstWave(h, 2);
        for (int second = 0; second < 12; ++second) {
            h.step(60);
            // One sample a second in the world's object order, so a different number or order of
            // enemies also makes the tracks differ.
            for (kit::AIFiring* ai : fighters(h)) track.push_back(ai->object().worldPosition());
        }
    };
    std::vector<glm::vec3> first, second;
    run(first);
    run(second);
    // Two empty tracks would be equal and prove nothing.
    ASSERT_FALSE(first.empty());
    // Compared exactly, with no tolerance, since the same seed has to give the same positions to
    // the last bit.
    EXPECT_EQ(first, second);
}
