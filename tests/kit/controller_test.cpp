// The player's controls, the third-person camera and the two health bars.
#include "kit_fixture.h"

#include "kit/camera_controller.h"
#include "kit/health_display.h"
#include "kit/player_controller.h"

#include "engine/render/hud.h"
#include "engine/ui/image.h"
#include "engine/render/render_components.h"

#include <glm/gtc/matrix_transform.hpp>

#include <optional>

using namespace test;

class ControllerTest : public KitTest {
protected:
    ControllerTest() {
        player = &character("Player", {0, 0, 0}, 0);
        controller = &player->addComponent<kit::PlayerController>();
        controller->lookSensitivity = 1.5f;
        controller->fireInterval = 0.25f;
        controller->damage = 10.0f;
        controller->hipSpread = controller->aimSpread = 0.0f;
        motor = &player->requireComponent<kit::CharacterMotor>();
        motor->moveSpeed = 2.0f;
        scope = &object("Scope").addComponent<engine::Image>();
        controller->scope = scope;
    }
    engine::Input& input() { return h.world().input(); }
    // Where `point` shows across the screen (-1 left .. 1 right) for a camera
    // at `eye` looking along +Z, built the way the renderer builds its view.
    static float screenX(glm::vec3 eye, glm::vec3 point) {
        const glm::mat4 view = glm::lookAtLH(eye - engine::kForward * 3.0f, eye, engine::kUp);
        const glm::vec4 clip =
            glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) * view * glm::vec4(point, 1.0f);
        return clip.x / clip.w;
    }

    engine::SceneObject* player = nullptr;
    kit::PlayerController* controller = nullptr;
    kit::CharacterMotor* motor = nullptr;
    engine::Image* scope = nullptr;
};

TEST_F(ControllerTest, TheMoveAxesMoveRelativeToWhereThePlayerLooks) {
    h.step();
    input().setAxis("Vertical", 1.0f);
    h.runSeconds(1.0);
    EXPECT_NEAR(glm::distance(player->worldPosition(), glm::vec3(0, 0, 2)), 0.0f, 1e-3);

    // Strafing right goes to the right of the screen, as the renderer draws
    // it (a left-handed view from behind the player).
    input().setAxis("Vertical", 0.0f);
    input().setAxis("Horizontal", 1.0f);
    h.runSeconds(0.5);
    input().setAxis("Horizontal", 0.0f);
    EXPECT_GT(screenX(glm::vec3(0, 0, 2), player->worldPosition()), 0.1f) << "D strafes right";
    player->transform.position = {0, 0, 2};

    // Turning right by 1.5 degrees a frame for 60 frames: forward is now what
    // lay on the right of the screen.
    input().setAxis("Mouse X", 1.0f);
    h.step(60);
    input().setAxis("Mouse X", 0.0f);
    EXPECT_NEAR(motor->yaw(), 90.0f, 1e-2);
    input().setAxis("Vertical", 1.0f);
    h.runSeconds(0.5);
    EXPECT_NEAR(glm::distance(player->worldPosition(), glm::vec3(0, 0, 2) + engine::kRight), 0.0f, 1e-2);
    EXPECT_GT(screenX(glm::vec3(0, 0, 2), player->worldPosition()), 0.1f) << "mouse right turns right";

    // Looking up and down stops at the limits.
    input().setAxis("Mouse Y", -1.0f);
    h.runSeconds(2.0);
    EXPECT_EQ(motor->pitch(), controller->maxPitch);

    // Paused or dead: nothing moves.
    const glm::vec3 before = player->worldPosition();
    h.world().time().timeScale = 0.0f;
    h.runSeconds(0.5);
    h.world().time().timeScale = 1.0f;
    player->requireComponent<kit::Health>().kill();
    h.runSeconds(0.5);
    EXPECT_EQ(player->worldPosition(), before);
}

TEST_F(ControllerTest, FireHeldShootsOncePerIntervalAndAPressShootsOnce) {
    engine::SceneObject& target = character("Target", {0, 0, 10}, 1, 1000.0f);
    auto& health = target.requireComponent<kit::Health>();
    h.step();
    input().press("Fire1");  // one press: one shot
    h.runSeconds(1.0);
    EXPECT_EQ(controller->shotsFired(), 1);
    EXPECT_EQ(health.health, 990.0f);

    input().setHeld("Fire1", true);
    h.runSeconds(1.0);  // 1 s held at 4 shots a second
    input().setHeld("Fire1", false);
    EXPECT_EQ(controller->shotsFired(), 5);
    EXPECT_EQ(health.health, 950.0f);

    // No shots while paused, even with the button held.
    h.world().time().timeScale = 0.0f;
    input().setHeld("Fire1", true);
    h.runSeconds(1.0);
    EXPECT_EQ(controller->shotsFired(), 5);
}

