#pragma once
// What both ad components share: names fixed by the networks and the
// preference store, the consent metadata and the video outcome log.
#include "adnet/video_network.h"

#include "engine/log.h"

namespace ads {

// The placement banners and interstitials use in a development build.
inline constexpr const char* kTestPlacement = "YOUR_PLACEMENT_ID";
// Preference entry: 1 once the player has switched ads off.
inline constexpr const char* kRemoveAdsKey = "_removeAds";

// The consent metadata handed to the video network before it starts.
adnet::MetaData consentMetaData();

// Logs how a video ended, at the level the outcome deserves; no reward is ever granted.
void logShowResult(engine::Log& log, adnet::ShowResult result);

} // namespace ads
