/*
 * Creation fetches the two shared networks, start builds a banner view and requests the first
 * interstitial, and each update refreshes the two video readiness flags that ShowVideoAd reads.
 * From then on the network callbacks drive the state: they set the loaded, shown and closed flags
 * that later show and hide calls test. Both loaders dereference bannerNetwork, so onCreate has to
 * come before them. The removal preference is tested at the moment of showing, in ShowBanner,
 * ShowInterstitial and ShowVideoAd, not when an ad is loaded.
 */
#include "ads/morlend_ads.h"

#include "ads/ad_shared.h"

#include "adnet/networks.h"

#include "engine/services/browser.h"
#include "engine/services/log.h"
#include "engine/services/preferences.h"
#include "engine/data/registry.h"
#include "engine/core/world.h"

engine::Ref<MorlendAds> MorlendAds::Instance;

void MorlendAds::describe(engine::TypeBuilder<MorlendAds>& t) {
    t.field("bannerId", &MorlendAds::bannerId)
        .field("interstitialId", &MorlendAds::interstitialId)
        .field("vidraAdsId", &MorlendAds::vidraAdsId)
        .field("nativeId", &MorlendAds::nativeId)
        .field("nativeBannerId", &MorlendAds::nativeBannerId)
        .field("bundleId", &MorlendAds::bundleId)
        .field("moreGamesLink", &MorlendAds::moreGamesLink)
        .field("storePagePrefix", &MorlendAds::storePagePrefix)
        .op("ShowBanner", &MorlendAds::ShowBanner)
        .op("HideBanner", &MorlendAds::HideBanner)
        .op("ShowInterstitial", &MorlendAds::ShowInterstitial)
        .op("ShowVideoAd", &MorlendAds::ShowVideoAd)
        .op("RateUsBtn", &MorlendAds::RateUsBtn)
        .op("MoreGamesBtn", &MorlendAds::MoreGamesBtn)
        .op("RemoveAds", &MorlendAds::RemoveAds);
}

void MorlendAds::onCreate() {
    Instance = this;
    currentDeviceOrientation = world().device().orientation;
    adnet::Networks& networks = adnet::connect(object());
    bannerNetwork = networks.sharedBanner();
    videoNetwork = networks.sharedVideo();
    // The bundle id becomes the value of the address's id key: a prefix
    // without it opens the wrong page, so say so (and keep it as given).
    if (!storePagePrefix.ends_with("id="))
        log().error(Component::describe() + ": field \"storePagePrefix\" must end with \"id=\", got \"" +
                    storePagePrefix + "\"");
}

void MorlendAds::onStart() {
    LoadBanner();
    LoadInterstitial();
    // The mission screens reach this component through Instance from later scenes, and the ad
    // callbacks capture `this`, so the object has to outlive the scene that created it.
    object().markSurviveLoads();
    world().device().screenSleepTimeout = engine::kNeverSleep;
    ads::startVideoNetwork(log(), *videoNetwork, vidraAdsId);
}

// Polling means ShowVideoAd decides on readiness as of the last update; both flags are false until
// the first one has run.
void MorlendAds::onUpdate() { CheckVidraAdsAvailibilty(); }

// Only the exact value 1 counts as removed. The preference is read on every call, so RemoveAds
// takes effect at the next show request without a restart.
bool MorlendAds::adsRemoved() const { return world().prefs().getInt(ads::kRemoveAdsKey) == 1; }

// --- banner -----------------------------------------------------------------------------

void MorlendAds::LoadBanner() {
    log().info("Loading Banner...");
    const std::string placement = world().device().devBuild ? ads::kTestPlacement : bannerId;
    // This builds the view and wires its callbacks but requests no ad; that waits for loadAd in
    // ShowBanner. Wiring first means the callbacks are in place before a request can produce a
    // result.
    adView = bannerNetwork->createBannerView(placement, adnet::AdSize::BannerHeight50);
    adView->attachTo(object());
    currentAdViewPosition = adnet::AdPosition::Top;
    adView->onLoaded = [this] {
        log().info("Banner loaded.");
        // The banner becomes visible from here, when the network reports success, and not from
        // ShowBanner itself.
        adView->show(adnet::AdPosition::Top);
        isBannerLoaded = true;
    };
    adView->onFailed = [this](const std::string& error) { log().info("Banner failed to load with error: " + error); };
    adView->onImpression = [this] {
        log().info("Banner logged impression.");
        isBannerShown = true;
    };
    adView->onClicked = [this] { log().info("Banner clicked."); };
}