TEST_F(ControllerTest, TheScopeShowsOnlyWhileAiming) {
    h.step();
    EXPECT_FALSE(scope->enabled());
    input().setHeld("Aim", true);
    h.step();
    EXPECT_TRUE(controller->aiming());
    EXPECT_TRUE(scope->enabled());
    EXPECT_TRUE(motor->aiming());
    input().setHeld("Aim", false);
    h.step();
    EXPECT_FALSE(scope->enabled());
    input().setHeld("Aim", true);
    player->requireComponent<kit::Health>().kill();
    h.step();
    EXPECT_FALSE(scope->enabled());
}

TEST_F(ControllerTest, TheCameraFollowsBehindTheShoulderAndStaysInFrontOfWalls) {
    engine::SceneObject& rig = object("Rig");
    auto& camera = rig.addComponent<kit::CameraController>();
    camera.target = motor;
    h.step();
    // Behind the head by `distance`, out to the right by `shoulder`, looking
    // the way the character looks: the screen's centre runs beside it.
    const glm::vec3 head(0, camera.pivotHeight, 0);
    const glm::vec3 offset = rig.worldPosition() - head;
    EXPECT_NEAR(glm::dot(offset, engine::kForward), -camera.distance, 1e-4);
    EXPECT_NEAR(offset.y, 0.0f, 1e-4);
    EXPECT_NEAR(glm::dot(offset, engine::kRight), camera.shoulder, 1e-4);
    EXPECT_NEAR(glm::dot(rig.worldRotation() * engine::kForward, motor->lookDirection()), 1.0f, 1e-5);

    // It comes along and turns with the target.
    motor->setLook(90.0f, 0.0f);
    player->transform.position = {5, 0, 0};
    h.step();
    const glm::vec3 forward = engine::fromEulerDegrees({0, 90, 0}) * engine::kForward;
    const glm::vec3 right = engine::fromEulerDegrees({0, 90, 0}) * engine::kRight;
    EXPECT_NEAR(glm::dot(rig.worldRotation() * engine::kForward, forward), 1.0f, 1e-3);
    EXPECT_NEAR(glm::distance(rig.worldPosition(), glm::vec3(5, camera.pivotHeight, 0) + right * camera.shoulder -
                                                       forward * camera.distance),
                0.0f, 1e-4);

    // Aiming brings it in and farther out to the side.
    input().setHeld("Aim", true);
    h.runSeconds(0.5);
    const glm::vec3 aimed = rig.worldPosition() - glm::vec3(5, camera.pivotHeight, 0);
    EXPECT_NEAR(glm::dot(aimed, forward), -camera.aimDistance, 1e-3);
    EXPECT_NEAR(glm::dot(aimed, right), camera.aimShoulder, 1e-3);
    input().setHeld("Aim", false);
    h.runSeconds(0.5);

    // A wall a metre behind the pivot: the camera stays in front of it.
    motor->setLook(0.0f, 0.0f);
    player->transform.position = {0, 0, 0};
    engine::SceneObject& wall = object("Wall", {0, 1.5f, -1.5f});
    box(wall, {10, 3, 1});
    h.step();
    EXPECT_NEAR(rig.worldPosition().z, -1.0f + camera.padding, 1e-4);

    // A wall at the right shoulder: the camera comes in towards the head, not into the wall.
    engine::SceneObject& side = object("Side", {0.5f, 1.5f, 0});
    box(side, {0.2f, 3, 10});
    h.step();
    EXPECT_NEAR(rig.worldPosition().x, 0.4f - camera.padding, 1e-4);

    // The swap button: over the left shoulder, clear of that wall.
    input().press("Shoulder");
    h.step();
    EXPECT_TRUE(camera.leftShoulder());
    EXPECT_NEAR(rig.worldPosition().x, -camera.shoulder, 1e-4);
}

