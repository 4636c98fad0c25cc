// The orchestrator's first activation, its live instance, ad removal, the
// development-build placement and the store and more-games links.
#include "ads_fixture.h"

#include "audio/audio_manager.h"
#include "engine/services/preferences.h"

using namespace test;
using adnet::Answer;

// Loading and the first frame are checked apart. Loading alone sets Instance and the orientation
// and logs nothing. One step then runs the whole preparation: banner, interstitial, consent, video
// network.
TEST(Orchestrator, FirstActivationPreparesAdsKeepsTheScreenOnAndStartsTheVideoNetwork) {
    AdsWorld w;
    // Must be set before the load, because the component already holds the orientation when
    // loadText returns.
    w.h.device().orientation = engine::Orientation::Portrait;
    w.install();
    w.h.loadText(R"({"objects": [{"name": "Ads", "components": [{"type": "MorlendAds", "vidraAdsId": "game-1"}]}]})");
    MorlendAds& ads = w.ads();
    EXPECT_EQ(MorlendAds::Instance.get(), &ads);
    EXPECT_EQ(ads.currentDeviceOrientation, engine::Orientation::Portrait);
    EXPECT_TRUE(w.messages().empty()) << "nothing happens before the first activation";
    w.h.step();
    // The order is part of the check. The interstitial is requested before the video network is
    // looked at, but its answer is logged last because it arrives later in the same step.
    EXPECT_EQ(w.messages(), (std::vector<std::string>{"Loading Banner...", "Loading interstitial ad...",
                                                      "Advertiesment Supported", "Interstitial ad loaded."}));
    EXPECT_TRUE(w.h.object("Ads").survivesLoads());
    EXPECT_EQ(w.h.device().screenSleepTimeout, engine::kNeverSleep);
    EXPECT_EQ(ads.placementIdVidra, "video");
    EXPECT_EQ(ads.placementIdRewarded, "rewardedVideo");
    // Consent goes to the network before it starts.
    ASSERT_EQ(w.video->metaData().size(), 1u);
    // One metadata entry in total would also be found if consent came after the start. This count
    // covers only what had arrived by the time of the initialisation, so it is what proves the
    // order.
    EXPECT_EQ(w.video->metaDataBeforeInitialize(), 1u);
    EXPECT_EQ(w.video->metaData()[0].category, "gdpr");
    EXPECT_EQ(w.video->metaData()[0].entries, (std::vector<std::pair<std::string, std::string>>{{"consent", "true"}}));
    EXPECT_TRUE(w.video->isInitialized());
    EXPECT_EQ(w.video->gameId(), "game-1");
    EXPECT_FALSE(w.video->testMode());
    // Preparation creates the banner view and the interstitial by itself; no Show operation has
    // been called yet.
    EXPECT_EQ(w.banner->bannerViews().size(), 1u);
    EXPECT_EQ(w.banner->interstitials().size(), 1u);
}

// Instance follows the newest orchestrator, but the earlier one is not destroyed. Both use the
// same networks, so the start-up work is done twice: two interstitials and two initialize calls.
TEST(Orchestrator, ALaterOrchestratorTakesOverTheInstanceWhileTheEarlierOneKeepsRunning) {
    AdsWorld w;
    w.start();
    MorlendAds* first = &w.ads();
    // The new object has another name so the two can be told apart: the later one is looked up as
    // Ads2, while w.ads() is asserted to still give the first.
    w.h.loadText(R"({"objects": [{"name": "Ads2", "components": [{"type": "MorlendAds"}]}]})", "again.json");
    w.h.step(2);
    MorlendAds* second = &w.h.object("Ads2").requireComponent<MorlendAds>();
    EXPECT_EQ(MorlendAds::Instance.get(), second);
    ASSERT_EQ(&w.ads(), first) << "the first survived the load";
    EXPECT_EQ(w.banner->interstitials().size(), 2u);
    EXPECT_EQ(w.video->initializeCalls(), 2);
    // Only "video" is taken away. The rewarded flag staying true shows that each flag follows its
    // own placement.
    w.video->setFill("video", false);
    w.h.step();
    EXPECT_FALSE(first->vidraAdAvailable) << "both refresh every frame";
    EXPECT_FALSE(second->vidraAdAvailable);
    EXPECT_TRUE(first->rewardedAdAvailable);
}

