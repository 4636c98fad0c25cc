/*
 * Creates banner views and interstitials, and holds what they share: the scripted answers, a
 * record per ad, the lists of ads on screen and the timeline that delays their events. The ads
 * change this state themselves while loading, showing and ending, and the queries and click or
 * close calls here read the lists. Ads refer to the network weakly, whereas the lists and pending
 * timeline actions own the ads, so neither side keeps the other alive in a cycle.
 */
#include "adnet/offline_banner_network.h"

#include "offline_ads.h"
#include "timeline.h"

#include <algorithm>
#include <stdexcept>

namespace adnet {

OfflineBannerNetwork::OfflineBannerNetwork(const Settings& settings)
    : bannerSettings_(settings.banner), interstitialSettings_(settings.interstitial),
      bannerAnswers_(settings.banner.answers.begin(), settings.banner.answers.end()),
      interstitialAnswers_(settings.interstitial.answers.begin(), settings.interstitial.answers.end()),
      timeline_(std::make_unique<Timeline>()) {}

OfflineBannerNetwork::~OfflineBannerNetwork() = default;

std::shared_ptr<BannerView> OfflineBannerNetwork::createBannerView(const std::string& placement, AdSize size) {
    std::weak_ptr<OfflineBannerNetwork> self = weak_from_this();
    // Ads need a weak reference to the network, which exists only under shared ownership. Failing
    // here avoids handing out an ad that could never reach its network.
    if (self.expired()) throw std::logic_error("OfflineBannerNetwork must be owned by a std::shared_ptr");
    AdRecord r;
    r.id = static_cast<int>(bannerRecords_.size()) + 1;
    r.placement = placement;
    r.height = heightOf(size);
    bannerRecords_.push_back(std::move(r));
    // The view gets an index rather than a pointer, because adding records can move them in
    // memory. The first banner has id 1 and index 0.
    return std::make_shared<OfflineBannerView>(std::move(self), bannerRecords_.size() - 1);
}

std::shared_ptr<Interstitial> OfflineBannerNetwork::createInterstitial(const std::string& placement) {
    std::weak_ptr<OfflineBannerNetwork> self = weak_from_this();
    if (self.expired()) throw std::logic_error("OfflineBannerNetwork must be owned by a std::shared_ptr");
    AdRecord r;
    r.id = static_cast<int>(interstitialRecords_.size()) + 1;
    r.placement = placement;
    interstitialRecords_.push_back(std::move(r));
    return std::make_shared<OfflineInterstitial>(std::move(self), interstitialRecords_.size() - 1);
}

void OfflineBannerNetwork::update(double realSeconds) { timeline_->advance(realSeconds); }

double OfflineBannerNetwork::now() const { return timeline_->now(); }

bool OfflineBannerNetwork::interstitialCapped() const {
    const double cap = interstitialSettings_.frequencyCap;
    // A negative last time means none was shown yet. With a cap of 60 and a show at 100, the
    // network is capped at 159.9 and free again at 160.
    return cap > 0.0 && lastInterstitialShown_ >= 0.0 && now() - lastInterstitialShown_ < cap;
}

void OfflineBannerNetwork::queueBannerAnswer(Answer answer) { bannerAnswers_.push_back(std::move(answer)); }

void OfflineBannerNetwork::queueInterstitialAnswer(Answer answer) { interstitialAnswers_.push_back(std::move(answer)); }

// Uses up one scripted answer per request, then repeats the section's general answer for good or
// until another is queued.
Answer OfflineBannerNetwork::take(std::deque<Answer>& queue, const Answer& otherwise) {
    if (queue.empty()) return otherwise;
    Answer a = std::move(queue.front());
    queue.pop_front();
    return a;
}

bool OfflineBannerNetwork::bannerShownAtTop() const {
    return std::any_of(onScreen_.begin(), onScreen_.end(),
                       [](const auto& v) { return v->position() == AdPosition::Top; });
}

bool OfflineBannerNetwork::bannerShown() const { return !onScreen_.empty(); }

bool OfflineBannerNetwork::interstitialShowing() const { return !showing_.empty(); }

bool OfflineBannerNetwork::clickBanner() {
    if (onScreen_.empty()) return false;
    // Banners stay in the order they were first displayed, so the click goes to the newest one.
    auto view = onScreen_.back();
    view->click();
    return true;
}

bool OfflineBannerNetwork::clickInterstitial() {
    if (showing_.empty()) return false;
    auto ad = showing_.back();
    ad->click();
    return true;
}

bool OfflineBannerNetwork::closeInterstitial() {
    if (showing_.empty()) return false;
    // The copied pointer keeps the ad alive while end() takes it out of showing_, which may be its
    // last other owner.
    auto ad = showing_.back();
    ad->end(InterstitialEnding::Closed);
    return true;
}

bool OfflineBannerNetwork::destroyInterstitialScreen() {
    if (showing_.empty()) return false;
    auto ad = showing_.back();
    ad->end(InterstitialEnding::ScreenDestroyed);
    return true;
}

}  // namespace adnet