TEST_F(ControllerTest, AimingNarrowsTheViewAndTheSpreadAndTheCrosshairShowsBoth) {
    engine::SceneObject& rig = object("Rig");
    auto& view = rig.addComponent<engine::Camera>();
    view.fieldOfView = 60.0f;
    auto& camera = rig.addComponent<kit::CameraController>();
    camera.target = motor;
    auto& crosshair = object("Hud").addComponent<engine::Crosshair>();
    controller->hipSpread = 3.0f;
    controller->aimSpread = 1.0f;
    engine::SceneObject& foe = character("Foe", {0, 0, 10}, 1);
    h.step(40);  // the HUD is found within a few frames
    EXPECT_FLOAT_EQ(crosshair.spread, 3.0f);
    EXPECT_TRUE(crosshair.hostile) << "the look ray rests on an enemy";

    input().setHeld("Aim", true);
    h.runSeconds(0.5);
    EXPECT_FLOAT_EQ(view.fieldOfView, camera.aimFieldOfView);
    EXPECT_FLOAT_EQ(controller->spread(), 1.0f);
    EXPECT_FLOAT_EQ(crosshair.spread, 1.0f);
    input().setHeld("Aim", false);
    h.runSeconds(0.5);
    EXPECT_FLOAT_EQ(view.fieldOfView, 60.0f);

    // Shots that hurt show the hit marker; the one that kills, the kill marker
    // (aimed: the hip spread may miss at ten metres).
    input().setHeld("Aim", true);
    h.runSeconds(0.5);
    input().setHeld("Fire1", true);
    h.step();
    EXPECT_GT(crosshair.hitMarker(), 0.0f);
    EXPECT_EQ(crosshair.killMarker(), 0.0f);
    foe.requireComponent<kit::Health>().health = 1.0f;
    h.runSeconds(0.3);
    EXPECT_GT(crosshair.killMarker(), 0.0f);
    EXPECT_FALSE(crosshair.hostile) << "the dead are no target";
}