TEST(Orchestrator, RemovedAdsSilenceTheShowOperationsButNotTheLinksOrHideBanner) {
    AdsWorld w;
    // Stored before the start, so the orchestrator lives its whole life with ads removed. Loading
    // still goes on; only showing is suppressed.
    w.h.prefs().setInt("_removeAds", 1);
    w.start();
    w.h.step();  // the first interstitial loads anyway
    // Drops the start-up lines, so the empty check below speaks for the three Show calls alone.
    w.h.captured().clear();
    ASSERT_TRUE(w.ads().isLoaded);
    w.ads().ShowBanner();
    w.ads().ShowInterstitial();
    w.ads().ShowVideoAd();
    // Long enough for a video to end and log its result if one had been shown; the video tests
    // wait 1.5 seconds for that.
    w.h.runSeconds(2.0);
    EXPECT_TRUE(w.messages().empty());
    EXPECT_EQ(w.banner->bannerViews().at(0).requests, 0);
    EXPECT_EQ(w.banner->interstitials().at(0).shows, 0);
    EXPECT_TRUE(w.ads().isLoaded) << "stays loaded, never shown";
    EXPECT_TRUE(w.video->shown().empty());

    w.ads().RateUsBtn();
    w.ads().MoreGamesBtn();
    EXPECT_EQ(w.h.browser().opened().size(), 2u);
    // Hiding replaces the banner view with a newly prepared one, and the loading line is the trace
    // of it. It works with ads removed because it shows nothing.
    w.ads().HideBanner();
    EXPECT_EQ(w.messages(), std::vector<std::string>{"Loading Banner..."});
}

// The setting is compared with exactly 1. The value 2 would catch a check for "positive" or "not
// zero", and -1 would catch the latter too.
TEST(Orchestrator, OnlyTheValueOneRemovesAds) {
    for (int stored : {0, 2, -1}) {
        SCOPED_TRACE(stored);
        AdsWorld w;
        w.h.prefs().setInt("_removeAds", stored);
        w.start();
        // Gives the interstitial time to load, so that ShowInterstitial has something to show.
        w.h.step();
        w.ads().ShowInterstitial();
        w.ads().ShowBanner();
        w.ads().ShowVideoAd();
        w.h.step();
        EXPECT_EQ(w.banner->interstitials().at(0).shows, 1);
        EXPECT_EQ(w.banner->bannerViews().at(0).requests, 1);
        EXPECT_EQ(w.video->shown().size(), 1u);
    }
}

// Taking the banner down disposes view 0 and prepares view 1 in its place, which is why a removal
// logs a loading line. The preference is written in the same call.
TEST(Orchestrator, RemoveAdsTakesDownABannerWithAnImpressionAndRecordsTheChoice) {
    AdsWorld w;
    w.start();
    w.ads().ShowBanner();
    // The flag asserted next needs an impression, not just a loaded banner, so a few frames have
    // to pass first.
    w.h.step(3);
    ASSERT_TRUE(w.ads().isBannerShown);
    w.h.captured().clear();
    w.ads().RemoveAds();
    EXPECT_EQ(w.messages(), std::vector<std::string>{"Loading Banner..."});
    EXPECT_TRUE(w.banner->bannerViews().at(0).disposed);
    EXPECT_FALSE(w.banner->bannerShown());
    EXPECT_EQ(w.h.prefs().getInt("_removeAds"), 1);
    w.h.step();  // the engine hands the store to its writer at the end of the frame
    ASSERT_TRUE(w.h.prefs().save());
    // A second store opened on the same folder has to read the file, so the value cannot come from
    // the first store's memory.
    engine::PreferenceStore reread(w.h.prefsDir(), w.h.log());
    EXPECT_EQ(reread.getInt("_removeAds"), 1);

    // The interstitial loaded before the removal is kept. ShowInterstitial now ignores it, so the
    // flag stays true and the show count stays 0.
    ASSERT_TRUE(w.ads().isLoaded);
    w.ads().ShowInterstitial();
    w.ads().ShowBanner();
    EXPECT_TRUE(w.ads().isLoaded);
    EXPECT_EQ(w.banner->interstitials().at(0).shows, 0);
    // View 1 is the one prepared while the banner was taken down; ShowBanner must not request an
    // ad for it.
    EXPECT_EQ(w.banner->bannerViews().at(1).requests, 0);
}

// RemoveAds only takes down a banner that has had its impression. This one is filled without one,
// so view 0 stays up and no second view is made, yet the choice is still stored.
TEST(Orchestrator, RemoveAdsLeavesABannerWithoutImpressionOnScreen) {
    AdsWorld w;
    w.settings.banner.answers = {Answer::filled().withoutImpression()};
    w.start();
    w.ads().ShowBanner();
    w.h.step(3);
    // Waits on the loaded flag, since the shown flag depends on the impression that this answer
    // withholds.
    ASSERT_TRUE(w.ads().isBannerLoaded);
    w.ads().RemoveAds();
    EXPECT_TRUE(w.banner->bannerShownAtTop());
    EXPECT_EQ(w.banner->bannerViews().size(), 1u);
    EXPECT_FALSE(w.banner->bannerViews().at(0).disposed);
    EXPECT_EQ(w.h.prefs().getInt("_removeAds"), 1);
}

