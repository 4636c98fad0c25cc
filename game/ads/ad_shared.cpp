/*
 * Stateless helpers around the video network: each works only on the log, network and scene object
 * its caller passes in, and a result delivered to the callback of showVideoIfReady can go straight
 * to logShowResult.
 */
#include "ads/ad_shared.h"

#include "engine/core/scene_object.h"

namespace ads {

adnet::MetaData consentMetaData() {
    adnet::MetaData gdpr("gdpr");
    gdpr.set("consent", "true");
    return gdpr;
}

void startVideoNetwork(engine::Log& log, adnet::VideoNetwork& network, const std::string& gameId) {
    // Set before the support check, so an unsupported device's network object receives it too.
    network.setMetaData(consentMetaData());
    if (network.isSupported()) {
        network.initialize(gameId, false);
        // Reports device support only; the outcome of initialize is not looked at here.
        log.info("Advertiesment Supported");
    } else {
        log.info("Advertiesment NOT Supported");
    }
}

void showVideoIfReady(adnet::VideoNetwork& network, const std::string& placement, engine::SceneObject& through,
                      std::function<void(adnet::ShowResult)> onResult) {
    adnet::ShowOptions options;
    options.resultCallback = std::move(onResult);
    options.deliverThrough = &through;
    // When the placement is not ready, nothing is queued or logged and the callback is dropped
    // uncalled, so callers must not wait for a result.
    if (network.isReady(placement)) network.show(placement, std::move(options));
}

void logShowResult(engine::Log& log, adnet::ShowResult result) {
    switch (result) {
    case adnet::ShowResult::Failed:
        log.error("Video failed to show");
        break;
    case adnet::ShowResult::Skipped:
        log.warning("Video was skipped - Do NOT reward the player");
        break;
    case adnet::ShowResult::Finished:
        log.info("Video completed - Offer a reward to the player");
        break;
    default:
        break;  // a code the network does not define: nothing follows
    }
}

}  // namespace ads
