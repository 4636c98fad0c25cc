// The orchestrator's videos: readiness refreshed every frame, the skippable
// placement first and the rewarded one as fallback, the results' log lines,
// and an unsupported network.
#include "ads_fixture.h"

using namespace test;
using adnet::ShowResult;
using engine::LogLevel;

// The skippable placement wins whenever it is ready, the rewarded one is used only in its absence,
// and with neither nothing is shown or logged. All four combinations are covered.
TEST(OrchestratorVideo, ChoosesByReadiness) {
    struct Case {
        bool videoReady;
        bool rewardedReady;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {true, true, {"video"}},
        {false, true, {"rewardedVideo"}},
        {true, false, {"video"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("video ") + (c.videoReady ? "ready" : "not ready") + ", rewardedVideo " +
                     (c.rewardedReady ? "ready" : "not ready"));
        AdsWorld w;
        w.start();
        w.video->setFill("video", c.videoReady);
        w.video->setFill("rewardedVideo", c.rewardedReady);
        // The frame copies the network's readiness into the flags. ShowVideoAd chooses by those
        // flags, so without this step it would choose from older ones.
        w.h.step();
        EXPECT_EQ(w.ads().vidraAdAvailable, c.videoReady);
        EXPECT_EQ(w.ads().rewardedAdAvailable, c.rewardedReady);
        w.h.captured().clear();
        w.ads().ShowVideoAd();
        // The result is logged when the video ends, so the clock must run past its length before
        // the messages are compared.
        w.h.runSeconds(1.5);
        EXPECT_EQ(w.video->shown(), c.shown);
        // A finished video, rewarded or not, only logs; nothing is granted or requested.
        EXPECT_EQ(w.messages(), c.shown.empty()
                                    ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Video completed - Offer a reward to the player"});
        // Still the single interstitial and banner view from start-up: a finished video starts no
        // new ad work.
        EXPECT_EQ(w.banner->interstitials().size(), 1u);
        EXPECT_EQ(w.banner->bannerViews().size(), 1u);
    }
}

// The flag picks the placement and the network is then asked about that one only. Here the flag
// still says "video", the network says no, and the call ends there. The rewarded placement is
// ready but is not tried, since the choice was already made.
TEST(OrchestratorVideo, ShowAsksTheNetworkAgainBeforeShowing) {
    AdsWorld w;
    w.start();
    w.h.step();
    w.h.captured().clear();
    ASSERT_TRUE(w.ads().vidraAdAvailable);
    w.video->setFill("video", false);  // gone since this frame's refresh
    w.ads().ShowVideoAd();
    w.h.runSeconds(1.5);
    EXPECT_TRUE(w.video->shown().empty()) << "neither the stale flag nor the fallback shows anything";
    EXPECT_TRUE(w.messages().empty());
}

TEST(OrchestratorVideo, ReadinessFollowsTheNetworkEveryFrame) {
    AdsWorld w;
    // The placements become ready after 0.5 seconds: both flags should be true after the 0.6
    // seconds run below, but not right after the start.
    w.settings.video.readyDelay = 0.5;
    w.start();
    EXPECT_FALSE(w.ads().vidraAdAvailable);
    // At scale 0 a scaled clock would stand still and never reach the 0.5 seconds, so this shows
    // that the delay runs on unscaled time.
    w.h.world().time().timeScale = 0.0f;  // the refresh and the network run while paused
    w.h.runSeconds(0.6);
    EXPECT_TRUE(w.ads().vidraAdAvailable);
    EXPECT_TRUE(w.ads().rewardedAdAvailable);
    w.ads().ShowVideoAd();
    // While a video is running the network reports neither placement as ready, and the next
    // refresh carries that into both flags.
    w.h.step();
    EXPECT_FALSE(w.ads().vidraAdAvailable) << "one video at a time";
    EXPECT_FALSE(w.ads().rewardedAdAvailable);
}

TEST(OrchestratorVideo, ResultsAreLoggedAtTheirLevels) {
    struct Case {
        ShowResult outcome;
        LogLevel level;
        const char* message;
    };
    const Case cases[] = {
        {ShowResult::Failed, LogLevel::Error, "Video failed to show"},
        {ShowResult::Skipped, LogLevel::Warning, "Video was skipped - Do NOT reward the player"},
        {ShowResult::Finished, LogLevel::Info, "Video completed - Offer a reward to the player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        AdsWorld w;
        w.settings.video.outcomes = {c.outcome};
        w.start();
        // The interstitial's loaded line must be logged before the capture is cleared, or it would
        // be counted as a second entry below.
        w.h.step();
        w.h.captured().clear();
        w.ads().ShowVideoAd();
        w.h.runSeconds(1.5);
        // Asserted, not just expected, because the next lines index entry 0. It also shows that
        // one result gives one line.
        ASSERT_EQ(w.h.captured().entries().size(), 1u);
        EXPECT_EQ(w.h.captured().entries()[0].level, c.level);
        EXPECT_EQ(w.h.captured().entries()[0].message, c.message);
    }
    AdsWorld w;
    w.start();
    // The handler is called directly with values cast from outside the enumerators, which must
    // fall through every case without a line.
    w.ads().HandleShowResult(static_cast<ShowResult>(3));
    w.ads().HandleShowResult(static_cast<ShowResult>(-1));
    EXPECT_TRUE(w.messages().empty()) << "a code the network does not define does nothing";
}

// Lack of support stops only the video part. The banner and interstitial are prepared as usual,
// and consent is handed over whatever the support check says.
TEST(OrchestratorVideo, UnsupportedNetworkIsNeverInitialisedAndShowsNothing) {
    AdsWorld w;
    w.settings.video.supported = false;
    w.install();
    w.h.loadText(R"({"objects": [{"name": "Ads", "components": [{"type": "MorlendAds", "vidraAdsId": "game-1"}]}]})");
    w.h.step(3);
    EXPECT_EQ(w.messages(), (std::vector<std::string>{"Loading Banner...", "Loading interstitial ad...",
                                                      "Advertiesment NOT Supported", "Interstitial ad loaded."}));
    EXPECT_FALSE(w.video->isInitialized());
    EXPECT_EQ(w.video->initializeCalls(), 0);
    EXPECT_EQ(w.video->metaData().size(), 1u) << "consent is still handed over";
    EXPECT_FALSE(w.ads().vidraAdAvailable);
    EXPECT_FALSE(w.ads().rewardedAdAvailable);
    // With both flags false, ShowVideoAd has no placement to choose, so even two seconds later
    // nothing has been shown.
    w.ads().ShowVideoAd();
    w.h.runSeconds(2.0);
    EXPECT_TRUE(w.video->shown().empty());
}
