// The game's own mission scene as a player meets it: its touch controls where
// a phone held in landscape needs them, the Use control near the mission
// object, and the result panels above the fade with buttons that answer.
// Input enters as window events through touch::DeviceInput, on the layout
// the renderer draws.
#include "harness.h"

#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission/player_behaviour_controller.h"
#include "mission/player_data.h"
#include "kit/health.h"
#include "touch/device_input.h"
#include "touch/virtual_buttons.h"

#include "engine/render/hud.h"
#include "engine/ui/ui_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class MissionSceneInput : public ::testing::Test {
protected:
    MissionSceneInput() : input(h.world()) {}

    // The run-wide objects first, as a start at the first scene makes them.
    void start(int mission, int width = 1280, int height = 720) {
        width_ = width;
        height_ = height;
        h.loadScene("Consent");
        h.step();
        h.loadScene("Mission");
        playerData().levelChosen = mission;
        frame();
        h.captured().clear();
    }
    PlayerBehaviourController& setup() { return h.object("Setup").requireComponent<PlayerBehaviourController>(); }
    PlayerData& playerData() { return *setup().playerData; }
    // One window frame: the world steps, the interface is laid out again.
    void frame() {
        h.step();
        layout.build(h.world(), width_, height_);
        input.beginEvents();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    const engine::ScreenRect& rect(const std::string& path) {
        const engine::ScreenRect* r = layout.rectOf(h.object(path));
        if (!r) throw std::runtime_error(path + " is not on screen");
        return *r;
    }
    std::size_t drawnAt(const std::string& path) {
        const auto& nodes = layout.nodes();
        const engine::SceneObject* o = &h.object(path);
        return static_cast<std::size_t>(
            std::find_if(nodes.begin(), nodes.end(), [&](const engine::UiNode& n) { return n.object == o; }) -
            nodes.begin());
    }
    void send(const SDL_Event& e) { input.handle(e, layout); }
    void touch(Uint32 type, SDL_FingerID id, glm::vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / static_cast<float>(width_);
        e.tfinger.y = at.y / static_cast<float>(height_);
        send(e);
    }
    void click(glm::vec2 at) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(at.x);
            e.button.y = static_cast<int>(at.y);
            send(e);
        }
    }
    void key(SDL_Keycode sym) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = sym;
            send(e);
        }
    }
    // Fire skips the typing, then the player clicks OK where it is drawn.
    void dismissBriefing() {
        h.press("Fire1");
        for (int i = 0; i < 600 && !h.object("Canvas/ObjectivePanel/OK").activeInHierarchy(); ++i) frame();
        click(rect("Canvas/ObjectivePanel/OK").centre());
        frames(2);
        ASSERT_FALSE(h.object("Canvas/ObjectivePanel").activeInHierarchy());
    }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const auto& e : h.captured().entries())
            if (e.level == engine::LogLevel::Error) out.push_back(e.message);
        return out;
    }

    test::Harness h;
    touch::DeviceInput input;
    engine::UiLayout layout;
    int width_ = 1280;
    int height_ = 720;
};

