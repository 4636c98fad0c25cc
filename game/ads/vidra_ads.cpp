/*
 * Creation fetches the shared video network and start hands it the id from the scene data, so the
 * show operations rely on both having run. Each passes its placement name to showVideo, and the
 * outcome comes back through the callback to HandleShowResult.
 */
#include "ads/vidra_ads.h"

#include "ads/ad_shared.h"

#include "adnet/networks.h"

#include "engine/services/log.h"
#include "engine/data/registry.h"
#include "engine/core/world.h"

engine::Ref<Vidra_Ads> Vidra_Ads::instance;

void Vidra_Ads::describe(engine::TypeBuilder<Vidra_Ads>& t) {
    t.field("vidraAdsId", &Vidra_Ads::vidraAdsId)
        .field("va_status", &Vidra_Ads::va_status)
        .field("rew_status", &Vidra_Ads::rew_status)
        .op("ShowVidraAd", &Vidra_Ads::ShowVidraAd)
        .op("ShowVidraRewardedAd", &Vidra_Ads::ShowVidraRewardedAd)
        .op("Reload_Scene", &Vidra_Ads::Reload_Scene);
}

void Vidra_Ads::onCreate() {
    instance = this;
    videoNetwork = adnet::connect(object()).sharedVideo();
}

void Vidra_Ads::onStart() { ads::startVideoNetwork(log(), *videoNetwork, vidraAdsId); }

void Vidra_Ads::ShowVidraAd() { showVideo(placementIdVidra); }

void Vidra_Ads::ShowVidraRewardedAd() { showVideo(placementIdRewarded); }

void Vidra_Ads::showVideo(const std::string& placement) {
    // The two availability flags play no part here: the helper receives the network itself and
    // deals with readiness at the time of the call.
    ads::showVideoIfReady(*videoNetwork, placement, object(), [this](adnet::ShowResult r) { HandleShowResult(r); });
}

void Vidra_Ads::HandleShowResult(adnet::ShowResult result) { ads::logShowResult(log(), result); }

void Vidra_Ads::CheckVidraAdsAvailibilty() {
    rewardedAdAvailable = videoNetwork->isReady(placementIdRewarded);
    vidraAdAvailable = videoNetwork->isReady(placementIdVidra);
}

void Vidra_Ads::Reload_Scene() { world().loadScene(0); }
