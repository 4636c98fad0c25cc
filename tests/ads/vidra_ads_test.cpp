// The stand-alone video controller: starting the network, showing a ready
// placement whatever the ad removal, logging results, and reloading the
// first scene of the build order.
#include "ads_fixture.h"

#include "engine/services/preferences.h"

using namespace test;
using adnet::ShowResult;
using engine::LogLevel;

namespace {

// The controller's tests have their own small content folder. AdsFirst is at build index 0 there
// and AdsSecond is the other scene, which the reload test relies on.
std::filesystem::path adsContent() { return testDataDir() / "ads_content"; }

// Deriving from AdsWorld as well lets the tests use h, video, banner and settings directly. Every
// test gets a new fixture, and with it a new world.
class VidraAdsTest : public ::testing::Test, public AdsWorld {
protected:
    VidraAdsTest() : AdsWorld(adsContent()) {}
    // Looked up again on each call, because a scene load replaces the component. Don't keep the
    // reference across a load.
    Vidra_Ads& controller() { return h.object("Video").requireComponent<Vidra_Ads>(); }
    // Runs the first frame too, so settings and preferences that the start-up should see must be
    // set before this call.
    void startIn(const std::string& scene) {
        install();
        h.loadScene(scene);
        h.step();
    }
};

}  // namespace

TEST_F(VidraAdsTest, FirstActivationStartsTheNetworkWithConsentAndNothingElse) {
    // An arbitrary value that must come through unchanged: unlike the orchestrator, this
    // controller does not keep the screen on. It also does not survive loads and prepares no
    // banner.
    h.device().screenSleepTimeout = 30;
    startIn("AdsSecond");
    EXPECT_EQ(Vidra_Ads::instance.get(), &controller());
    EXPECT_EQ(messages(), std::vector<std::string>{"Advertiesment Supported"});
    EXPECT_EQ(video->metaDataBeforeInitialize(), 1u);
    EXPECT_EQ(*video->metaData().at(0).get("consent"), "true");
    EXPECT_EQ(video->metaData().at(0).category, "gdpr");
    EXPECT_EQ(video->gameId(), "game-2");
    EXPECT_FALSE(video->testMode());
    EXPECT_FALSE(h.object("Video").survivesLoads());
    EXPECT_EQ(h.device().screenSleepTimeout, 30);
    EXPECT_TRUE(banner->bannerViews().empty());
    EXPECT_EQ(controller().placementIdVidra, "video");
    EXPECT_EQ(controller().placementIdRewarded, "rewardedVideo");
    // Nothing refreshes the readiness flags by itself.
    h.step(3);
    EXPECT_FALSE(controller().vidraAdAvailable);
    // Three frames have passed with the flags still false. One explicit call copies the readiness
    // of both placements, so callers who read the flags must refresh them first.
    controller().CheckVidraAdsAvailibilty();
    EXPECT_TRUE(controller().vidraAdAvailable);
    EXPECT_TRUE(controller().rewardedAdAvailable);
}

// The support line stays the only message: a show on an unsupported network neither starts a video
// nor logs anything.
TEST_F(VidraAdsTest, UnsupportedNetworkIsLeftAlone) {
    settings.video.supported = false;
    startIn("AdsFirst");
    EXPECT_EQ(messages(), std::vector<std::string>{"Advertiesment NOT Supported"});
    EXPECT_EQ(video->initializeCalls(), 0);
    controller().ShowVidraAd();
    h.runSeconds(2.0);
    EXPECT_TRUE(video->shown().empty());
    EXPECT_EQ(messages().size(), 1u);
}

// This controller does not consult the stored ad removal, whereas the orchestrator's ShowVideoAd
// shows nothing in the same state.
TEST_F(VidraAdsTest, ShowsAReadyPlacementEvenWithAdsRemoved) {
    h.prefs().setInt("_removeAds", 1);
    startIn("AdsFirst");
    h.captured().clear();
    controller().ShowVidraAd();
    // The network runs one video at a time. Without this wait the rewarded show would find it busy
    // and be skipped.
    h.runSeconds(1.5);
    controller().ShowVidraRewardedAd();
    h.runSeconds(1.5);
    EXPECT_EQ(video->shown(), (std::vector<std::string>{"video", "rewardedVideo"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"Video completed - Offer a reward to the player",
                                                    "Video completed - Offer a reward to the player"}));
}

// Three calls give one video: the first placement has no fill, the second shows, and the third is
// turned away. Neither refusal leaves a message.
TEST_F(VidraAdsTest, APlacementThatIsNotReadyIsSkippedSilently) {
    startIn("AdsFirst");
    h.captured().clear();
    video->setFill("video", false);
    controller().ShowVidraAd();
    controller().ShowVidraRewardedAd();  // ready, shows
    controller().ShowVidraAd();          // busy with the rewarded one
    h.runSeconds(1.5);
    EXPECT_EQ(video->shown(), std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(messages(), std::vector<std::string>{"Video completed - Offer a reward to the player"});
}

TEST_F(VidraAdsTest, ResultsAreLoggedAtTheirLevels) {
    // The outcomes are used up in order, one per show, so a single run covers all three results.
    settings.video.outcomes = {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished};
    startIn("AdsFirst");
    h.captured().clear();
    for (int i = 0; i < 3; ++i) {
        controller().ShowVidraAd();
        // Each video must end before the next show, or that show would be refused and its outcome
        // never used.
        h.runSeconds(1.5);
    }
    controller().HandleShowResult(static_cast<ShowResult>(7));
    const auto& entries = h.captured().entries();
    // Three shows gave three entries, so the undefined code 7 passed to the handler added none.
    // The assertion also guards the indexing below.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_EQ(entries[0].message, "Video failed to show");
    EXPECT_EQ(entries[1].level, LogLevel::Warning);
    EXPECT_EQ(entries[1].message, "Video was skipped - Do NOT reward the player");
    EXPECT_EQ(entries[2].level, LogLevel::Info);
    EXPECT_EQ(entries[2].message, "Video completed - Offer a reward to the player");
}

// Starting from AdsSecond tells loading index 0 apart from reloading the active scene. Starting
// from AdsFirst shows that the scene is loaded anew even when it is already active.
TEST_F(VidraAdsTest, ReloadSceneLoadsBuildIndexZeroWhicheverSceneIsActive) {
    for (const char* from : {"AdsSecond", "AdsFirst"}) {
        SCOPED_TRACE(from);
        startIn(from);
        // Kept only to compare addresses. The old controller goes with its scene in the step
        // below, so this must not be dereferenced after it.
        Vidra_Ads* before = &controller();
        controller().Reload_Scene();
        EXPECT_EQ(h.world().activeSceneName(), from) << "the load waits for the end of the frame";
        h.step();
        EXPECT_EQ(h.world().activeSceneName(), "AdsFirst");
        // The objects First and Second each mark their scene, so this checks the loaded content as
        // well as the active name.
        EXPECT_NE(h.world().findPath("First"), nullptr);
        EXPECT_EQ(h.world().findPath("Second"), nullptr);
        EXPECT_NE(Vidra_Ads::instance.get(), nullptr);
        EXPECT_NE(Vidra_Ads::instance.get(), before) << "the controller was replaced with its scene";
    }
}
