// The aim query at the screen: the crosshair put on a drawn figure's centre
// (by turning the look until the camera's centre lies on it) makes it red and
// the shot hits; put beside the silhouette, it stays white and the shot
// misses; a crate's edge before the muzzle blocks the shot the camera sees
// over. Figures are the game's soldier model, hit by their drawn parts.
#include "harness.h"

#include "kit/aim.h"
#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/health.h"
#include "kit/player_controller.h"

#include "engine/core/transform.h"
#include "engine/render/hud.h"
#include "engine/render/model.h"
#include "engine/render/render_components.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* kScene = R"({"objects": [
  {"name": "Player", "tag": "Player", "components": [
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
    {"type": "CharacterMotor", "eyeHeight": 1.55, "crouchEyeHeight": 0.95, "crouchHeight": 1.1},
    {"type": "Health", "maxHealth": 100, "health": 100},
    {"type": "Actor", "team": 0},
    {"type": "PlayerController", "hipSpread": 0, "aimSpread": 0, "damage": 10, "headMultiplier": 2, "fireInterval": 0}],
   "children": [{"name": "Body", "components": [{"type": "RigRenderer", "model": "models/soldier_player.glb"}]}]},
  {"name": "CameraRig", "components": [
    {"type": "CameraController", "target": "Player", "distance": 3.5, "aimDistance": 2.2, "pivotHeight": 1.7,
     "shoulder": 0.6, "aimShoulder": 1.0, "padding": 0.2},
    {"type": "Camera", "fieldOfView": 60}]},
  {"name": "Hud", "components": [{"type": "Crosshair"}]},
  {"name": "Backdrop", "position": [0, 0, 12], "components": [{"type": "BoxCollider", "size": [40, 20, 0.5]}]},
  {"name": "Enemy", "position": [0, 0, 10], "rotation": [0, 180, 0], "components": [
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
    {"type": "CharacterMotor", "crouchHeight": 1.1},
    {"type": "Health", "maxHealth": 1000, "health": 1000},
    {"type": "Actor", "team": 1}],
   "children": [{"name": "Body", "components": [{"type": "RigRenderer", "model": "models/soldier_rifleman.glb"}]}]}
]})";

class AimTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.loadText(kScene);
        player = &h.object("Player").requireComponent<kit::CharacterMotor>();
        controller = &h.object("Player").requireComponent<kit::PlayerController>();
        camera = &h.object("CameraRig").requireComponent<kit::CameraController>();
        enemy = &h.object("Enemy").requireComponent<kit::CharacterMotor>();
        crosshair = &h.object("Hud").requireComponent<engine::Crosshair>();
        h.step();
    }
    // Turns the look until the camera's centre (the crosshair) lies on `point`.
    void putCrosshairOn(glm::vec3 point) {
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 d = glm::normalize(point - h.object("CameraRig").worldPosition());
            player->setLook(glm::degrees(std::atan2(d.x, d.z)), -glm::degrees(std::asin(d.y)));
            camera->follow();
        }
    }
    // The centre of the enemy's drawn part `name` (its box as posed for drawing).
    glm::vec3 drawnCentre(const char* name) {
        const engine::RigRenderer& rig = *enemy->rig();
        const engine::Model& m = *rig.model.get();
        for (std::size_t i = 0; i < m.parts.size(); ++i)
            if (m.parts[i].name == name)
                return glm::vec3(rig.posedParts()[i] * glm::vec4((m.partLow[i] + m.partHigh[i]) * 0.5f, 1.0f));
        ADD_FAILURE() << "no part " << name;
        return {};
    }
    // One frame with fire pressed and the crosshair on `point`: the health the enemy lost.
    float shootAt(glm::vec3 point, bool* red) {
        const float before = enemy->health()->health;
        putCrosshairOn(point);
        h.press("Fire1");
        h.step();
        *red = crosshair->hostile;
        return before - enemy->health()->health;
    }

    test::Harness h;
    kit::CharacterMotor* player = nullptr;
    kit::PlayerController* controller = nullptr;
    kit::CameraController* camera = nullptr;
    kit::CharacterMotor* enemy = nullptr;
    engine::Crosshair* crosshair = nullptr;
};