// Needs the view LoadBanner made. It only sends the request, so the banner appears later, or not
// at all if the load fails.
void MorlendAds::ShowBanner() {
    if (adsRemoved()) return;
    adView->loadAd();
}

// Hiding works by replacement. A banner that has logged an impression is disposed and a fresh view
// with no request behind it takes its place, so a later ShowBanner again has something to load.
// Before any banner has loaded, the view is simply replaced by a new one.
void MorlendAds::HideBanner() {
    if (!isBannerLoaded) {
        LoadBanner();
    } else if (isBannerShown) {
        // Dispose has to come first, because LoadBanner overwrites adView and the old view could
        // no longer be reached through it.
        adView->dispose();
        LoadBanner();
    }
}

// --- interstitial -------------------------------------------------------------------------

void MorlendAds::LoadInterstitial() {
    log().info("Loading interstitial ad...");
    const std::string placement = world().device().devBuild ? ads::kTestPlacement : interstitialId;
    interstitialAd = bannerNetwork->createInterstitial(placement);
    interstitialAd->attachTo(object());
    interstitialAd->onLoaded = [this] {
        log().info("Interstitial ad loaded.");
        isLoaded = true;
        // Resets the marker for the new ad, so onScreenDestroyed can tell a screen that vanished
        // from one that was closed.
        didClose = false;
    };
    interstitialAd->onFailed = [this](const std::string& error) {
        log().info("Interstitial ad failed to load with error: " + error);
    };
    interstitialAd->onImpression = [this] { log().info("Interstitial ad logged impression."); };
    interstitialAd->onClicked = [this] { log().info("Interstitial ad clicked."); };
    interstitialAd->onClosed = [this] {
        log().info("Interstitial ad did close.");
        didClose = true;
        // The used ad is released before LoadInterstitial replaces the handle. Loading again at
        // once lets the next request find an ad ready.
        interstitialAd->dispose();
        LoadInterstitial();
    };
    interstitialAd->onScreenDestroyed = [this] {
        // After a normal close there is nothing to report; the messages below are for a screen
        // destroyed before onClosed ran.
        if (didClose) return;
        log().info("Interstitial activity destroyed without being closed first.");
        log().info("Game should resume.");
    };
    interstitialAd->loadAd();
}

void MorlendAds::ShowInterstitial() {
    if (adsRemoved()) return;
    if (isLoaded) {
        interstitialAd->show();
        // An ad is spent once shown. Clearing the flag sends a second call, made before the next
        // onLoaded, to the loading branch instead of showing the same ad again.
        isLoaded = false;
    } else {
        log().info("Ad not loaded. Trying to load it.");
        // This call shows nothing: the new ad is not shown on arrival, and it takes another
        // ShowInterstitial after onLoaded.
        LoadInterstitial();
    }
}

// --- video ----------------------------------------------------------------------------------

void MorlendAds::CheckVidraAdsAvailibilty() {
    rewardedAdAvailable = videoNetwork->isReady(placementIdRewarded);
    vidraAdAvailable = videoNetwork->isReady(placementIdVidra);
}

void MorlendAds::ShowVideoAd() {
    if (adsRemoved()) return;
    // The "video" placement wins when both are ready. With vidraAdAvailable false and
    // rewardedAdAvailable true, "rewardedVideo" is shown; with both false the call does nothing.
    if (vidraAdAvailable) ShowVidraAd();
    else if (rewardedAdAvailable) ShowVidraRewardedAd();
}

void MorlendAds::ShowVidraAd() { showVideo(placementIdVidra); }

void MorlendAds::ShowVidraRewardedAd() { showVideo(placementIdRewarded); }

void MorlendAds::showVideo(const std::string& placement) {
    ads::showVideoIfReady(*videoNetwork, placement, object(), [this](adnet::ShowResult r) { HandleShowResult(r); });
}

void MorlendAds::HandleShowResult(adnet::ShowResult result) { ads::logShowResult(log(), result); }

// --- links and ad removal ---------------------------------------------------------------------

void MorlendAds::RateUsBtn() { world().browser().open(storePagePrefix + bundleId); }

void MorlendAds::MoreGamesBtn() { world().browser().open(moreGamesLink); }

void MorlendAds::RemoveAds() {
    // Takes the banner down as well, since the preference written next only stops later show
    // requests. An interstitial already loaded stays in memory but ShowInterstitial will refuse
    // it.
    HideBanner();
    world().prefs().setInt(ads::kRemoveAdsKey, 1);
}
