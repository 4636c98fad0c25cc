// A phone's lifecycle events through the window's own event queue (SDL
// delivers them there on a phone; here they are pushed into it): going to the
// background pauses the game and saves the preferences, coming back resumes
// it, and the system ending the app closes the window.
#include "frames.h"
#include "runtime.h"
#include "window.h"

#include "mission_ui/ui_manager.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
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

// A phone player switches apps in the middle of a fight: the mission pauses
// behind its pause panel, and coming back shows that panel, not an ad (the
// interstitial is loaded and would show at the first request).
TEST(LifecycleWindow, SwitchingAppsInAFightPausesAndComesBackToThePausePanelWithNoAd) {
    const test::TempDir folder;
    app::Options o;
    o.scene = "Mission";
    o.prefsDir = folder.path().string();
    app::Runtime runtime;
    std::string error;
    ASSERT_TRUE(runtime.start(o, true, &error)) << error;
    engine::World& world = runtime.world();
    bool played = false;
    const int code = app::runWindow(runtime, o, [&](app::Frames& frames) {
        played = true;
        const auto seconds = [&](double s) {
            for (int i = 0; i < static_cast<int>(s * 60.0); ++i) frames.step(1.0 / 60.0);
        };
        seconds(8.0);  // the briefing typed, the interstitial loaded
        const std::optional<engine::ScreenRect> ok = frames.devices().controlLabelled("OK");
        if (!ok) {
            ADD_FAILURE() << "no OK on the briefing";
            return 1;
        }
        frames.devices().tap(*ok);
        seconds(1.0);
        UIManager& screens = *UIManager::Instance;
        EXPECT_FALSE(screens.PausePannel->activeSelf());
        const adnet::OfflineBannerNetwork& ads = *adnet::installedNetworks()->offlineBanner();
        const auto shows = [&] {
            int n = 0;
            for (const auto& r : ads.interstitials()) n += r.shows;
            return n;
        };

        push(SDL_APP_WILLENTERBACKGROUND);
        push(SDL_APP_DIDENTERBACKGROUND);
        seconds(0.5);
        EXPECT_TRUE(screens.PausePannel->activeSelf()) << "paused while away";
        EXPECT_FLOAT_EQ(world.time().timeScale, 0.0f);
        push(SDL_APP_WILLENTERFOREGROUND);
        push(SDL_APP_DIDENTERFOREGROUND);
        seconds(3.0);
        EXPECT_TRUE(screens.PausePannel->activeSelf()) << "the pause panel waits for the player";
        EXPECT_FALSE(screens.cf->activeSelf());
        EXPECT_EQ(shows(), 0) << "no interstitial going or coming back";
        EXPECT_FALSE(frames.devices().ads().covering());
        EXPECT_TRUE(frames.devices().controlLabelled("Resume")) << "Resume is on screen";
        return 0;
    });
    if (!played) GTEST_SKIP() << "no OpenGL window here (exit code " << code << ")";
    EXPECT_EQ(code, 0);
}

}  // namespace