TEST_F(AimTest, TheCrosshairOnADrawnFigureHitsItAndBesideItMisses) {
    enum class Pose { Standing, Crouched, InCover, Walking };
    struct Case {
        const char* what;
        float shoulder;  // the camera's offset to the right
        float distance;  // metres to the enemy
        Pose pose;
        bool aiming;  // the player aims (the camera comes in and farther out)
    };
    const Case cases[] = {
        {"standing at 10 m", 0.6f, 10.0f, Pose::Standing, false},
        {"standing at 25 m, wide shoulder", 1.1f, 25.0f, Pose::Standing, false},
        {"crouched at 18 m, aimed", 0.6f, 18.0f, Pose::Crouched, true},
        {"in cover at 6 m", 0.3f, 6.0f, Pose::InCover, false},
        {"walking across at 12 m, aimed", 0.6f, 12.0f, Pose::Walking, true},
        {"crouched at 35 m, aimed", 0.6f, 35.0f, Pose::Crouched, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->shoulder = c.shoulder;
        h.object("Enemy").transform.position = {0.0f, 0.0f, c.distance};
        // A wall behind, as a level has: the crosshair beside the figure covers it.
        h.object("Backdrop").transform.position = {0.0f, 0.0f, c.distance + 2.0f};
        enemy->setCrouching(c.pose != Pose::Standing && c.pose != Pose::Walking);
        enemy->setAiming(c.pose == Pose::InCover);
        h.world().input().setHeld("Aim", c.aiming);
        for (int i = 0; i < 60; ++i) {  // a second for the pose to settle
            if (c.pose == Pose::Walking) enemy->move({1.0f, 0.0f, 0.0f});
            h.step();
        }
        bool red = false;
        EXPECT_GT(shootAt(drawnCentre("torso"), &red), 0.0f) << "the chest, under the crosshair, is hit";
        EXPECT_TRUE(red);
        if (c.pose == Pose::Walking) enemy->move({1.0f, 0.0f, 0.0f});
        // Beside the silhouette, either side: past the torso's side by more than an arm.
        for (float side : {-0.75f, 0.75f}) {
            if (c.pose == Pose::Walking) enemy->move({1.0f, 0.0f, 0.0f});
            const glm::vec3 right = h.object("CameraRig").worldRotation() * engine::kRight;
            EXPECT_EQ(shootAt(drawnCentre("torso") + right * side, &red), 0.0f) << "beside the figure: a miss";
            EXPECT_FALSE(red);
        }
    }
}

TEST_F(AimTest, AHeadHitCountsMoreAndACrateBeforeTheMuzzleBlocksTheShotTheCameraSeesOver) {
    h.object("Enemy").transform.position = {0.0f, 0.0f, 9.0f};
    enemy->setCrouching(true);
    h.runSeconds(1.0);
    bool red = false;
    const float chest = shootAt(drawnCentre("torso"), &red);
    const float head = shootAt(drawnCentre("head"), &red);
    EXPECT_TRUE(red);
    EXPECT_FLOAT_EQ(head, chest * controller->headMultiplier);

    // The player crouched behind a crate as high as the rifle: the camera
    // sees the enemy over it, the shot would meet the crate.
    engine::SceneObject& crate = h.world().createObject("Crate");
    crate.transform.position = {0.0f, 0.55f, 1.0f};
    auto& box = crate.addComponent<engine::BoxCollider>();
    box.size = {2.0f, 1.1f, 0.6f};
    player->setCrouching(true);
    h.runSeconds(1.0);
    const float blocked = shootAt(drawnCentre("head"), &red);
    EXPECT_EQ(blocked, 0.0f) << "the crate takes the shot";
    EXPECT_FALSE(red);
    EXPECT_TRUE(crosshair->blocked);
    EXPECT_EQ(controller->aim().hit.object, &crate);
}

// A body takes no more shots: the crosshair over it stays white and the shot
// passes on to what lies behind, as a player expects of a fallen enemy.
TEST_F(AimTest, ADeadBodyTakesNoShotTheCrosshairOverItStaysWhite) {
    h.object("Enemy").transform.position = {0.0f, 0.0f, 8.0f};
    h.runSeconds(1.0);
    bool red = false;
    ASSERT_GT(shootAt(drawnCentre("torso"), &red), 0.0f);
    enemy->health()->kill();
    h.runSeconds(2.0);  // fallen
    const glm::vec3 body = drawnCentre("torso");
    shootAt(body, &red);
    EXPECT_FALSE(red);
    const engine::SceneObject* hit = controller->aim().hit.object;
    EXPECT_TRUE(hit == nullptr || (hit != &h.object("Enemy") && hit->parent() != &h.object("Enemy")))
        << "the shot passes through the body";
}

}  // namespace
