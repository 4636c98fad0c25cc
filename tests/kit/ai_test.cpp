// The AI's fight: it finds the nearest living enemy, takes cover that faces
// it and fires bursts from there with its set wait between them; shots are
// hit-scan within a cone.
#include "kit_fixture.h"

#include "kit/ai_firing.h"
#include "kit/cover_point.h"
#include "kit/navigation.h"
#include "kit/weapon.h"

using namespace test;
using kit::AIFiring;
using State = kit::AIFiring::State;

namespace {

// Times (seconds) of each shot the AI fired while the world ran `seconds`.
std::vector<double> shotTimes(Harness& h, const AIFiring& ai, double seconds) {
    std::vector<double> times;
    int seen = ai.shotsFired();
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
        h.step();
        for (; seen < ai.shotsFired(); ++seen) times.push_back(h.world().time().time);
    }
    return times;
}

// Shots split into bursts at gaps longer than `maxInside`.
std::vector<std::vector<double>> bursts(const std::vector<double>& times, double maxInside) {
    std::vector<std::vector<double>> out;
    for (double t : times) {
        if (out.empty() || t - out.back().back() > maxInside) out.emplace_back();
        out.back().push_back(t);
    }
    return out;
}

}  // namespace

class AITest : public KitTest {
protected:
    AIFiring& enemyAt(glm::vec3 position, float burstWait) {
        engine::SceneObject& o = character("Enemy", position, 1);
        o.transform.rotation = engine::fromEulerDegrees({0, 180, 0});
        auto& ai = o.addComponent<AIFiring>();
        ai.burstWait = burstWait;
        ai.openBurstWait = 0.8f;
        ai.burstShots = 3;
        ai.shotInterval = 0.1f;
        ai.aimTime = 0.3f;
        ai.spread = 0.0f;
        ai.damage = 1.0f;
        ai.turnSpeed = 720.0f;
        return ai;
    }
    engine::SceneObject& coverPoint(glm::vec3 position, float yaw) {
        engine::SceneObject& o = object("Cover", position, {0, yaw, 0});
        o.addComponent<kit::CoverPoint>();
        return o;
    }
};

TEST_F(AITest, TakesCoverFacingThePlayerAndFiresBurstsWithItsWaitBetween) {
    engine::SceneObject& player = character("Player", {0, 0, 0}, 0, 1e6f);
    engine::SceneObject& crate = object("Crate", {0, 0.55f, 8});
    box(crate, {2, 1.1f, 0.6f});
    engine::SceneObject& facing = coverPoint({0, 0, 8.8f}, 180);  // behind the crate, facing the player
    coverPoint({3, 0, 10.5f}, 0);                                 // nearer, but facing away
    AIFiring& ai = enemyAt({2, 0, 11}, 1.0f);
    auto& motor = ai.object().requireComponent<kit::CharacterMotor>();

    h.runSeconds(3.0);  // walks there (about 3 m)
    ASSERT_EQ(ai.cover(), facing.getComponent<kit::CoverPoint>());
    EXPECT_EQ(ai.target(), player.getComponent<kit::Actor>());
    EXPECT_NEAR(glm::distance(ai.object().worldPosition(), facing.worldPosition()), 0.0f, motor.arriveDistance + 0.01f);

    const auto times = shotTimes(h, ai, 6.0);
    const auto groups = bursts(times, 0.2);
    ASSERT_GE(groups.size(), 4u);
    for (std::size_t i = 1; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        if (i + 1 < groups.size()) {
            EXPECT_EQ(groups[i].size(), 3u);
        }
        // The wait crouched, then the aim time standing before the first shot.
        const double gap = groups[i].front() - groups[i - 1].back();
        EXPECT_GE(gap, 1.3 - 1e-6);
        EXPECT_LE(gap, 1.3 + kStep + 1e-6);
    }
    // Over the crate standing, every shot of a spread-free gun hits.
    EXPECT_EQ(player.requireComponent<kit::Health>().health, 1e6f - static_cast<float>(ai.shotsFired()));

    // Between bursts it crouches behind the crate.
    while (ai.state() != State::InCover) h.step();
    EXPECT_TRUE(motor.crouching());
    h.step();
    EXPECT_TRUE(motor.crouching());

    // It rises with the rifle raised a whole aim time before it fires.
    while (ai.state() != State::Burst) h.step();
    const double rose = h.world().time().time;
    const int fired = ai.shotsFired();
    while (ai.shotsFired() == fired) {
        ASSERT_FALSE(motor.crouching());
        ASSERT_TRUE(motor.aiming());
        h.step();
    }
    EXPECT_GE(h.world().time().time - rose, 0.3 - kStep - 1e-6);  // counted from within the frame it rose in
}

