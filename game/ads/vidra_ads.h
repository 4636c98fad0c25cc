#pragma once
// A stand-alone video-ad controller for buttons: starts the video network,
// shows the skippable or the rewarded placement when ready, logs the outcome,
// and reloads the game's first scene. It ignores the player's ad removal.
#include "adnet/ad_handle.h"
#include "adnet/video_network.h"

#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

#include <string>

class Vidra_Ads : public engine::Component {
public:
    const std::string placementIdRewarded = "rewardedVideo";
    const std::string placementIdVidra = "video";
    std::string vidraAdsId;

    // The last created controller.
    static engine::Ref<Vidra_Ads> instance;

    engine::Ref<engine::Text> va_status;
    engine::Ref<engine::Text> rew_status;
    bool rewardedAdAvailable = false;
    bool vidraAdAvailable = false;

    // Public operations, for buttons.
    void ShowVidraAd();
    void ShowVidraRewardedAd();
    void Reload_Scene();

    // Internal: not bound for scene data. Nothing calls CheckVidraAdsAvailibilty.
    void HandleShowResult(adnet::ShowResult result);
    void CheckVidraAdsAvailibilty();

    static void describe(engine::TypeBuilder<Vidra_Ads>& t);

    void onCreate() override;
    void onStart() override;

private:
    void showVideo(const std::string& placement);

    adnet::AdHandle<adnet::VideoNetwork> videoNetwork;
};
