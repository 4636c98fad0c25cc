// The player's devices: when the fight takes the mouse, when touches sent
// out to a browser's page have come back, and the pad's rumble.
#include "frames.h"
#include "harness.h"
#include "register.h"
#include "runtime.h"

#include "ads/morlend_ads.h"
#include "adnet/networks.h"
#include "touch/touch_controls.h"
#include "touch/virtual_buttons.h"
#include "engine/services/device.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The mission headless, its briefing closed by a tap on OK: the fight has the input.
struct Fight {
    test::TempDir prefs;
    app::Runtime runtime;
    std::unique_ptr<app::HeadlessFrames> frames;

    explicit Fight(bool touchScreenFirst) {
        game::resetRunState();
        adnet::resetNetworks();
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
        for (int frame = 0; frame < 600 && !ok; ++frame) {  // once the briefing has typed its text
            step(1);
            ok = devices().controlLabelled("OK");
        }
        EXPECT_TRUE(ok) << "the briefing's OK button is on screen";
        if (ok) devices().tap(*ok);
        step(10);  // the fight has had the screen long enough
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
            frames->devices();  // laid out as each frame is drawn
        }
    }
    bool captured() { return devices().input().mouseCaptured(); }
};

// On a desktop the fight takes the mouse as soon as it has the input. A touch
// screen's fight never does for fingers (a browser would lock the pointer in
// the touch's own event and turn the view by the jump from the touch's place),
// and does once the player clicks with a mouse.
TEST(PlayerDevices, TheFightTakesTheMouseOnATouchScreenOnlyOnceAMouseIsClicked) {
    {
        Fight desktop(false);
        EXPECT_TRUE(desktop.captured());
    }
    Fight phone(true);
    EXPECT_FALSE(phone.captured());
    phone.devices().touch(app::PlayerDevices::Touch::Down, 7, {0.7f, 0.4f});
    phone.step(1);
    phone.devices().touch(app::PlayerDevices::Touch::Up, 7, {0.7f, 0.4f});
    phone.step(10);
    EXPECT_FALSE(phone.captured()) << "a finger on the look area leaves the mouse alone";
    phone.devices().mouseButton("left", true);
    phone.devices().mouseButton("left", false);
    phone.step(10);
    EXPECT_TRUE(phone.captured());
}

// A video ad over the fight gives the pointer back, so its skip control can
// be pointed at and clicked; once the video has gone the fight takes the
// mouse again.
TEST(PlayerDevices, AVideoOverTheFightGivesThePointerBackForItsSkip) {
    Fight fight(false);
    ASSERT_TRUE(fight.captured());
    for (int frame = 0; frame < 600 && !fight.devices().ads().covering(); ++frame) {
        MorlendAds::Instance->ShowVideoAd();  // the game asks at its screen changes; here, until one is ready
        fight.step(1);
    }
    ASSERT_TRUE(fight.devices().ads().covering()) << "a video is on screen";
    fight.step(1);
    EXPECT_FALSE(fight.captured()) << "the pointer is the player's while the video covers the fight";
    std::optional<engine::ScreenRect> skip;
    for (int frame = 0; frame < 600 && !skip; ++frame) {
        fight.step(1);
        ASSERT_FALSE(fight.captured()) << "frame " << frame << " of the video";
        skip = fight.devices().controlLabelled(app::AdOverlay::kSkipLabel);
    }
    ASSERT_TRUE(skip) << "the video's skip control is on screen";
    fight.devices().mouseMove(skip->centre() / glm::vec2(fight.devices().screen()));
    fight.devices().mouseButton("left", true);
    fight.devices().mouseButton("left", false);
    fight.step(1);
    EXPECT_FALSE(fight.devices().ads().covering()) << "skipped by the click";
    fight.step(10);
    EXPECT_TRUE(fight.captured()) << "the fight has the mouse again";
}

// With the mouse captured the pointer is hidden where it last was: a left
// click fires, whatever control lies under it (here the stick).
TEST(PlayerDevices, ACapturedLeftClickFiresAndNeverPressesTheControlUnderThePointer) {
    Fight fight(false);
    ASSERT_TRUE(fight.captured());
    const engine::UiLayout& layout = fight.devices().layout();
    std::optional<glm::vec2> stick;
    for (const engine::UiNode& node : layout.nodes())
        if (node.object->getComponent<touch::TouchStick>())
            stick = node.rect.centre() / glm::vec2(fight.devices().screen());
    ASSERT_TRUE(stick) << "the stick is on screen";
    engine::Input& input = fight.runtime.world().input();
    fight.devices().mouseMove(*stick + glm::vec2(0.0f, -0.01f));
    fight.devices().mouseButton("left", true);
    fight.step(1);
    EXPECT_TRUE(input.held(touch::kFire)) << "the click fires";
    fight.devices().mouseMove(*stick + glm::vec2(0.0f, -0.05f));  // a drag the stick would take as a push
    fight.step(1);
    EXPECT_EQ(input.axis(touch::kMoveY), 0.0f) << "the stick stays untouched";
    fight.devices().mouseButton("left", false);
    fight.step(1);
    EXPECT_FALSE(input.held(touch::kFire));
}

