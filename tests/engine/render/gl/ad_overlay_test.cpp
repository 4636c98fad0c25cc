// The offline ads' screens over the rendered game: the banner strip, the
// interstitial with its close control and the video with its skip control
// appear as the networks show them, and presses on them go back to the
// networks.
#include "ad_overlay.h"
#include "harness.h"
#include "picture.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"
#include "adnet/pump.h"
#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_layout.h"

#include <gtest/gtest.h>

namespace {

using test::Picture;
using test::Rgb;

// A quarter of 1280x720 each way, which is the 0.25 scale used in the banner's height check. Pixel
// positions in the tests are in this size.
constexpr int kW = 320;
constexpr int kH = 180;

// Puts offline ad networks, a world and a real renderer together. The tests act on a network, step
// the world, draw a frame, then check pixels and send presses through the overlay.
class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WindowSettings ws;
        ws.width = kW;
        ws.height = kH;
        ws.vsync = false;
        ws.offscreenFallback = true;
        std::string error;
        window = engine::GlWindow::open(ws, &error);
        // Skipping here leaves the test body out, but TearDown still runs, so it has to cope with
        // a window and renderer that were never made.
        if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
        engine::RendererSettings rs;
        rs.api = ws.api;
        rs.contentRoot = NIGHTJAR_CONTENT_DIR;
        renderer = engine::Renderer::create(rs, &error);
        ASSERT_TRUE(renderer) << error;

        // The game behind the ads: a white screen.
        h.loadText(R"({"objects": [{"name": "Game", "components": [{"type": "Image"}]}]})");
        settings.banner.answer = adnet::Answer::filled(0.0);
        settings.interstitial.answer = adnet::Answer::filled(0.0);
        // Far longer than the few steps a test takes, so an interstitial that goes away was closed
        // by its control and did not run out.
        settings.interstitial.showSeconds = 100.0;
        settings.video.readyDelay = 0.0;
        settings.video.skippableAfter = 1.0;
        banners = std::make_shared<adnet::OfflineBannerNetwork>(settings);
        videos = std::make_shared<adnet::OfflineVideoNetwork>(settings.video);
        // The installed networks share these two objects with the fixture, which keeps the
        // concrete types so that tests can ask what is showing.
        adnet::installNetworks(std::make_shared<adnet::Networks>(banners, videos));
        host = &h.world().createObject("Host");
        adnet::AdNetworkPump::on(*host);
        h.step();
    }
    void TearDown() override {
        adnet::resetNetworks();
        // The renderer goes before the window, because releasing its OpenGL objects needs the
        // window's context. The member order gives the same sequence on destruction.
        renderer.reset();
        window.reset();
    }
    // Draws the world with the overlay on top and returns the pixels. They are read before the
    // swap, since the back buffer's contents are undefined after it. Tests call this before using
    // the overlay's rectangles or pressing, so that it has drawn the current state.
    Picture frame() {
        layout.build(h.world(), kW, kH);
        renderer->render(h.world(), layout, nullptr, [&](engine::Painter& p) { overlay.draw(p); });
        Picture p(kW, kH, renderer->readPixels(kW, kH));
        window->swap();
        return p;
    }
    static bool white(Rgb c) { return Picture::close(c, {255, 255, 255}, 3); }

    test::Harness h;
    std::unique_ptr<engine::GlWindow> window;
    std::unique_ptr<engine::Renderer> renderer;
    engine::UiLayout layout;
    adnet::Settings settings;
    std::shared_ptr<adnet::OfflineBannerNetwork> banners;
    std::shared_ptr<adnet::OfflineVideoNetwork> videos;
    // Borrowed from the world in h. The banner, the interstitial and the video's result handler
    // are all tied to this object.
    engine::SceneObject* host = nullptr;
    // It is handed no network, so what it draws and where presses go depend on the networks
    // installed in SetUp.
    app::AdOverlay overlay;
};

