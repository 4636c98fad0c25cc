/*
 * Builds a repeatable firefight in a world and steps it one fixed frame at a time, so that its
 * load can be measured. The constructor first gathers the level as JSON entries in level_ through
 * solid, prop and coverPoint, then loads them as one scene and spawns the characters and the
 * display into it. It ends with a warm-up through frame(), the same call that drives the fight
 * afterwards. The two counting methods walk the world's current objects and change nothing.
 */
#include "fight.h"

#include "kit/ai_firing.h"
#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/cover_point.h"
#include "kit/health.h"
#include "kit/health_display.h"
#include "kit/player_controller.h"

#include "engine/render/hud.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/data/field_codec.h"
#include "engine/core/transform.h"

#include <stdexcept>
#include <string>

namespace bench {

namespace {

constexpr double kStep = 1.0 / 60.0;
// Neighbouring floats near 1e9 are 64 apart, so in float arithmetic taking away less than 32 gives
// the same number back.
constexpr float kEndless = 1e9f;

glm::quat identity() { return glm::quat(1, 0, 0, 0); }

// The object must already carry a Health. Current and maximum are set together, so the character
// starts at full health on the new scale.
void endless(engine::SceneObject& o) {
    auto& h = o.requireComponent<kit::Health>();
    h.maxHealth = h.health = kEndless;
}

}  // namespace

Fight::Fight() : bw(nullptr, NIGHTJAR_CONTENT_DIR) {
    engine::World& w = bw.world();
    solid("Ground", {0, -0.5f, 0}, {32, 1, 64}, "material", "materials/ground.json");
    solid("WallLeft", {-15.5f, 1.5f, 0}, {1, 3, 64}, "material", "materials/concrete.json");
    solid("WallRight", {15.5f, 1.5f, 0}, {1, 3, 64}, "material", "materials/concrete.json");
    solid("WallBack", {0, 1.5f, -31.5f}, {32, 3, 1}, "material", "materials/concrete.json");
    solid("WallFar", {0, 1.5f, 31.5f}, {32, 3, 1}, "material", "materials/concrete.json");
    // Four rows of six: x runs from -12.5 to 12.5 in steps of 5, z from -12 to 12 in steps of 8.
    // With a cover point on both sides, that makes 24 crates and 48 points.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            const glm::vec3 at{-12.5f + 5.0f * static_cast<float>(col), 0.0f, -12.0f + 8.0f * static_cast<float>(row)};
            // The centre is raised by half the crate's height, which rests it on the ground's top
            // at y = 0. The crate is 0.6 deep, so cover points 0.8 from its centre stand 0.5 clear
            // of its face.
            solid("Crate", at + glm::vec3(0, 0.55f, 0), {2.4f, 1.1f, 0.6f}, "model", "models/crate.glb");
            coverPoint(at + glm::vec3(0, 0, 0.8f), 180.0f);  // faces the player's end
            coverPoint(at - glm::vec3(0, 0, 0.8f), 0.0f);    // faces the enemies' end
        }
    // The place, as scripts/dress-levels lays out a village.
    prop("", {0, -0.05f, 0}, 0, {260, 1, 260});
    // Barrels go two to a side: 0 and 1 left, 2 and 3 right, then again, with z rising from -24 to
    // 25.
    for (int i = 0; i < 8; ++i) {
        const float x = i % 4 < 2 ? -14.5f : 14.5f, z = -24.0f + 7.0f * static_cast<float>(i);
        solid("Barrel", {x, 0.45f, z}, {0.6f, 0.9f, 0.6f}, "model", "models/barrel.glb");
        prop("models/sandbags.glb", {x, 0, z + 2.5f}, 90);
    }
    for (int i = 0; i < 6; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        prop(i % 3 == 2 ? "models/house_tall.glb" : "models/house.glb",
             {side * 24.0f, 0, -20.0f + 12.0f * static_cast<float>(i)}, side * -90.0f);
    }
    for (int i = 0; i < 10; ++i)
        prop(i % 2 ? "models/pine.glb" : "models/tree.glb",
             {(i % 2 ? 19.0f : -19.0f) + static_cast<float>(i % 3), 0, -28.0f + 6.5f * static_cast<float>(i)},
             37.0f * static_cast<float>(i));
    prop("models/truck.glb", {-6, 0, 38}, 70);
    prop("models/jeep.glb", {7, 0, 37}, -20);
    for (int k = -4; k <= 4; ++k) prop("models/fence.glb", {3.0f * static_cast<float>(k), 0, 35.5f}, 0);
    std::string error;
    // The entries go through the text loader like a scene file. A piece added to level_ below this
    // call would not be in the load.
    if (!w.loadSceneFromText(engine::Json{{"objects", level_}}.dump(), "fight.json", &error))
        throw std::runtime_error("the fight's level does not load: " + error);