// The bot's touches in a browser go out to the page, which sends them back as
// the browser's own: the screen shows what they did only once they are back.
// The page reports places in whole points (915x412 points on 2379x1071
// pixels) and leaves out a move that stays within one.
TEST(PlayerDevices, SentTouchesAreInFlightUntilThePageSendsThemBack) {
    test::Harness h;
    app::PlayerDevices devices(h.world());
    devices.setScreen({2379, 1071}, {2.6f, 2.6f});
    std::vector<app::PlayerDevices::SentTouch> out;
    devices.sendTouchesTo(&out);
    using Touch = app::PlayerDevices::Touch;
    const auto pageSendsBack = [&] {
        for (const app::PlayerDevices::SentTouch& t : out) {
            SDL_Event e{};
            e.type = t.phase == Touch::Down ? SDL_FINGERDOWN : t.phase == Touch::Up ? SDL_FINGERUP : SDL_FINGERMOTION;
            e.tfinger.fingerId = t.finger;
            e.tfinger.x = std::floor(t.at.x * 915.0f) / 915.0f;
            e.tfinger.y = std::floor(t.at.y * 412.0f) / 412.0f;
            devices.deliver(e);
        }
        out.clear();
    };

    devices.touch(Touch::Down, 2, {0.7f, 0.5f});
    EXPECT_TRUE(devices.touchesInFlight()) << "a finger down, not back";
    pageSendsBack();
    EXPECT_FALSE(devices.touchesInFlight());

    devices.touch(Touch::Move, 2, {0.75f, 0.45f});
    EXPECT_TRUE(devices.touchesInFlight()) << "a look drag the page has not sent yet";
    pageSendsBack();
    EXPECT_FALSE(devices.touchesInFlight()) << "back, a fraction of a point off";

    devices.touch(Touch::Move, 2, {0.7505f, 0.45f});
    out.clear();  // within a point: the page sends nothing
    EXPECT_FALSE(devices.touchesInFlight());

    devices.touch(Touch::Up, 2, {0.7505f, 0.45f});
    const engine::ScreenRect button{100, 100, 200, 100};
    devices.tap(button);
    pageSendsBack();
    EXPECT_FALSE(devices.touchesInFlight());
    devices.tap(button);
    EXPECT_TRUE(devices.touchesInFlight()) << "a tap made within a frame, not back";
    pageSendsBack();
    EXPECT_FALSE(devices.touchesInFlight());

    // A drag that ends in a lift, with the page sending back the move first
    // and the lift a frame later: a returned move is no returned lift.
    devices.touch(Touch::Down, 5, {0.3f, 0.6f});
    pageSendsBack();
    devices.touch(Touch::Move, 5, {0.35f, 0.55f});
    devices.touch(Touch::Up, 5, {0.35f, 0.55f});
    ASSERT_EQ(out.size(), 2u);
    const app::PlayerDevices::SentTouch lift = out.back();
    out.pop_back();
    pageSendsBack();
    EXPECT_TRUE(devices.touchesInFlight()) << "the lift is still out";
    out.push_back(lift);
    pageSendsBack();
    EXPECT_FALSE(devices.touchesInFlight());
}

// The game's rumble requests reach a pad that has a motor, once each, and
// only while the vibration setting is on; with no pad nothing is shaken.
TEST(PlayerDevices, ARumbleShakesThePadOnceUnlessVibrationIsOff) {
    Fight fight(false);
    engine::World& world = fight.runtime.world();
    const auto log = std::make_shared<engine::CaptureSink>();
    fight.runtime.log().addSink(log);
    const auto rumbles = [&] {
        int n = 0;
        for (const auto& e : log->entries()) n += e.message.rfind("Pad: rumble", 0) == 0;
        return n;
    };
    world.device().askRumble(engine::RumbleCause::Hit, 0.5f, 180);
    fight.step(1);
    EXPECT_EQ(rumbles(), 0) << "no pad";
    std::string error;
    ASSERT_TRUE(fight.devices().padConnect(&error)) << error;
    ASSERT_EQ(fight.devices().input().padsOpen(), 1);
    world.device().askRumble(engine::RumbleCause::Blast, 1.0f, 600);
    fight.step(3);
    EXPECT_EQ(rumbles(), 1) << "once, not every frame";
    EXPECT_TRUE(log->containsSubstring("Pad: rumble 1.00 for 600 ms (blast)"));
    world.prefs().setInt("controls_vibration", 0);
    world.device().askRumble(engine::RumbleCause::Hit, 0.5f, 180);
    fight.step(1);
    EXPECT_EQ(rumbles(), 1) << "vibration off";
    EXPECT_TRUE(fight.devices().padDisconnect(&error)) << error;
    EXPECT_FALSE(fight.devices().padDisconnect(&error));
    EXPECT_EQ(error, "no pad is connected");
}

}  // namespace
