/*
 * Keeps one pair of networks, a banner and a video one, for the whole process and moves both
 * forward once per frame. networks() returns the installed pair or, when there is none, builds the
 * offline pair from the settings file and installs it. connect() does the same lookup and also
 * puts a pump on the object, because the networks' time advances through pump().
 */
#include "adnet/networks.h"

#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"
#include "adnet/pump.h"

#include "engine/services/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "port/content.h"

#include <filesystem>
#include <stdexcept>

namespace adnet {

namespace {

std::shared_ptr<Networks>& slot() {
    static std::shared_ptr<Networks> installed;
    return installed;
}

}  // namespace

Networks::Networks(std::shared_ptr<BannerNetwork> banner, std::shared_ptr<VideoNetwork> video)
    : banner_(std::move(banner)), video_(std::move(video)) {
    if (!banner_ || !video_) throw std::invalid_argument("adnet::Networks needs a banner and a video network");
}

std::shared_ptr<Networks> Networks::offline(const Settings& settings) {
    return std::make_shared<Networks>(std::make_shared<OfflineBannerNetwork>(settings),
                                      std::make_shared<OfflineVideoNetwork>(settings.video));
}

OfflineBannerNetwork* Networks::offlineBanner() const { return dynamic_cast<OfflineBannerNetwork*>(banner_.get()); }

OfflineVideoNetwork* Networks::offlineVideo() const { return dynamic_cast<OfflineVideoNetwork*>(video_.get()); }

void Networks::pump(AdNetworkPump& from) {
    // The first pump to run in a frame advances the networks; the others find
    // it done. A pump that is hidden or removed simply stops taking part.
    engine::World& world = from.world();
    const std::uint64_t frame = world.time().frame;
    const AdNetworkPump* last = lastPump_.get();
    // With three pumps in frame 7 of one world, the first records itself and updates, and the
    // other two return here. Without this test, ad time would run three times as fast.
    if (last && &last->world() == &world && lastFrame_ == frame) return;
    lastPump_ = &from;
    lastFrame_ = frame;
    const double seconds = world.time().unscaledDelta;
    banner_->update(seconds);
    video_->update(seconds);
}

Networks* installedNetworks() { return slot().get(); }

// Drops this slot's share of the previous pair, so a reference taken from networks() must not
// outlive the installation unless something else owns that pair.
void installNetworks(std::shared_ptr<Networks> networks) { slot() = std::move(networks); }

void resetNetworks() { slot().reset(); }

Networks& networks(engine::World& world) {
    if (Networks* n = installedNetworks()) return *n;
    Settings settings;
    const std::filesystem::path file = world.contentRoot() / kSettingsFile;
    // Inside a phone's package only SDL's file layer sees the file: there it is read (and its absence reported) as any.
    std::error_code ec;
    const bool onDisk = port::contentOnFileSystem(world.contentRoot());
    // This overload of exists returns false on an error instead of throwing, so an unreadable path
    // counts as a missing file.
    if (onDisk && (world.contentRoot().empty() || !std::filesystem::exists(file, ec))) {
        world.log().info("adnet: no " + file.string() + "; the offline ad networks use their defaults");
    } else {
        std::string error;
        if (!loadSettings(world.contentRoot(), settings, &error)) {
            world.log().error(error + " (the offline ad networks use their defaults)");
            // Starts again from the defaults, so nothing a failed load may have written survives.
            settings = Settings{};
        }
    }
    installNetworks(Networks::offline(settings));
    return *installedNetworks();
}

Networks& connect(engine::SceneObject& object) {
    Networks& n = networks(object.world());
    AdNetworkPump::on(object);
    return n;
}

}  // namespace adnet