TEST_F(AITest, WithoutCoverItClosesInAndFiresFromTheOpen) {
    character("Player", {0, 0, 0}, 0, 1e6f);
    AIFiring& ai = enemyAt({0, 0, 30}, 5.0f);
    ai.approachDistance = 12.0f;
    const auto times = shotTimes(h, ai, 10.0);
    EXPECT_EQ(ai.state() == State::Open || ai.state() == State::Burst, true);
    EXPECT_EQ(ai.cover(), nullptr);
    EXPECT_NEAR(ai.object().worldPosition().z, 12.0f, 0.1f);
    const auto groups = bursts(times, 0.2);
    ASSERT_GE(groups.size(), 3u);
    EXPECT_NEAR(groups[2].front() - groups[1].back(), 0.8 + 0.3,
                kStep + 1e-6);  // the open wait and the aim, not the cover wait
}

// Closing in from the open, the AI keeps its route while the player stays
// within half a metre of where it was asked for, and asks once more when the
// player has gone farther: a crowd's routes are spared while the player stands.
TEST_F(AITest, KeepsItsRouteWhileTheTargetStaysNearAndAsksAgainWhenItMovesOn) {
    engine::SceneObject& player = character("Player", {0, 0, 0}, 0, 1e6f);
    AIFiring& ai = enemyAt({0, 0, 60}, 5.0f);
    ai.approachDistance = 12.0f;
    ai.openBurstWait = 100.0f;  // walking only, no bursts in between
    ai.sightRange = 100.0f;
    const kit::Navigation& nav = h.world().part<kit::Navigation>();
    h.step(30);
    ASSERT_EQ(ai.state(), State::Open);
    ASSERT_GE(nav.routesAsked(), 1);
    struct Case {
        float step;  // the player's move along x
        int asked;   // routes asked in the second after it
    };
    const Case cases[] = {{0.3f, 0}, {-0.3f, 0}, {0.45f, 0}, {2.0f, 1}, {0.3f, 0}, {-3.0f, 1}, {0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a step of " << c.step << " m to x " << player.worldPosition().x + c.step);
        player.setWorldPosition(player.worldPosition() + glm::vec3(c.step, 0, 0));
        const int before = nav.routesAsked();
        h.step(60);
        EXPECT_EQ(nav.routesAsked() - before, c.asked);
    }
    EXPECT_GT(ai.object().worldPosition().z, 12.0f) << "still on its way in";
}

TEST_F(AITest, FightsOnlyTheLivingOfOtherTeams) {
    engine::SceneObject& friendObject = character("Friend", {0, 0, 3}, 1);
    engine::SceneObject& far = character("Far", {0, 0, 80}, 0);
    AIFiring& ai = enemyAt({0, 0, 0}, 0.5f);
    h.runSeconds(2.0);
    EXPECT_EQ(ai.target(), nullptr);  // a teammate, and an enemy out of sight
    EXPECT_EQ(ai.shotsFired(), 0);

    engine::SceneObject& enemy = character("Player", {0, 0, -6}, 0, 1e6f);
    h.runSeconds(2.0);
    EXPECT_EQ(ai.target(), enemy.getComponent<kit::Actor>());
    EXPECT_GT(ai.shotsFired(), 0);

    enemy.requireComponent<kit::Health>().kill();
    h.step(2);
    const int fired = ai.shotsFired();
    h.runSeconds(2.0);
    EXPECT_EQ(ai.state(), State::Idle);
    EXPECT_EQ(ai.shotsFired(), fired);

    // A dead AI does nothing at all.
    enemy.requireComponent<kit::Health>().revive();
    ai.object().requireComponent<kit::Health>().kill();
    h.runSeconds(2.0);
    EXPECT_EQ(ai.shotsFired(), fired);
    EXPECT_EQ(friendObject.requireComponent<kit::Health>().health, 100.0f);
    EXPECT_EQ(far.requireComponent<kit::Health>().health, 100.0f);
}

TEST_F(AITest, ShotsSpreadWithinTheirConeAndSpareTheShootersTeam) {
    std::mt19937 random(7);
    const glm::vec3 aim = glm::normalize(glm::vec3(0.3f, -0.2f, 1.0f));
    float widest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        const glm::vec3 d = kit::spreadDirection(random, aim, 5.0f);
        EXPECT_NEAR(glm::length(d), 1.0f, 1e-5);
        widest = std::max(widest, glm::degrees(std::acos(std::min(1.0f, glm::dot(d, aim)))));
    }
    EXPECT_LE(widest, 5.0f + 1e-3f);
    EXPECT_GT(widest, 4.5f);

    engine::SceneObject& shooter = character("Shooter", {0, 0, 0}, 0);
    engine::SceneObject& mate = character("Mate", {0, 0, 5}, 0);
    engine::SceneObject& foe = character("Foe", {3, 0, 0}, 1);
    h.step();
    const glm::vec3 muzzle{0, 1.5f, 0};
    kit::Shot shot = kit::fireShot(h.world(), shooter, 0, muzzle, {0, 0, 1}, {0.0f, 50.0f, 30.0f});
    EXPECT_EQ(shot.hit, &mate);
    EXPECT_EQ(shot.damaged, nullptr);
    EXPECT_EQ(mate.requireComponent<kit::Health>().health, 100.0f);
    shot = kit::fireShot(h.world(), shooter, 0, muzzle, glm::vec3(3, 1.0f, 0) - muzzle, {0.0f, 50.0f, 30.0f});
    EXPECT_EQ(shot.hit, &foe);
    EXPECT_EQ(foe.requireComponent<kit::Health>().health, 70.0f);
    shot = kit::fireShot(h.world(), shooter, 0, muzzle, {-1, 0, 0}, {0.0f, 50.0f, 30.0f});
    EXPECT_EQ(shot.hit, nullptr);
    EXPECT_NEAR(glm::distance(shot.end, muzzle + glm::vec3(-50, 0, 0)), 0.0f, 1e-4);
}