TEST_F(ControllerTest, TouchAimAssistSlowsAndPullsOnlyOverAnEnemyAndNeverForTheMouse) {
    character("Foe", {-0.2f, 0, 10}, 1);  // a little off the look ray, still under it
    controller->aimAssistPull = 30.0f;
    struct Case {
        const char* what;
        bool touch;
        int assistSetting;
        float expectYaw;
    };
    // Mouse X of 1 for one frame turns right by lookSensitivity (1.5) degrees;
    // over the enemy a touch turns by 0.6 of that, less the pull back towards
    // it (it stands on the left: down the yaw); the player can switch it off.
    const Case cases[] = {
        {"mouse", false, 1, 1.5f},
        {"touch", true, 1, 1.5f * 0.6f - 30.0f / 60.0f},
        {"touch, aim assist switched off", true, 0, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.prefs().setInt("controls_aimAssist", c.assistSetting);
        motor->setLook(0.0f, 0.0f);
        input().setHeld("TouchLook", c.touch);
        h.step();  // the crosshair shows what it rests on: assist goes by what was shown
        input().setAxis("Mouse X", 1.0f);
        h.step();
        input().setAxis("Mouse X", 0.0f);
        EXPECT_NEAR(motor->yaw(), c.expectYaw, 1e-3);
    }
}

// A pad's right stick is a rate: padLookSpeed degrees a second at full push,
// times the look speed setting's percent (clamped to 25..400), aim assist's
// slowdown and pull over an enemy as for a thumb.
TEST_F(ControllerTest, ThePadsStickTurnsAtItsRateScaledByTheSettingWithAimAssist) {
    controller->padLookSpeed = 120.0f;  // 2 degrees a frame at 60 frames a second
    struct Case {
        const char* what;
        std::optional<int> setting;
        bool foe;
        float expectYaw;  // after a frame at full push
    };
    const Case cases[] = {
        {"default 100 %", std::nullopt, false, 2.0f},
        {"50 %", 50, false, 1.0f},
        {"a stored 1000 % reads as 400 %", 1000, false, 8.0f},
        {"over an enemy", std::nullopt, true, 2.0f * 0.6f - 30.0f / 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setting) h.prefs().setInt("controls_lookPad", *c.setting);
        else h.prefs().deleteKey("controls_lookPad");
        engine::SceneObject* foe = c.foe ? &character("Foe", {-0.2f, 0, 10}, 1) : nullptr;
        controller->aimAssistPull = 30.0f;
        motor->setLook(0.0f, 0.0f);
        h.step();
        input().setAxis("Pad Look X", 1.0f);
        h.step();
        input().setAxis("Pad Look X", 0.0f);
        EXPECT_NEAR(motor->yaw(), c.expectYaw, 1e-3);
        if (foe) h.world().remove(foe);
        h.step();
    }
}

TEST_F(ControllerTest, HealthBarsFillWithTheHealthTheyShow) {
    engine::SceneObject& bars = object("Bars");
    auto& own = bars.addComponent<engine::Image>();
    auto& display = bars.addComponent<kit::HealthDisplay>();
    h.step();  // no target yet: nothing happens
    EXPECT_EQ(own.fillAmount, 1.0f);
    display.target = player;
    player->requireComponent<kit::Health>().takeDamage(25);
    h.step();
    EXPECT_FLOAT_EQ(own.fillAmount, 0.75f);

    engine::SceneObject& enemyBar = object("EnemyBar");
    auto& enemyDisplay = enemyBar.addComponent<kit::EnemyHealthDisplay>();
    engine::SceneObject& bar = h.world().createObject("Bar", &enemyBar);
    auto& fill = bar.addComponent<engine::Image>();
    enemyDisplay.bar = &bar;
    enemyDisplay.fill = &fill;
    enemyDisplay.motor = motor;
    engine::SceneObject& foe = character("Foe", {0, 0, 8}, 1, 200.0f);
    engine::SceneObject& mate = character("Mate", {8, 0, 0}, 0);
    foe.requireComponent<kit::Health>().takeDamage(50);

    struct Case {
        const char* what;
        float yaw;
        bool shown;
        float amount;
    };
    const Case cases[] = {
        {"looking at an enemy", 0.0f, true, 0.75f},
        {"looking at a teammate", 90.0f, false, 0.0f},
        {"looking at nothing", 180.0f, false, 0.0f},
        {"looking at the enemy again", 0.0f, true, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        motor->setLook(c.yaw, 0.0f);
        h.step();
        EXPECT_EQ(bar.activeSelf(), c.shown);
        EXPECT_FLOAT_EQ(fill.fillAmount, c.amount);
        EXPECT_EQ(enemyDisplay.shown(), c.shown ? foe.getComponent<kit::Health>() : nullptr);
    }
    foe.requireComponent<kit::Health>().kill();
    h.step();
    EXPECT_FALSE(bar.activeSelf());  // the dead show no bar
    (void)mate;
}

TEST_F(ControllerTest, EachPressOfCrouchCrouchesOrStandsUp) {
    h.step();
    input().press("Crouch");
    h.step();
    EXPECT_TRUE(motor->crouching());
    input().setHeld("Crouch", true);  // a press held down counts once
    h.step(10);
    EXPECT_FALSE(motor->crouching());
    input().setHeld("Crouch", false);
    h.step(10);
    EXPECT_FALSE(motor->crouching());
    input().press("Crouch");
    h.step();
    EXPECT_TRUE(motor->crouching());
}

// Played by touch, with the setting on (its default), the rifle fires by
// itself exactly while the aim query has an enemy under the crosshair: not
// at a wall before him, not looking away, not for a mouse, not with the
// setting off.
TEST_F(ControllerTest, TouchAutoFireShootsOnlyWhileAShotWouldHitAnEnemy) {
    character("Foe", {0, 0, 10}, 1, 1e6f);
    engine::SceneObject& wall = object("Wall", {0, 1, 5});
    box(wall, {3, 3, 0.3f});
    struct Case {
        const char* what;
        bool touch;
        std::optional<int> setting;
        bool wallUp;
        float yaw;
        bool fires;
    };
    const Case cases[] = {
        {"touch, the default", true, std::nullopt, false, 0.0f, true},
        {"touch, the setting off", true, 0, false, 0.0f, false},
        {"touch, a stored 5 read as on", true, 5, false, 0.0f, true},
        {"a mouse", false, std::nullopt, false, 0.0f, false},
        {"touch, a wall before him", true, std::nullopt, true, 0.0f, false},
        {"touch, looking away", true, std::nullopt, false, 90.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setting) h.prefs().setInt("controls_autoFire", *c.setting);
        else h.prefs().deleteKey("controls_autoFire");
        wall.setActive(c.wallUp);
        input().setHeld("TouchPlay", c.touch);
        motor->setLook(c.yaw, 0.0f);
        const int before = controller->shotsFired();
        h.runSeconds(0.5);
        EXPECT_EQ(controller->shotsFired() > before, c.fires);
    }
}
