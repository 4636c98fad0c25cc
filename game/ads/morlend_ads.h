#pragma once
// The ad orchestrator: a banner, interstitials and videos from the two ad
// networks, the player's ad removal, and the store and more-games links. Its
// object survives scene loads; the mission screens call in through Instance.
#include "adnet/ad_handle.h"
#include "adnet/banner_network.h"
#include "adnet/video_network.h"

#include "engine/services/device.h"
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

#include <string>

class MorlendAds : public engine::Component {
public:
    adnet::AdHandle<adnet::BannerView> adView;
    adnet::AdPosition currentAdViewPosition = adnet::AdPosition::Custom;
    engine::Orientation currentDeviceOrientation = engine::Orientation::LandscapeLeft;
    adnet::AdHandle<adnet::Interstitial> interstitialAd;
    bool isLoaded = false;
    bool didClose = false;
    std::string bannerId;
    std::string interstitialId;
    std::string vidraAdsId;
    std::string nativeId;
    std::string nativeBannerId;
    const std::string placementIdRewarded = "rewardedVideo";
    const std::string placementIdVidra = "video";
    std::string bundleId;
    std::string moreGamesLink;

    // The most recently created orchestrator.
    static engine::Ref<MorlendAds> Instance;

    bool isBannerShown = false;
    bool isBannerLoaded = false;
    bool rewardedAdAvailable = false;
    bool vidraAdAvailable = false;

    // The store page address up to and including its "id=": RateUsBtn appends bundleId.
    std::string storePagePrefix = "https://play.example/store/apps/details?id=";

    // Public operations (bound in scene data, called by the mission screens).
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowVideoAd();
    void RateUsBtn();
    void MoreGamesBtn();
    void RemoveAds();

    // Internal: not bound for scene data.
    void LoadBanner();
    void LoadInterstitial();
    void ShowVidraAd();
    void ShowVidraRewardedAd();
    void CheckVidraAdsAvailibilty();
    void HandleShowResult(adnet::ShowResult result);

    static void describe(engine::TypeBuilder<MorlendAds>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    bool adsRemoved() const;
    void showVideo(const std::string& placement);

    adnet::AdHandle<adnet::BannerNetwork> bannerNetwork;
    adnet::AdHandle<adnet::VideoNetwork> videoNetwork;
};
