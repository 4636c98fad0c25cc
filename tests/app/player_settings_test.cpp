// The player's settings as a player meets them in the fight: each one, set
// in the preference store as the settings panel sets it, changes what a
// finger or the mouse does, through the same events a window gets.
#include "frames.h"
#include "harness.h"
#include "register.h"
#include "runtime.h"

#include "adnet/networks.h"
#include "engine/services/preferences.h"
#include "engine/services/settings.h"
#include "kit/aim.h"
#include "kit/character_motor.h"
#include "touch/virtual_buttons.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The first mission headless with `settings` stored before it starts, its
// briefing closed by a tap on OK.
struct Fight {
    test::TempDir prefs;
    app::Runtime runtime;
    std::unique_ptr<app::HeadlessFrames> frames;

    explicit Fight(const std::map<std::string, int>& settings, bool touchScreenFirst = true) {
        game::resetRunState();
        adnet::resetNetworks();
        {
            engine::Log log;
            engine::PreferenceStore store(prefs.path(), log);
            for (const auto& [key, value] : settings) store.setInt(key, value);
            EXPECT_TRUE(store.save());
        }
        app::Options o;
        o.headless = true;
        o.scene = "Mission";
        o.prefsDir = prefs.path().string();
        std::string error;
        EXPECT_TRUE(runtime.start(o, false, &error)) << error;
        runtime.world().setLockstepLoads(true);
        frames = std::make_unique<app::HeadlessFrames>(runtime.world());
        devices().setTouchScreenFirst(touchScreenFirst);
        std::optional<engine::ScreenRect> ok;
        for (int frame = 0; frame < 600 && !ok; ++frame) {
            step(1);
            ok = devices().controlLabelled("OK");
        }
        EXPECT_TRUE(ok) << "the briefing's OK button is on screen";
        if (ok) devices().tap(*ok);
        step(10);
    }
    ~Fight() {
        runtime.world().shutdown();
        adnet::resetNetworks();
        game::resetRunState();
    }
    app::PlayerDevices& devices() { return frames->devices(); }
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            frames->step(1.0 / 60.0);
            frames->devices();
        }
    }
    kit::CharacterMotor& player() {
        for (kit::CharacterMotor* m : runtime.world().findAll<kit::CharacterMotor>())
            if (m->object().tag == "Player") return *m;
        throw std::runtime_error("no player");
    }
    glm::vec2 look() { return {player().yaw(), player().pitch()}; }
    // A finger on the look area dragged by `by` (fractions of the screen) over a few frames.
    glm::vec2 drag(glm::vec2 by) {
        const glm::vec2 before = look();
        glm::vec2 at{0.7f, 0.45f};
        devices().touch(app::PlayerDevices::Touch::Down, 5, at);
        step(1);
        for (int i = 0; i < 4; ++i) {
            at += by / 4.0f;
            devices().touch(app::PlayerDevices::Touch::Move, 5, at);
            step(1);
        }
        devices().touch(app::PlayerDevices::Touch::Up, 5, at);
        step(1);
        return look() - before;
    }
    glm::vec2 mouseTurn(glm::vec2 by) {
        glm::vec2 at{0.5f, 0.5f};
        devices().mouseMove(at);  // from wherever it was
        step(1);
        const glm::vec2 before = look();
        for (int i = 0; i < 4; ++i) {
            at += by / 4.0f;
            devices().mouseMove(at);
            step(1);
        }
        return look() - before;
    }
};

// Look speeds: a drag or a mouse move of the same length turns the view in
// proportion to the setting; inverted, up looks down for both.
TEST(PlayerSettings, LookSpeedsAndInvertChangeWhatADragOrTheMouseTurns) {
    const glm::vec2 sideways{0.06f, 0.0f}, upwards{0.0f, -0.05f};
    Fight plain({});
    const glm::vec2 touchTurn = plain.drag(sideways), touchUp = plain.drag(upwards);
    ASSERT_GT(touchTurn.x, 1.0f) << "a drag to the right turns right";
    ASSERT_LT(touchUp.y, -1.0f) << "a drag upwards looks up";
    {
        Fight fast({{"controls_lookTouch", 200}});
        EXPECT_NEAR(fast.drag(sideways).x, 2.0f * touchTurn.x, 0.05f * touchTurn.x);
    }
    {
        Fight slow({{"controls_lookTouch", 25}});
        EXPECT_NEAR(slow.drag(sideways).x, 0.25f * touchTurn.x, 0.05f * touchTurn.x);
    }
    {
        Fight inverted({{"controls_invertLook", 1}});
        EXPECT_NEAR(inverted.drag(upwards).y, -touchUp.y, 0.05f * std::abs(touchUp.y)) << "up looks down";
        EXPECT_NEAR(inverted.drag(sideways).x, touchTurn.x, 0.05f * touchTurn.x) << "sideways as before";
    }
    // The mouse: a desktop's fight takes it at once.
    const glm::vec2 nudge{0.01f, 0.0f}, nudgeUp{0.0f, -0.01f};
    Fight mouse({}, false);
    const glm::vec2 mouseTurn = mouse.mouseTurn(nudge), mouseUp = mouse.mouseTurn(nudgeUp);
    ASSERT_LT(mouseUp.y, -1.0f) << "the mouse moved up looks up";
    ASSERT_GT(mouseTurn.x, 1.0f);
    Fight fastMouse({{"controls_lookMouse", 300}, {"controls_lookTouch", 25}}, false);
    EXPECT_NEAR(fastMouse.mouseTurn(nudge).x, 3.0f * mouseTurn.x, 0.05f * mouseTurn.x) << "the mouse's own speed";
    Fight invertedMouse({{"controls_invertLook", 1}}, false);
    EXPECT_NEAR(invertedMouse.mouseTurn(nudgeUp).y, -mouseUp.y, 0.05f * std::abs(mouseUp.y))
        << "the mouse moved up looks down";
}

