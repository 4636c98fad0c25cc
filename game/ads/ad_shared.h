#pragma once
// What both ad components share: names fixed by the networks and the
// preference store, the consent metadata and the video outcome log.
#include "adnet/video_network.h"

#include "engine/services/log.h"

#include <functional>
#include <string>

namespace engine {
class SceneObject;
}

namespace ads {

// The placement banners and interstitials use in a development build.
inline constexpr const char* kTestPlacement = "YOUR_PLACEMENT_ID";
// Preference entry: 1 once the player has switched ads off.
inline constexpr const char* kRemoveAdsKey = "_removeAds";

// The consent metadata handed to the video network before it starts.
adnet::MetaData consentMetaData();

// Hands over the consent, then initialises the network with the game's
// identifier (test mode off) when this device supports it; logs which.
void startVideoNetwork(engine::Log& log, adnet::VideoNetwork& network, const std::string& gameId);

// Shows `placement` if the network says it is ready now; `onResult` gets the
// outcome, delivered through `through`.
void showVideoIfReady(adnet::VideoNetwork& network, const std::string& placement, engine::SceneObject& through,
                      std::function<void(adnet::ShowResult)> onResult);

// Logs how a video ended, at the level the outcome deserves; no reward is ever granted.
void logShowResult(engine::Log& log, adnet::ShowResult result);

}  // namespace ads