// Crouched behind a crate the player is hidden from an AI standing at the
// same height: it holds its fire until the player stands again. From higher
// up it sees over the crate and fires on.
TEST_F(AITest, ACrouchedTargetBehindACrateIsHiddenFromAnAIAtTheSameHeight) {
    struct Case {
        float height;  // the AI's ground, above the player's
        bool seesCrouched;
    };
    for (const Case c : {Case{0.0f, false}, Case{6.0f, true}}) {
        SCOPED_TRACE(c.height);
        engine::SceneObject& player = character("Player", {0, 0, 0}, 0, 1e6f);
        auto& crouch = player.requireComponent<kit::CharacterMotor>();
        engine::SceneObject& crate = object("Crate", {0, 0.55f, 0.8f});
        box(crate, {2, 1.1f, 0.6f});
        coverPoint({0, c.height, 10}, 180);
        AIFiring& ai = enemyAt({0, c.height, 11}, 1.0f);
        h.runSeconds(3.0);
        ASSERT_EQ(ai.state() == State::InCover || ai.state() == State::Burst, true);
        EXPECT_TRUE(ai.seesTarget());
        EXPECT_GT(ai.shotsFired(), 0) << "standing, it is seen over the crate";

        crouch.setCrouching(true);
        while (ai.state() == State::Burst) h.step();
        const int fired = ai.shotsFired();
        h.runSeconds(4.0);
        EXPECT_EQ(ai.seesTarget(), c.seesCrouched);
        EXPECT_EQ(ai.shotsFired() > fired, c.seesCrouched);
        EXPECT_NE(ai.state(), State::Burst);

        crouch.setCrouching(false);
        h.runSeconds(2.0);
        EXPECT_GT(ai.shotsFired(), fired) << "standing again, it is seen";
        for (engine::SceneObject* o : {&player, &crate, &ai.object()}) h.world().remove(o);
        for (kit::CoverPoint* p : h.world().findAll<kit::CoverPoint>()) h.world().remove(&p->object());
        h.step();
    }
}