// Aim assist: with a rifleman stood on the crosshair, a thumb's drag across
// him is slowed (and pulled back towards him); switched off, the same drag
// turns as far as it does with nobody there.
TEST(PlayerSettings, AimAssistSlowsAThumbsDragOverAnEnemyUnlessSwitchedOff) {
    const glm::vec2 sideways{0.006f, 0.0f};  // about a degree: the crosshair stays on him
    const auto enemyOnTheCrosshair = [](Fight& f) {
        const kit::Aim aim = kit::aimQuery(f.player(), 100.0f);
        glm::vec3 at = aim.eye + glm::normalize(aim.point - aim.eye) * 9.0f;
        at.y = f.player().object().worldPosition().y;
        const engine::Template rifleman = f.runtime.world().loadTemplate("templates/enemy_rifleman.json");
        f.runtime.world().spawn(rifleman, at, glm::quatLookAt(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)));
        f.step(3);
        return kit::aimQuery(f.player(), 100.0f).enemy != nullptr;
    };
    Fight nobody({});
    const float plain = nobody.drag(sideways).x;
    ASSERT_GT(plain, 0.3f);
    Fight assisted({});
    ASSERT_TRUE(enemyOnTheCrosshair(assisted)) << "the rifleman stands under the crosshair";
    EXPECT_LT(assisted.drag(sideways).x, 0.7f * plain) << "aim assist slows the look over an enemy";
    Fight unassisted({{"controls_aimAssist", 0}});
    ASSERT_TRUE(enemyOnTheCrosshair(unassisted));
    EXPECT_NEAR(unassisted.drag(sideways).x, plain, 0.05f * plain)
        << "switched off, the drag turns as with nobody there";
}

// Left-handed: the stick's area, the look area and the buttons swap sides,
// and each works where it now is.
TEST(PlayerSettings, LeftHandedMirrorsTheFightsControlsAndTheyWorkThere) {
    const auto centreOf = [](Fight& f, const char* path) {
        const engine::ScreenRect* r = f.devices().layout().rectOf(*f.runtime.world().findPath(path));
        EXPECT_TRUE(r) << path;
        return r ? r->centre() / glm::vec2(f.devices().screen()) : glm::vec2(-1.0f);
    };
    Fight right({});
    Fight left({{"controls_leftHanded", 1}});
    for (const char* path : {"Canvas/Controls/Fire", "Canvas/Controls/Aim", "Canvas/Controls/Crouch",
                             "Canvas/Controls/Stick", "Canvas/Controls/Stick/Base", "Canvas/Controls/Look"}) {
        SCOPED_TRACE(path);
        const glm::vec2 r = centreOf(right, path), l = centreOf(left, path);
        EXPECT_NEAR(l.x, 1.0f - r.x, 0.002f) << "mirrored across";
        EXPECT_NEAR(l.y, r.y, 0.002f) << "at the same height";
    }
    EXPECT_EQ(centreOf(left, "Canvas/Controls/Pause"), centreOf(right, "Canvas/Controls/Pause"))
        << "pause stays, clear of the health bar";
    // Fire, now at the lower left, fires; a thumb landing at the lower right moves.
    const glm::vec2 fire = centreOf(left, "Canvas/Controls/Fire");
    ASSERT_LT(fire.x, 0.5f);
    engine::Input& input = left.runtime.world().input();
    left.devices().touch(app::PlayerDevices::Touch::Down, 3, fire);
    left.step(1);
    EXPECT_TRUE(input.held(touch::kFire)) << "fire held where it now is";
    left.devices().touch(app::PlayerDevices::Touch::Up, 3, fire);
    left.devices().touch(app::PlayerDevices::Touch::Down, 4, {0.8f, 0.8f});
    left.devices().touch(app::PlayerDevices::Touch::Move, 4, {0.85f, 0.72f});
    left.step(1);
    EXPECT_GT(input.axis(touch::kMoveX), 0.2f) << "the stick, on the right, walks right";
    EXPECT_GT(input.axis(touch::kMoveY), 0.2f) << "and forward";
}

}  // namespace
