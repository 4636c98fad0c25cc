// A phone's lifecycle events through the window's own event queue (SDL
// delivers them there on a phone; here they are pushed into it): going to the
// background pauses the game and saves the preferences, coming back resumes
// it, and the system ending the app closes the window.
#include "frames.h"
#include "runtime.h"
#include "window.h"

#include "engine/core/world.h"
#include "engine/services/preferences.h"
#include "harness.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

void push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

TEST(LifecycleWindow, BackgroundPausesAndSavesForegroundResumesTerminatingCloses) {
    const test::TempDir folder;
    app::Options o;
    o.scene = "MainMenu";
    o.prefsDir = folder.path().string();
    app::Runtime runtime;
    std::string error;
    ASSERT_TRUE(runtime.start(o, true, &error)) << error;
    engine::World& world = runtime.world();
    bool played = false;
    const int code = app::runWindow(runtime, o, [&](app::Frames& frames) {
        played = true;
        frames.step(1.0 / 60.0);
        EXPECT_FALSE(world.applicationPaused());
        world.prefs().setInt("music", 0);  // a change not yet on disk

        push(SDL_APP_WILLENTERBACKGROUND);
        push(SDL_APP_DIDENTERBACKGROUND);
        frames.step(1.0 / 60.0);
        EXPECT_TRUE(world.applicationPaused());
        EXPECT_FALSE(world.prefs().dirty());
        EXPECT_TRUE(std::filesystem::exists(world.prefs().file()));

        push(SDL_APP_WILLENTERFOREGROUND);
        frames.step(1.0 / 60.0);
        EXPECT_TRUE(world.applicationPaused()) << "back only once it did enter the foreground";
        push(SDL_APP_DIDENTERFOREGROUND);
        frames.step(1.0 / 60.0);
        EXPECT_FALSE(world.applicationPaused());

        push(SDL_APP_TERMINATING);
        frames.step(1.0 / 60.0);
        EXPECT_TRUE(frames.closed());
        return 0;
    });
    if (!played) GTEST_SKIP() << "no OpenGL window here (exit code " << code << ")";
    EXPECT_EQ(code, 0);
}

} // namespace
