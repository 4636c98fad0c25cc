#pragma once
// The ad networks of the run: one banner network and one video network,
// shared by every component that shows ads.
//
// The application (or a test) installs them; when nothing is installed, the
// first use makes the offline networks from <content>/adnet.json. Components
// reach them with connect(), which also puts the pump on their object so the
// networks advance each frame and can deliver through it.
#include "adnet/banner_network.h"
#include "adnet/settings.h"
#include "adnet/video_network.h"

#include "engine/core/handle.h"

#include <cstdint>
#include <memory>

namespace engine {
class SceneObject;
class World;
}

namespace adnet {

class AdNetworkPump;
class OfflineBannerNetwork;
class OfflineVideoNetwork;

class Networks {
public:
    Networks(std::shared_ptr<BannerNetwork> banner, std::shared_ptr<VideoNetwork> video);
    // The offline banner and video networks behaving as `settings` say.
    static std::shared_ptr<Networks> offline(const Settings& settings);

    BannerNetwork& banner() const { return *banner_; }
    VideoNetwork& video() const { return *video_; }
    const std::shared_ptr<BannerNetwork>& sharedBanner() const { return banner_; }
    const std::shared_ptr<VideoNetwork>& sharedVideo() const { return video_; }
    // The offline networks, for the window layer (drawing, the player's input)
    // and tools; null when a real network's adapter is installed.
    OfflineBannerNetwork* offlineBanner() const;
    OfflineVideoNetwork* offlineVideo() const;

    // Called by every pump each frame; advances both networks once per frame,
    // by the frame's real seconds.
    void pump(AdNetworkPump& from);

private:
    std::shared_ptr<BannerNetwork> banner_;
    std::shared_ptr<VideoNetwork> video_;
    // The pump that advanced them last and in which frame of its world (a Ref,
    // so a new world is never mistaken for the one it replaced).
    engine::Ref<AdNetworkPump> lastPump_;
    std::uint64_t lastFrame_ = 0;
};

// The installed networks, or null.
Networks* installedNetworks();
// Replaces the installed networks (null uninstalls them).
void installNetworks(std::shared_ptr<Networks> networks);
void resetNetworks();
// The installed networks; when there are none, installs the offline networks
// with <content>/adnet.json of `world` (a bad file is logged as an error and
// the defaults are used; a missing one is noted in the log).
Networks& networks(engine::World& world);
// networks(object.world()), making sure `object` carries a pump.
Networks& connect(engine::SceneObject& object);

}  // namespace adnet