// The cone widens with the distance and with the target's walk; a standing
// target near by gets nearly the bare spread.
TEST_F(AITest, AimWorsensWithDistanceAndWithTheTargetsMovement) {
    AIFiring& ai = enemyAt({0, 0, 0}, 1.0f);
    ai.spread = 1.0f;
    ai.approachDistance = 100.0f;  // it stays where it is
    ai.distanceSpread = 0.1f;
    ai.movingSpread = 3.0f;
    struct Case {
        float distance;
        float walk;  // share of the target's full speed
        float spread;
    };
    const Case cases[] = {
        {2.0f, 0.0f, 1.2f}, {10.0f, 0.0f, 2.0f}, {30.0f, 0.0f, 4.0f}, {10.0f, 1.0f, 5.0f}, {10.0f, 0.5f, 3.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " m, walking " + std::to_string(c.walk));
        engine::SceneObject& target = character("Player", {0, 0, c.distance}, 0);
        auto& m = target.requireComponent<kit::CharacterMotor>();
        m.eyeHeight = 1.5f;
        h.step();
        // Level with the AI's eyes, so the distance is the flat one.
        target.transform.position = {0, 1.5f - (m.aimPoint().y - target.worldPosition().y), c.distance};
        h.step();
        m.move({c.walk, 0, 0});
        EXPECT_NEAR(ai.spreadAt(m), c.spread, 0.02f);
        h.step(2);
        EXPECT_NEAR(ai.spreadAt(m),
                    1.0f + 0.1f * glm::distance(ai.object().requireComponent<kit::CharacterMotor>().eyePosition(),
                                                m.aimPoint()),
                    0.02f)
            << "a frame without a step is standing";
        h.world().remove(&target);
        h.step();
    }
}

// A wave does not fire at once: at most maxShooters are in a burst (aim time
// included) at one target, and the others take their turns.
TEST_F(AITest, AtMostMaxShootersFireAtOneTargetAtOnceAndEveryoneGetsATurn) {
    character("Player", {0, 0, 0}, 0, 1e6f);
    std::vector<AIFiring*> wave;
    for (int i = 0; i < 5; ++i) {
        AIFiring& ai = enemyAt({-6.0f + 3.0f * static_cast<float>(i), 0, 10}, 1.0f);
        ai.openBurstWait = 0.2f;
        ai.approachDistance = 30.0f;
        ai.maxShooters = 2;
        wave.push_back(&ai);
    }
    int most = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        h.step();
        int firing = 0;
        for (const AIFiring* ai : wave) firing += ai->state() == State::Burst;
        most = std::max(most, firing);
    }
    EXPECT_EQ(most, 2);
    for (const AIFiring* ai : wave) EXPECT_GT(ai->shotsFired(), 0);
}

// The search for targets goes by a grid of cells around the AI: a lone
// target anywhere within sight, on any side and across cell edges, is found
// (one just beyond it is not), and so is one that came this frame.
TEST_F(AITest, FindsALoneTargetAnywhereWithinSightAndNoneBeyond) {
    struct Case {
        glm::vec3 at;
        bool found;
    };
    const Case cases[] = {{{39.5f, 0, 0}, true},       {{-39.0f, 0, 0.2f}, true}, {{0.3f, 0, 39.9f}, true},
                          {{-27.0f, 0, -27.5f}, true}, {{8.0f, 0, 8.0f}, true},   {{0.3f, 0, -41.0f}, false},
                          {{30.0f, 0, 30.0f}, false}};
    for (const Case& c : cases) {
        // The AI walks towards what it finds: a new one for each case.
        AIFiring& ai = enemyAt({0.3f, 0, 0.2f}, 0.5f);
        ai.object().requireComponent<kit::CharacterMotor>().moveSpeed = 0.0f;
        engine::SceneObject& target = character("Target", c.at, 0, 1e6f);
        h.runSeconds(0.6);  // one look at least
        EXPECT_EQ(ai.target() != nullptr, c.found) << c.at.x << ", " << c.at.z;
        h.world().remove(&target);
        h.world().remove(&ai.object());
        h.step(2);
    }
}

// A shooter removed in the middle of its burst frees its place at once.
TEST_F(AITest, AShooterRemovedMidBurstLetsTheNextOneFire) {
    character("Player", {0, 0, 0}, 0, 1e6f);
    AIFiring& first = enemyAt({-2, 0, 10}, 1.0f);
    AIFiring& second = enemyAt({2, 0, 10}, 1.0f);
    for (AIFiring* ai : {&first, &second}) {
        ai->maxShooters = 1;
        ai->openBurstWait = 0.2f;
        ai->approachDistance = 30.0f;
        ai->burstShots = 1000;  // a burst that would never end
    }
    for (int frame = 0; frame < 60 * 3 && first.state() != State::Burst && second.state() != State::Burst; ++frame)
        h.step();
    AIFiring& firing = first.state() == State::Burst ? first : second;
    AIFiring& waiting = &firing == &first ? second : first;
    ASSERT_EQ(firing.state(), State::Burst);
    h.runSeconds(1.0);
    EXPECT_NE(waiting.state(), State::Burst);
    h.world().remove(&firing.object());
    h.runSeconds(1.0);
    EXPECT_EQ(waiting.state(), State::Burst);
}