    player = &w.spawn(w.loadTemplate("templates/player.json"), {0, 0, -24}, identity());
    endless(*player);
    auto& motor = player->requireComponent<kit::CharacterMotor>();
    engine::SceneObject& rig = w.spawn(w.loadTemplate("templates/camera_rig.json"), {0, 0, 0}, identity());
    rig.requireComponent<kit::CameraController>().target = &motor;
    // The health bars where the mission's HUD has them: the player's at the
    // top left, the aimed enemy's at the top middle, shown only while aimed.
    auto bar = [&](const char* name, engine::UiVector2 low, engine::UiVector2 high,
                   engine::Color color) -> engine::Image& {
        engine::SceneObject& o = w.createObject(name);
        auto& rect = o.addComponent<engine::UiRect>();
        rect.anchorMin = low;
        rect.anchorMax = high;
        auto& image = o.addComponent<engine::Image>();
        image.color = color;
        return image;
    };
    bar("PlayerHealth", {0.02f, 0.03f}, {0.3f, 0.06f}, {0.2f, 0.8f, 0.3f, 1.0f})
        .object()
        .addComponent<kit::HealthDisplay>()
        .target = player;
    // One image serves as both fill and bar. The display sits on an object of its own, so
    // switching the bar's object off leaves the display's object on.
    engine::Image& enemyFill = bar("EnemyHealth", {0.35f, 0.03f}, {0.65f, 0.06f}, {0.85f, 0.15f, 0.1f, 1.0f});
    auto& enemyBar = w.createObject("EnemyHealthDisplay").addComponent<kit::EnemyHealthDisplay>();
    enemyBar.motor = &motor;
    enemyBar.fill = &enemyFill;
    enemyBar.bar = &enemyFill.object();
    // The fight's display: crosshair and markers, the hurt edge.
    engine::SceneObject& hud = w.createObject("Hud");
    hud.addComponent<engine::Crosshair>();
    hud.addComponent<engine::DamageIndicator>();
    engine::SceneObject& scope = w.createObject("Scope");
    player->requireComponent<kit::PlayerController>().scope = &scope.addComponent<engine::Image>();
    for (float x : {-4.0f, 4.0f}) endless(w.spawn(w.loadTemplate("templates/companion.json"), {x, 0, -25}, identity()));

    // The wave.
    const engine::Template kinds[] = {w.loadTemplate("templates/enemy_rifleman.json"),
                                      w.loadTemplate("templates/enemy_gunner.json"),
                                      w.loadTemplate("templates/enemy_marksman.json")};
    const glm::quat facingPlayer = engine::fromEulerDegrees({0, 180, 0});
    // Ten to a row, with nine gaps across 26 units. Enemy 13 is a gunner (13 % 3 = 1) in column 3
    // of row 1, at x = -4.33, z = 20.5. Row 5, at z = 30.5, is the last one before the far wall's
    // face at z = 31, which limits kEnemies to 60 in this layout.
    for (int i = 0; i < kEnemies; ++i) {
        const glm::vec3 at{-13.0f + 26.0f * static_cast<float>(i % 10) / 9.0f, 0.0f,
                           18.0f + 2.5f * static_cast<float>(i / 10)};
        engine::SceneObject& e = w.spawn(kinds[i % 3], at, facingPlayer);
        endless(e);
        // Each enemy gets a slightly different wait, 1.5 for the first and 1.7 for the eleventh,
        // so the waits do not all share one length.
        e.requireComponent<kit::AIFiring>().burstWait = 1.5f + 0.02f * static_cast<float>(i);
    }

