#pragma once
// A headless world with scriptable offline ad networks installed before the
// ad components are created. By default every answer is immediate, a shown
// interstitial ends after 1 s, and videos are ready at once and run 1 s.
#include "harness.h"

#include "ads/morlend_ads.h"
#include "ads/vidra_ads.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

class AdsWorld {
public:
    explicit AdsWorld(std::filesystem::path content = contentDir()) : h({}, std::move(content)) {
        settings.banner.answer = adnet::Answer::filled();
        settings.banner.impressionDelay = 0.0;
        settings.interstitial.answer = adnet::Answer::filled();
        settings.interstitial.showSeconds = 1.0;
        settings.video.readyDelay = 0.0;
        settings.video.length = 1.0;
        settings.video.skippableAfter = 0.5;
    }
    AdsWorld(const AdsWorld&) = delete;
    AdsWorld& operator=(const AdsWorld&) = delete;
    ~AdsWorld() { adnet::resetNetworks(); }

    // Installs networks made from `settings`.
    void install() {
        banner = std::make_shared<adnet::OfflineBannerNetwork>(settings);
        video = std::make_shared<adnet::OfflineVideoNetwork>(settings.video);
        adnet::installNetworks(std::make_shared<adnet::Networks>(banner, video));
    }
    // Installs the networks, loads an orchestrator on "Ads" (extra JSON fields
    // appended), runs its first frame and clears the log. Answers without a
    // delay arrive in that frame, after the first-activation steps.
    void start(const std::string& extraFields = "") {
        install();
        h.loadText(R"({"objects": [{"name": "Ads", "components": [{"type": "MorlendAds",
            "bannerId": "banner-1", "interstitialId": "inter-1", "vidraAdsId": "game-1",
            "bundleId": "com.example.nightjar", "moreGamesLink": "https://example.org/more")" +
                   extraFields + "}]}]}");
        h.step();
        h.captured().clear();
    }
    MorlendAds& ads() { return h.object("Ads").requireComponent<MorlendAds>(); }

    // Every message logged since the last clear.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& e : h.captured().entries()) out.push_back(e.message);
        return out;
    }

    Harness h;
    adnet::Settings settings;
    std::shared_ptr<adnet::OfflineBannerNetwork> banner;
    std::shared_ptr<adnet::OfflineVideoNetwork> video;
};

class AdsTest : public ::testing::Test, public AdsWorld {};

}  // namespace test