TEST_F(AdOverlayTest, TheBannerStripShowsAtTheTopAndTakesItsClicks) {
    EXPECT_TRUE(white(frame().at(160, 5))) << "no banner yet";
    auto view = banners->createBannerView("banner", adnet::AdSize::BannerHeight50);
    bool clicked = false;
    view->onClicked = [&] { clicked = true; };
    view->attachTo(*host);
    // Loading and showing are separate: the world is stepped in between so that the ad has arrived
    // when show is called.
    view->loadAd();
    h.step(2);
    ASSERT_TRUE(view->show(adnet::AdPosition::Top));
    const Picture p = frame();
    EXPECT_FALSE(white(p.at(160, 5))) << "the strip at the top";
    // The strip is about 20.8 pixels high (7.94 mm is 83.3 units, times 0.25), so y = 5 falls
    // inside it and y = 90 well below.
    EXPECT_TRUE(white(p.at(160, 90))) << "the game below it";
    // 50 dp, 1/160 inch each, in 0.09525 mm units, at the window's scale of 0.25.
    EXPECT_NEAR(overlay.bannerStrip().h, 50.0f / 160.0f * 25.4f / 0.09525f * 0.25f, 0.01f);
    EXPECT_FALSE(overlay.covering());
    EXPECT_FALSE(overlay.press({160, 90})) << "a press below the strip is the game's";
    // The return value tells at once whether the ad took the press. The click callback is checked
    // only after the world has stepped.
    EXPECT_TRUE(overlay.press({160, 5}));
    h.step(2);
    EXPECT_TRUE(clicked);
}

TEST_F(AdOverlayTest, TheInterstitialCoversTheGameUntilItsCloseControlIsPressed) {
    auto ad = banners->createInterstitial("interstitial");
    bool closed = false;
    ad->onClosed = [&] { closed = true; };
    ad->attachTo(*host);
    ad->loadAd();
    h.step(2);
    ASSERT_TRUE(ad->show());
    // The point (20, 160), near the bottom left, stands for the ad's body, away from its close
    // control.
    Picture p = frame();
    EXPECT_FALSE(white(p.at(20, 160))) << "covered";
    EXPECT_TRUE(overlay.covering());
    EXPECT_TRUE(overlay.press({20, 160})) << "a press anywhere is the ad's";
    EXPECT_TRUE(banners->interstitialShowing()) << "a click on the ad does not close it";

    EXPECT_TRUE(overlay.press(overlay.closeControl().centre()));
    h.step(2);
    EXPECT_FALSE(banners->interstitialShowing());
    EXPECT_TRUE(closed);
    // A new frame is needed: p still holds the picture with the ad on it.
    p = frame();
    EXPECT_TRUE(white(p.at(20, 160))) << "the game again";
    EXPECT_FALSE(overlay.covering());
}

TEST_F(AdOverlayTest, TheVideoCountsDownAndCanBeSkippedOnceAllowed) {
    videos->initialize("game", true);
    h.step(2);
    ASSERT_TRUE(videos->isReady("video"));
    std::optional<adnet::ShowResult> result;
    videos->show("video", {[&](adnet::ShowResult r) { result = r; }, host});
    h.step();
    Picture p = frame();
    EXPECT_TRUE(Picture::close(p.at(20, 20), {0, 0, 0}, 3)) << "the video's black screen";
    // The rectangle is already known while the control is hidden. This copy is used again later,
    // so both pictures are sampled at the same point and both presses land on the same spot.
    const engine::ScreenRect skip = overlay.skipControl();
    EXPECT_TRUE(Picture::close(p.at(static_cast<int>(skip.centre().x), static_cast<int>(skip.y + 2)), {0, 0, 0}, 3))
        << "no skip control before it is allowed";
    // The video takes the press even while it cannot be skipped, so it does not fall through to
    // the game.
    EXPECT_TRUE(overlay.press(skip.centre()));
    h.step();
    EXPECT_TRUE(videos->screen().showing) << "not skippable yet";

    // Goes past the skippableAfter of 1 s set in SetUp.
    h.runSeconds(1.1);
    p = frame();
    EXPECT_FALSE(Picture::close(p.at(static_cast<int>(skip.centre().x), static_cast<int>(skip.y + 2)), {0, 0, 0}, 3))
        << "the skip control";
    EXPECT_TRUE(overlay.press(skip.centre()));
    h.step(2);
    EXPECT_FALSE(videos->screen().showing);
    // An empty optional equals no value, so this also fails if the result handler never ran.
    EXPECT_EQ(result, adnet::ShowResult::Skipped);
}

}  // namespace