// Two views and two interstitials are made so that the placement is compared both at start-up and
// on the later paths that create new ones.
TEST(Orchestrator, DevelopmentBuildUsesThePlaceholderPlacement) {
    for (bool dev : {true, false}) {
        SCOPED_TRACE(dev ? "development build" : "release build");
        AdsWorld w;
        w.h.device().devBuild = dev;
        // A one-second answer keeps the first interstitial pending. ShowInterstitial then finds
        // nothing to show and requests another, which gives the second entry.
        w.settings.interstitial.answer = Answer::filled(1.0);
        w.start();
        w.ads().HideBanner();        // a second view
        w.ads().ShowInterstitial();  // a second interstitial (the first is still loading)
        const std::string banner = dev ? "YOUR_PLACEMENT_ID" : "banner-1";
        const std::string interstitial = dev ? "YOUR_PLACEMENT_ID" : "inter-1";
        for (const auto& v : w.banner->bannerViews()) EXPECT_EQ(v.placement, banner);
        for (const auto& i : w.banner->interstitials()) EXPECT_EQ(i.placement, interstitial);
        EXPECT_EQ(w.banner->interstitials().size(), 2u);
    }
}

TEST(Orchestrator, LinksOpenInTheBrowser) {
    struct Case {
        const char* fields;
        // A pointer to member lets one table drive both link operations; the loop calls it on that
        // case's own orchestrator.
        void (MorlendAds::*op)();
        const char* url;
    };
    // The store link is the prefix followed by the bundle id. An empty id leaves the bare prefix,
    // which is still opened. Each non-empty fields text starts with a comma because it continues
    // the component's JSON object.
    const Case cases[] = {
        {"", &MorlendAds::RateUsBtn, "https://play.example/store/apps/details?id=com.example.nightjar"},
        {R"(, "bundleId": "")", &MorlendAds::RateUsBtn, "https://play.example/store/apps/details?id="},
        {R"(, "storePagePrefix": "https://store.example/app?id=")", &MorlendAds::RateUsBtn,
         "https://store.example/app?id=com.example.nightjar"},
        {"", &MorlendAds::MoreGamesBtn, "https://example.org/more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        AdsWorld w;
        w.start(c.fields);
        (w.ads().*c.op)();
        EXPECT_EQ(w.h.browser().opened(), std::vector<std::string>{c.url});
        EXPECT_TRUE(w.messages().empty());
    }
}

// The prefix is checked while loading, so the error is there without a step. The bundle id is
// appended directly to the prefix, hence the demand that it end with "id=".
TEST(Orchestrator, StorePrefixWithoutIdKeyIsReportedWithTheObjectAndField) {
    AdsWorld w;
    w.install();
    w.h.loadText(R"({"objects": [{"name": "Ads", "components": [
        {"type": "MorlendAds", "storePagePrefix": "https://store.example/app"}]}]})");
    EXPECT_TRUE(w.h.captured().containsSubstring(engine::LogLevel::Error, "MorlendAds on 'Ads'"));
    EXPECT_TRUE(w.h.captured().containsSubstring(engine::LogLevel::Error, "\"storePagePrefix\" must end with \"id=\""));
}

// Scenes bind buttons to operations by their text names, so renaming a method without its
// registered name breaks them. One click must run both bindings, and each leaves its own trace.
TEST(Orchestrator, ButtonsReachThePublicOperationsByName) {
    AdsWorld w;
    w.install();
    w.h.loadText(R"({"objects": [
        {"name": "Ads", "components": [{"type": "MorlendAds", "moreGamesLink": "https://example.org/more"}]},
        {"name": "Remove", "components": [{"type": "Button", "onClick": [
            {"target": "Ads", "component": "MorlendAds", "op": "RemoveAds"},
            {"target": "Ads", "component": "MorlendAds", "op": "MoreGamesBtn"}]}]}]})");
    w.h.step();
    EXPECT_TRUE(w.h.click("Remove"));
    EXPECT_EQ(w.h.prefs().getInt("_removeAds"), 1);
    EXPECT_EQ(w.h.browser().opened(), std::vector<std::string>{"https://example.org/more"});
}

TEST(Orchestrator, ReloadingTheConsentSceneLeavesALiveOrchestrator) {
    // The video controller reloads the first scene: its audio manager copy
    // removes itself, the orchestrator copy takes over and must stay alive.
    AdsWorld w;
    w.install();
    w.h.prefs().setInt("PolicyAgreed", 0);
    w.h.loadScene("Consent");
    w.h.step(2);
    AudioManager* audio = AudioManager::Instance.get();
    // Without this, two null pointers would compare equal after the reload and the check would
    // pass with no audio manager at all.
    ASSERT_NE(audio, nullptr);
    w.h.world().loadScene("Consent");
    w.h.step(3);
    EXPECT_EQ(AudioManager::Instance.get(), audio);
    ASSERT_TRUE(MorlendAds::Instance);
    w.h.captured().clear();
    // Goes through Instance, as other code would, so that an Instance left on a destroyed copy
    // would show up here.
    MorlendAds::Instance->ShowInterstitial();
    w.h.step();
    EXPECT_FALSE(w.h.captured().containsSubstring(engine::LogLevel::Error, "")) << "the live orchestrator answers";
}
