#pragma once
// A headless world with the offline networks installed and one host object
// their callbacks are delivered through. Each callback is recorded with the
// real time at which it ran.
#include "harness.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"
#include "adnet/pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

struct Arrival {
    std::string what;
    double at;  // the world's real time when it ran
};

class AdnetWorld {
public:
    AdnetWorld() = default;
    AdnetWorld(const AdnetWorld&) = delete;
    AdnetWorld& operator=(const AdnetWorld&) = delete;
    ~AdnetWorld() { adnet::resetNetworks(); }

    // Makes and installs the networks from `settings` and the host object.
    void start() {
        banner = std::make_shared<adnet::OfflineBannerNetwork>(settings);
        video = std::make_shared<adnet::OfflineVideoNetwork>(settings.video);
        adnet::installNetworks(std::make_shared<adnet::Networks>(banner, video));
        host = &h.world().createObject("Host");
        adnet::AdNetworkPump::on(*host);
    }
    // A callback that records `what`.
    std::function<void()> note(std::string what) {
        return [this, what] { arrivals.push_back({what, h.world().time().unscaledTime}); };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& a : arrivals) out.push_back(a.what);
        return out;
    }
    double arrivalOf(const std::string& what) const {
        for (const auto& a : arrivals)
            if (a.what == what) return a.at;
        return -1.0;
    }

    Harness h;
    adnet::Settings settings;
    std::shared_ptr<adnet::OfflineBannerNetwork> banner;
    std::shared_ptr<adnet::OfflineVideoNetwork> video;
    engine::SceneObject* host = nullptr;
    std::vector<Arrival> arrivals;
};

class AdnetTest : public ::testing::Test, public AdnetWorld {};

}  // namespace test