    // The player sweeps the far end with the trigger held.
    w.input().setHeld("Fire1", true);
    w.input().setAxis("Mouse X", 0.0f);
    for (int i = 0; i < 120; ++i) frame();  // the wave runs to cover; every buffer reaches its size
}

void Fight::frame() {
    // Back and forth across the enemies' end, a quarter turn in four seconds.
    const bool right = (bw.world().time().frame / 240) % 2 == 0;
    // The direction comes from the world's frame number: frames 0 to 239 turn one way, 240 to 479
    // the other. It is set before the step so that this step already sees it.
    bw.world().input().setAxis("Mouse X", right ? 0.4f : -0.4f);
    // The step is fixed and not taken from a clock, so a slow machine simulates the same time per
    // frame as a fast one.
    bw.world().step(kStep);
}

std::size_t Fight::perFrameSteps() {
    std::size_t n = 0;
    // Counts components, not objects, and skips those without type information. Whether a
    // component is enabled is not looked at.
    for (const auto& o : bw.world().objects())
        for (const auto& c : o->components())
            if (const engine::TypeInfo* info = engine::typeInfo(*c); info && info->hasUpdate) ++n;
    return n;
}

// Adds the player's shots to those of each object with an AIFiring. Only objects in the world at
// the time of the call are summed, so one that had been removed would take its count with it.
int Fight::shotsFired() {
    int n = player->requireComponent<kit::PlayerController>().shotsFired();
    for (const auto& o : bw.world().objects())
        if (auto* ai = o->getComponent<kit::AIFiring>()) n += ai->shotsFired();
    return n;
}

namespace {
engine::Json vec(glm::vec3 v) { return engine::Json::array({v.x, v.y, v.z}); }
}  // namespace

// The collider and the visible mesh get the same size. The field argument is the JSON key that
// look is stored under, "material" or "model".
void Fight::solid(const char* name, glm::vec3 at, glm::vec3 size, const char* field, const char* look) {
    level_.push_back(
        {{"name", name},
         {"position", vec(at)},
         {"components", engine::Json::array({{{"type", "BoxCollider"}, {"size", vec(size)}},
                                             {{"type", "MeshRenderer"}, {"size", vec(size)}, {field, look}}})}});
}

// Props get a renderer and no collider, so they add drawing but no collision shapes.
void Fight::prop(const char* model, glm::vec3 at, float yaw, glm::vec3 size) {
    engine::Json renderer = {{"type", "MeshRenderer"}, {"size", vec(size)}};
    // Reads the first character, so model may be empty but must not be null.
    if (*model) renderer["model"] = model;
    else {  // the land around the walls
        renderer["shape"] = "plane";
        renderer["material"] = "materials/ground.json";
    }
    level_.push_back({{"name", "Prop"},
                      {"position", vec(at)},
                      {"rotation", vec({0, yaw, 0})},
                      {"components", engine::Json::array({renderer})}});
}

void Fight::coverPoint(glm::vec3 at, float yaw) {
    // Json::array keeps the single component inside a list; bare braces around string-keyed pairs
    // would become an object.
    level_.push_back({{"name", "Cover"},
                      {"position", vec(at)},
                      {"rotation", vec({0, yaw, 0})},
                      {"components", engine::Json::array({{{"type", "CoverPoint"}}})}});
}

}  // namespace bench
