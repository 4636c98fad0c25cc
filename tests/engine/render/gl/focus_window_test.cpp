// The window losing the focus, through the window's own event queue (the
// event is pushed there as the window system would send it), in the fight of
// mission 1: every control the player holds lets go, the aim too, and the
// mission pauses; a mission already paused stays paused, there and when the
// focus comes back.
#include "frames.h"
#include "register.h"
#include "runtime.h"
#include "window.h"

#include "adnet/networks.h"
#include "engine/core/world.h"
#include "engine/ui/ui_layout.h"
#include "harness.h"
#include "mission_ui/ui_manager.h"
#include "touch/touch_controls.h"
#include "touch/virtual_buttons.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

void pushFocus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
}

void steps(app::Frames& frames, int n) {
    for (int i = 0; i < n; ++i) frames.step(1.0 / 60.0);
}

// Where the first shown control with component T is, as a fraction of the screen.
template <typename T>
std::optional<glm::vec2> placeOf(app::PlayerDevices& devices) {
    for (const engine::UiNode& node : devices.layout().nodes())
        if (node.object->getComponent<T>() && node.object->activeInHierarchy())
            return node.rect.centre() / glm::vec2(devices.screen());
    return std::nullopt;
}

// Mission 1 in a small window, its briefing skipped (Space) and closed (a
// tap on OK), then `fight` with the fight on screen. A touch screen first
// (a phone's or a browser's) leaves the mouse alone until it is clicked.
// False when no OpenGL window can be made here.
bool inTheFight(const std::function<void(app::Frames&, engine::World&)>& fight, bool touchScreenFirst = false) {
    const test::TempDir folder;
    game::resetRunState();
    adnet::resetNetworks();
    app::Options o;
    o.scene = "Mission";
    o.prefsDir = folder.path().string();
    o.windowWidth = 480;
    o.windowHeight = 270;
    app::Runtime runtime;
    std::string error;
    EXPECT_TRUE(runtime.start(o, true, &error)) << error;
    engine::World& world = runtime.world();
    bool played = false;
    app::runWindow(runtime, o, [&](app::Frames& frames) {
        played = true;
        world.setLockstepLoads(true);
        frames.devices().setTouchScreenFirst(touchScreenFirst);
        steps(frames, 2);
        frames.devices().key("Space", true);
        steps(frames, 1);
        frames.devices().key("Space", false);
        std::optional<engine::ScreenRect> ok;
        for (int frame = 0; frame < 120 && !ok; ++frame) {
            steps(frames, 1);
            ok = frames.devices().controlLabelled("OK");
        }
        EXPECT_TRUE(ok) << "the briefing's OK button is on screen";
        if (!ok) return 1;
        frames.devices().tap(*ok);
        steps(frames, 10);
        EXPECT_EQ(frames.devices().input().mouseCaptured(), !touchScreenFirst) << "the fight has the mouse";
        fight(frames, world);
        return 0;
    });
    adnet::resetNetworks();
    game::resetRunState();
    return played;
}

