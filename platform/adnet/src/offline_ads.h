#pragma once
// The banner views and interstitials of the offline banner network.
#include "adnet/banner_network.h"
#include "adnet/offline_banner_network.h"
#include "adnet/pump.h"

#include "engine/core/handle.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace adnet {

class OfflineBannerView final : public BannerView, public std::enable_shared_from_this<OfflineBannerView> {
public:
    OfflineBannerView(std::weak_ptr<OfflineBannerNetwork> network, std::size_t record)
        : network_(std::move(network)), record_(record) {}

    void attachTo(engine::SceneObject& object) override;
    void loadAd() override;
    bool show(AdPosition position) override;
    void dispose() override;

    AdPosition position() const { return position_; }
    void click();

private:
    void answer(const Answer& answer);
    // Posts `call` to the host; dropped if the view is disposed by delivery time.
    void emit(std::string what, std::function<void(OfflineBannerView&)> call);

    std::weak_ptr<OfflineBannerNetwork> network_;
    std::size_t record_;
    engine::Ref<AdNetworkPump> host_;
    bool loaded_ = false;
    bool displayed_ = false;
    bool disposed_ = false;
    bool impressionDue_ = false;  // the loaded ad logs its impression once displayed
    AdPosition position_ = AdPosition::Top;
};

class OfflineInterstitial final : public Interstitial, public std::enable_shared_from_this<OfflineInterstitial> {
public:
    OfflineInterstitial(std::weak_ptr<OfflineBannerNetwork> network, std::size_t record)
        : network_(std::move(network)), record_(record) {}

    void attachTo(engine::SceneObject& object) override;
    void loadAd() override;
    bool show() override;
    void dispose() override;

    void click();
    // Leaves the screen: closed by the player, or its screen destroyed without a close.
    void end(InterstitialEnding how);

private:
    void answer(const Answer& answer);
    void emit(std::string what, std::function<void(OfflineInterstitial&)> call);

    std::weak_ptr<OfflineBannerNetwork> network_;
    std::size_t record_;
    engine::Ref<AdNetworkPump> host_;
    bool loaded_ = false;
    bool shown_ = false;
    bool showing_ = false;
    bool disposed_ = false;
    Answer answer_;  // the answer it loaded with
};

// Runs a callback member if it is set; a copy, so the callback may replace itself.
template <class F, class... Args>
void fire(const F& callback, Args&&... args) {
    if (F copy = callback) copy(std::forward<Args>(args)...);
}

}  // namespace adnet
