// The networks of the run: pumping once per frame whatever the number of
// pumps, handing the drive over, and the default networks made from content/.
#include "adnet_fixture.h"

#include <fstream>

using namespace test;

namespace {

using NetworksTest = AdnetTest;

}  // namespace

// Expected values count frames and not pumps: with three pumps, ten frames must give 10 * kStep,
// where one advance per pump would give 30 * kStep.
TEST_F(NetworksTest, AdvancesOncePerFrameByRealTimeWhateverThePumps) {
    start();
    auto& second = h.world().createObject("Second");
    auto& third = h.world().createObject("Third");
    adnet::AdNetworkPump::on(second);
    adnet::AdNetworkPump::on(third);
    EXPECT_EQ(&adnet::AdNetworkPump::on(second), second.getComponent<adnet::AdNetworkPump>()) << "one per object";
    // Scaled time stands still from here, so a network clock that followed it would not move at
    // all.
    h.world().time().timeScale = 0.0f;
    h.step(10);
    EXPECT_NEAR(banner->now(), 10 * kStep, 1e-9);
    EXPECT_NEAR(video->now(), 10 * kStep, 1e-9);

    // The pump that ran first is hidden, then the next one removed: the rest carry on.
    host->setActive(false);
    h.step(10);
    EXPECT_NEAR(banner->now(), 20 * kStep, 1e-9);
    h.world().remove(&second);
    h.step(10);
    EXPECT_NEAR(banner->now(), 30 * kStep, 1e-9);
}

TEST_F(NetworksTest, APumpHiddenAfterItRanDoesNotLetAnotherAdvanceAgain) {
    start();
    auto& second = h.world().createObject("Second");
    adnet::AdNetworkPump::on(second);
    h.step(2);
    // Hidden after it ran this frame: the next pump must not advance again.
    struct Hider : engine::Component {
        // Cleared after its first use, so the target is hidden in one frame and left alone in the
        // later ones.
        engine::SceneObject* target = nullptr;
        void onUpdate() override {
            if (target) target->setActive(false);
            target = nullptr;
        }
    };
    auto& late = h.world().createObject("Late");
    late.addComponent<Hider>().target = host;
    adnet::AdNetworkPump::on(late);
    h.step(3);
    // Two frames before the hider and three with it make five; a second advance in the hiding
    // frame would make six.
    EXPECT_NEAR(banner->now(), 5 * kStep, 1e-9);
}

TEST(DefaultNetworks, AreMadeFromTheContentSettingsOnFirstUse) {
    // The networks are shared for the run, so each block drops them first. Otherwise networks()
    // would hand back the earlier ones and the block's own content folder would go unread.
    adnet::resetNetworks();
    {
        Harness h;
        adnet::Networks& n = adnet::networks(h.world());
        EXPECT_EQ(&n, adnet::installedNetworks());
        EXPECT_EQ(&adnet::networks(h.world()), &n) << "shared for the run";
        auto* video = n.offlineVideo();
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(video->isSupported());
        EXPECT_FALSE(h.captured().containsSubstring(engine::LogLevel::Error, "adnet"));
    }
    adnet::resetNetworks();
    {
        TempDir content;
        // A string where a boolean is expected makes the whole file fail to load: the error is
        // logged, and support then comes from the defaults.
        std::ofstream(content.path() / "adnet.json") << R"({"video": {"supported": "yes"}})";
        Harness h({}, content.path());
        adnet::Networks& n = adnet::networks(h.world());
        EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Error, "adnet.json: video: field \"supported\""));
        EXPECT_TRUE(n.video().isSupported()) << "the defaults stand in for a bad file";
    }
    adnet::resetNetworks();
    {
        TempDir content;
        // The folder is empty here. A missing adnet.json is reported as Info, unlike the malformed
        // one above, which is an Error.
        Harness h({}, content.path());
        auto& object = h.world().createObject("Ads");
        adnet::connect(object);
        EXPECT_NE(object.getComponent<adnet::AdNetworkPump>(), nullptr);
        EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Info, "adnet.json"));
    }
    adnet::resetNetworks();
}