TEST(FocusWindow, LosingTheFocusLetsGoOfEveryHeldControlAimIncluded) {
    const bool played = inTheFight([](app::Frames& frames, engine::World& world) {
        app::PlayerDevices& devices = frames.devices();
        const engine::Input& input = world.input();
        // Walking (W), firing (Space), aiming (the right button), and a thumb
        // on the stick pushing forward.
        devices.key("W", true);
        devices.key("Space", true);
        devices.mouseButton("right", true);
        const std::optional<glm::vec2> stick = placeOf<touch::TouchStick>(devices);
        ASSERT_TRUE(stick) << "the stick is on screen";
        devices.touch(app::PlayerDevices::Touch::Down, 4, *stick);
        devices.touch(app::PlayerDevices::Touch::Move, 4, *stick + glm::vec2(0.0f, -0.05f));
        steps(frames, 2);
        ASSERT_GT(input.axis(touch::kMoveY), 0.0f);
        ASSERT_TRUE(input.held(touch::kFire));
        ASSERT_TRUE(input.held(touch::kAim));

        pushFocus(false);
        steps(frames, 2);
        EXPECT_TRUE(world.applicationPaused());
        EXPECT_FALSE(devices.input().mouseCaptured()) << "the mouse is the desktop's again";
        EXPECT_EQ(input.axis(touch::kMoveY), 0.0f) << "no walking on";
        EXPECT_EQ(input.axis(touch::kMoveX), 0.0f);
        EXPECT_FALSE(input.held(touch::kFire)) << "no firing on";
        EXPECT_FALSE(input.held(touch::kAim)) << "no aiming on";

        // Back in the window, the keys and the button that were let go
        // elsewhere stay let go.
        pushFocus(true);
        steps(frames, 2);
        EXPECT_FALSE(world.applicationPaused());
        EXPECT_EQ(input.axis(touch::kMoveY), 0.0f);
        EXPECT_FALSE(input.held(touch::kFire));
        EXPECT_FALSE(input.held(touch::kAim));
    });
    if (!played) GTEST_SKIP() << "no OpenGL window here";
}

// A touch screen's fight takes the mouse a few frames after its first click:
// an aim held by the right button before then lets go with the focus too,
// though the mouse was never the fight's to give back.
TEST(FocusWindow, AnAimHeldBeforeTheFightTookTheMouseLetsGoWithTheFocus) {
    const bool played = inTheFight(
        [](app::Frames& frames, engine::World& world) {
            app::PlayerDevices& devices = frames.devices();
            devices.mouseButton("right", true);
            steps(frames, 1);
            ASSERT_TRUE(world.input().held(touch::kAim));
            ASSERT_FALSE(devices.input().mouseCaptured());
            pushFocus(false);
            steps(frames, 2);
            EXPECT_FALSE(world.input().held(touch::kAim)) << "no aiming on";
            pushFocus(true);
            steps(frames, 10);
            EXPECT_FALSE(world.input().held(touch::kAim));
        },
        true);
    if (!played) GTEST_SKIP() << "no OpenGL window here";
}

// Paused by the back key or by the pause button, then the focus goes and
// comes back: paused all along, on the pause panel, until the player resumes.
TEST(FocusWindow, AMissionPausedBeforeTheFocusGoesStaysPaused) {
    struct Case {
        const char* how;
        std::function<void(app::Frames&, engine::World&)> pause;
    };
    const Case cases[] = {
        {"back key",
         [](app::Frames& frames, engine::World&) {
             frames.devices().key("Escape", true);
             frames.devices().key("Escape", false);
         }},
        {"pause button",
         [](app::Frames& frames, engine::World& world) {
             const engine::SceneObject* pause = world.findPath("Canvas/Controls/Pause");
             const engine::ScreenRect* button = pause ? frames.devices().layout().rectOf(*pause) : nullptr;
             ASSERT_TRUE(button) << "the pause button is on screen";
             frames.devices().tap(*button);
         }},
        {"focus lost twice", [](app::Frames&, engine::World&) { pushFocus(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const bool played = inTheFight([&](app::Frames& frames, engine::World& world) {
            c.pause(frames, world);
            steps(frames, 2);
            ASSERT_EQ(world.time().timeScale, 0.0f);
            engine::SceneObject* panel = world.findPath("Canvas/PausePanel");
            ASSERT_TRUE(panel && panel->activeInHierarchy());

            pushFocus(false);
            steps(frames, 2);
            EXPECT_EQ(world.time().timeScale, 0.0f) << "not resumed in the background";
            EXPECT_TRUE(panel->activeInHierarchy());
            pushFocus(true);
            steps(frames, 2);
            EXPECT_EQ(world.time().timeScale, 0.0f) << "nor on coming back";
            EXPECT_TRUE(panel->activeInHierarchy()) << "the player comes back to the pause panel";
        });
        if (!played) GTEST_SKIP() << "no OpenGL window here";
    }
}

}  // namespace