// Every result screen: drawn above the fade once the fade is black, the
// mouse free to click it, and its button does what it says.
TEST_F(MissionSceneInput, ResultPanelsShowAboveTheFadeAndTheirButtonsWork) {
    struct Case {
        bool win;
        const char* button;
        int levelChosenAfter;
    };
    const Case cases[] = {
        {true, "Canvas/LevelCompletePanel/Next", 3},
        {true, "Canvas/LevelCompletePanel/Restart", 2},
        {false, "Canvas/LevelFailedPanel/Restart", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        start(2);
        frames(60);
        if (c.win) setup().levelComplete();
        else setup().levelFailed();
        frames(240);  // well past the fade-out
        const std::string panel = c.win ? "Canvas/LevelCompletePanel" : "Canvas/LevelFailedPanel";
        ASSERT_TRUE(h.object(panel).activeInHierarchy());
        EXPECT_GT(drawnAt(panel), drawnAt("Canvas/Fade")) << "the fade darkens the world, never the panel";
        EXPECT_GT(drawnAt(c.button), drawnAt("Canvas/PausePanel")) << "the result panel lies over the pause panel";
        EXPECT_FALSE(touch::DeviceInput::fightHasInput(layout)) << "a result panel gets the mouse back";
        // A hit in the last frame before the pause: no red edge, no crosshair around the panel.
        engine::SceneObject& hud = h.object("Canvas/Hud");
        hud.requireComponent<engine::DamageIndicator>().hurt({0, 0, 0});
        frame();
        EXPECT_FALSE(hud.requireComponent<engine::DamageIndicator>().enabled());
        EXPECT_FALSE(hud.requireComponent<engine::Crosshair>().enabled());
        EXPECT_FALSE(hud.requireComponent<engine::TargetMarker>().enabled());

        const engine::Ref<engine::SceneObject> before(&h.object("UI"));
        click(rect(c.button).centre());
        frames(2);
        EXPECT_FALSE(before) << "the mission scene was loaded again";
        EXPECT_EQ(playerData().levelChosen, c.levelChosenAfter);
        EXPECT_TRUE(h.object("Canvas/ObjectivePanel").activeInHierarchy()) << "the next visit starts in the briefing";
        EXPECT_EQ(errors(), std::vector<std::string>{});
    }
}

// The fight's guide, as drawn: the marker over the lowest-numbered waypoint
// still to walk into (the next wave), then the one after it; the counter
// reads kills over the mission's total.
TEST_F(MissionSceneInput, TheMarkerPointsAtTheNextWaveThenTheNearestStandingEnemyAndTheCounterReadsKillsOverTheTotal) {
    start(0);
    dismissBriefing();
    frames(20);
    engine::SceneObject& hud = h.object("Canvas/Hud");
    const auto& marker = hud.requireComponent<engine::TargetMarker>();
    const auto& kills = h.object("Canvas/Hud/Kills").requireComponent<engine::Text>();
    const auto above = [&](const engine::SceneObject& o) { return o.worldPosition() + glm::vec3(0, 1.2f, 0); };
    const int total = h.object("Mission0/EnemyManager").requireComponent<EnemyManager>().TotalEnemies;
    const int waves =
        static_cast<int>(h.object("Mission0/EnemyManager").requireComponent<EnemyManager>().waypoints.size());
    ASSERT_GE(waves, 2);
    EXPECT_EQ(kills.text, "Kills 0/" + std::to_string(total));

    // Each wave's waypoint in turn, lowest number first.
    for (int w = 0; w < waves; ++w) {
        engine::SceneObject& waypoint = h.object("Mission0/Level/Waypoint" + std::to_string(w));
        frames(16);  // the goal is chosen again every quarter of a second
        ASSERT_TRUE(marker.shown);
        EXPECT_LT(glm::distance(marker.target, above(waypoint)), 1e-3f) << "wave " << w << "'s waypoint";
        setup().spawnedPlayer()->setWorldPosition(waypoint.worldPosition());
        frames(3);
        ASSERT_FALSE(waypoint.activeInHierarchy()) << "wave " << w << " released";
    }

    // Every wave out: the nearest enemy still standing; the dead, nearer, are passed over.
    std::vector<MissionActor*> enemies;
    for (MissionActor* a : h.world().findAll<MissionActor>())
        if (a->object().tag != "Player") enemies.push_back(a);
    ASSERT_EQ(static_cast<int>(enemies.size()), total);
    const glm::vec3 player = setup().spawnedPlayer()->worldPosition();
    const auto nearer = [&](MissionActor* a, MissionActor* b) {
        return glm::distance(a->object().worldPosition(), player) < glm::distance(b->object().worldPosition(), player);
    };
    std::sort(enemies.begin(), enemies.end(), nearer);
    // Two left standing, far apart: the third nearest and the farthest.
    for (std::size_t i = 0; i + 1 < enemies.size(); ++i)
        if (i != 2) enemies[i]->object().requireComponent<kit::Health>().kill();
    frames(16);
    EXPECT_EQ(kills.text, "Kills " + std::to_string(total - 2) + "/" + std::to_string(total));
    ASSERT_TRUE(marker.shown);
    EXPECT_LT(glm::distance(marker.target, above(enemies[2]->object())), 0.25f)
        << "the nearest standing enemy (moved since the marker was set)";
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The missions won by their object: the zone shows USE, and E or a tap on it
// takes the object or plants the bomb.
TEST_F(MissionSceneInput, UseByKeyOrTapReachesTheMissionObject) {
    struct Case {
        int mission;
        const char* zone;
        bool tap;
    };
    const Case cases[] = {
        {1, "Mission1/Level/RadioZone", false},
        {3, "Mission3/Level/DepotZone", true},
        {6, "Mission6/Level/RadioZone", true},
        {8, "Mission8/Level/DepotZone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        start(c.mission);
        dismissBriefing();
        engine::SceneObject& use = h.object("Canvas/Controls/Use");
        EXPECT_FALSE(use.activeInHierarchy()) << "away from the object there is no USE";
        key(SDLK_e);
        frame();
        EXPECT_EQ(h.captured().count("INterafactifadsfa"), 0u);

        setup().spawnedPlayer()->setWorldPosition(h.object(c.zone).worldPosition());
        frames(2);
        ASSERT_TRUE(use.activeInHierarchy()) << "the zone shows USE";
        if (c.tap) {
            const glm::vec2 at = rect("Canvas/Controls/Use").centre();
            touch(SDL_FINGERDOWN, 3, at);
            touch(SDL_FINGERUP, 3, at);
        } else {
            key(SDLK_e);
        }
        frames(60 * 12);  // a bomb's timer too
        EXPECT_EQ(h.captured().count("INterafactifadsfa"), 1u);
        const std::string manager = "Mission" + std::to_string(c.mission) + "/EnemyManager";
        EXPECT_TRUE(h.object(manager).requireComponent<EnemyManager>().isMissionComplete);
        EXPECT_EQ(errors(), std::vector<std::string>{});
    }
}

// The fight says what happened: the mission's goal on the HUD from the
// start, a message and a new goal when the radio is taken or the charge is
// planted, the charge's countdown in game time (a pause holds it), the
// message when it blows, and one when a wave comes.
TEST_F(MissionSceneInput, EveryObjectiveStepHasAMessageAndTheGoalMovesOn) {
    const auto shown = [&](const char* path) { return h.object(path).activeInHierarchy(); };
    const auto text = [&](const char* path) { return h.object(path).requireComponent<engine::Text>().text; };
    const auto use = [&](const char* zone) {
        setup().spawnedPlayer()->setWorldPosition(h.object(zone).worldPosition());
        frames(2);
        key(SDLK_e);
        frames(2);
    };

    start(1);
    dismissBriefing();
    EXPECT_EQ(text("Canvas/Hud/Goal"), "Take the field radio from the yard");
    EXPECT_FALSE(shown("Canvas/Hud/News"));
    use("Mission1/Level/RadioZone");
    EXPECT_TRUE(shown("Canvas/Hud/News"));
    EXPECT_EQ(text("Canvas/Hud/News"), "Radio taken");
    EXPECT_EQ(text("Canvas/Hud/Goal"), "Eliminate the remaining hostiles");
    frames(60 * 3 + 2);
    EXPECT_FALSE(shown("Canvas/Hud/News")) << "gone after three seconds";
    key(SDLK_ESCAPE);  // the pause panel says where the mission has got to
    frames(2);
    EXPECT_NE(text("Canvas/PausePanel/Objective").find("\nNow: Eliminate the remaining hostiles"), std::string::npos)
        << text("Canvas/PausePanel/Objective");
    key(SDLK_ESCAPE);
    frames(2);
    setup().spawnedPlayer()->setWorldPosition(h.object("Mission1/Level/Waypoint0").worldPosition());
    frames(3);
    EXPECT_TRUE(shown("Canvas/Hud/News"));
    EXPECT_EQ(text("Canvas/Hud/News"), "Wave 1 incoming: 3 hostiles");

    start(3);
    dismissBriefing();
    EXPECT_EQ(text("Canvas/Hud/Goal"), "Plant a charge on the fuel depot");
    EXPECT_FALSE(shown("Canvas/Hud/Countdown"));
    use("Mission3/Level/DepotZone");
    EXPECT_EQ(text("Canvas/Hud/News"), "Charge planted: get clear!");
    EXPECT_EQ(text("Canvas/Hud/Goal"), "Get clear of the charge");
    ASSERT_TRUE(shown("Canvas/Hud/Countdown"));
    EXPECT_EQ(text("Canvas/Hud/Countdown"), "Charge: 5 s");
    frames(60 * 2);
    EXPECT_EQ(text("Canvas/Hud/Countdown"), "Charge: 3 s");
    h.world().time().timeScale = 0.0f;  // paused: the countdown holds
    frames(60 * 5);
    EXPECT_EQ(text("Canvas/Hud/Countdown"), "Charge: 3 s");
    h.world().time().timeScale = 1.0f;
    frames(60 * 3 + 5);
    EXPECT_FALSE(shown("Canvas/Hud/Countdown"));
    EXPECT_EQ(text("Canvas/Hud/News"), "Fuel depot destroyed");
    // A result panel puts the news away with the rest of the fight's display.
    const auto drawn = [&](const char* path) { return h.object(path).requireComponent<engine::Text>().enabled(); };
    EXPECT_TRUE(drawn("Canvas/Hud/Goal"));
    setup().levelFailed();
    frames(2);
    EXPECT_FALSE(drawn("Canvas/Hud/Goal"));
    EXPECT_FALSE(drawn("Canvas/Hud/News"));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A phone held in landscape, 6 inches across, at the shapes phones come in:
// the stick's area over the lower left with the stick drawn bottom-left,
// look area over the right half, fire bottom-right, aim beside it, crouch
// above it, USE, pause top-right; every target at least 9 mm, clear of the
// short edges (cut-outs), none over another; a finger on each reaches it.
TEST_F(MissionSceneInput, TouchControlsSitWhereAThumbFindsThemOnEveryPhoneShape) {
    const glm::ivec2 sizes[] = {{1440, 1080}, {1920, 1080}, {2340, 1080}, {2520, 1080}};
    const char* targets[] = {"Stick", "Fire", "Aim", "Crouch", "Use", "Pause"};
    for (const glm::ivec2 size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        start(0, size.x, size.y);
        dismissBriefing();
        h.object("Canvas/Controls/Use").setActive(true);  // as near a mission object
        frame();
        const float w = static_cast<float>(size.x), hgt = static_cast<float>(size.y);
        const float pixelsPerMm = std::hypot(w, hgt) / (6.0f * 25.4f);
        auto at = [&](const char* name) { return rect(std::string("Canvas/Controls/") + name); };

        for (const char* name : targets) {
            const engine::ScreenRect r = at(name);
            EXPECT_GE(std::min(r.w, r.h) / pixelsPerMm, 9.0f) << name;
            EXPECT_GE(r.x, 0.03f * w) << name << " clear of the left edge";
            EXPECT_LE(r.x + r.w, 0.97f * w) << name << " clear of the right edge";
            EXPECT_GE(r.y, 0.0f);
            EXPECT_LE(r.y + r.h, hgt);
            for (const char* other : targets) {
                if (other == name) continue;
                const engine::ScreenRect o = at(other);
                const bool apart = r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
                EXPECT_TRUE(apart) << name << " overlaps " << other;
            }
        }
        const engine::ScreenRect stick = at("Stick/Base"), area = at("Stick");
        EXPECT_LT(stick.centre().x, w / 4);
        EXPECT_GT(stick.centre().y, hgt / 2);
        EXPECT_TRUE(stick.x >= area.x && stick.y >= area.y && stick.x + stick.w <= area.x + area.w + 0.5f &&
                    stick.y + stick.h <= area.y + area.h + 0.5f)
            << "the drawn stick lies in its area";
        EXPECT_GT(area.x + area.w, 0.4f * w) << "a thumb may land well inside the screen";
        EXPECT_LE(at("Crouch").y + at("Crouch").h, at("Fire").y) << "crouch above fire";
        EXPECT_NEAR(at("Look").x, w / 2, 0.05f * w);
        EXPECT_GT(at("Look").h, 0.9f * hgt);
        EXPECT_GT(at("Fire").centre().x, 0.75f * w);
        EXPECT_GT(at("Fire").centre().y, 0.6f * hgt);
        EXPECT_LE(at("Aim").x + at("Aim").w, at("Fire").x) << "aim beside fire";
        EXPECT_GT(at("Aim").centre().y, 0.6f * hgt);
        EXPECT_GT(at("Pause").centre().x, 0.85f * w);
        EXPECT_LT(at("Pause").centre().y, 0.2f * hgt);

        // A finger on each does what the control is for.
        engine::Input& in = h.world().input();
        touch(SDL_FINGERDOWN, 1, stick.centre());
        touch(SDL_FINGERMOTION, 1, stick.centre() + glm::vec2(0, -stick.h / 2));
        EXPECT_GT(in.axis(touch::kMoveY), 0.5f) << "stick up walks forward";
        touch(SDL_FINGERDOWN, 2, at("Fire").centre());
        touch(SDL_FINGERDOWN, 3, at("Aim").centre());
        EXPECT_TRUE(in.held(touch::kFire));
        EXPECT_TRUE(in.held(touch::kAim));
        for (SDL_FingerID id : {1, 2, 3}) touch(SDL_FINGERUP, id, {});
        touch(SDL_FINGERDOWN, 4, at("Use").centre());
        touch(SDL_FINGERDOWN, 7, at("Crouch").centre());
        frame();
        EXPECT_TRUE(in.pressedThisFrame(touch::kUse));
        EXPECT_TRUE(in.pressedThisFrame(touch::kCrouch));
        touch(SDL_FINGERUP, 4, at("Use").centre());
        touch(SDL_FINGERUP, 7, at("Crouch").centre());
        touch(SDL_FINGERDOWN, 5, {0.6f * w, 0.3f * hgt});
        SDL_Event drag{};
        drag.type = SDL_FINGERMOTION;
        drag.tfinger.fingerId = 5;
        drag.tfinger.x = 0.65f;
        drag.tfinger.y = 0.3f;
        drag.tfinger.dx = 0.05f;
        send(drag);
        EXPECT_GT(in.axis(touch::kLookX), 0.0f) << "a drag to the right on the look area turns right";
        touch(SDL_FINGERUP, 5, {0.65f * w, 0.3f * hgt});
        const glm::vec2 pause = at("Pause").centre();
        touch(SDL_FINGERDOWN, 6, pause);
        touch(SDL_FINGERUP, 6, pause);
        frames(2);
        EXPECT_TRUE(h.object("Canvas/PausePanel").activeInHierarchy()) << "pause top-right";
        EXPECT_EQ(errors(), std::vector<std::string>{});
    }
}

}  // namespace
