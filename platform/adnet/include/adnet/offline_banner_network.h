#pragma once
// The offline banner network: answers load requests as its settings and a
// scripted queue say, after delays in real seconds, and keeps the screen
// state a renderer draws (a banner displayed, an interstitial showing).
// Headless, a shown interstitial ends by itself after `showSeconds`; in a
// window the player's click and close come in through clickBanner(),
// clickInterstitial() and closeInterstitial().
//
// Must be owned by a std::shared_ptr (the views it makes refer back to it).
#include "adnet/banner_network.h"
#include "adnet/settings.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace adnet {

class OfflineBannerView;
class OfflineInterstitial;
class Timeline;

// One banner view or interstitial the network made, for tests and tools.
struct AdRecord {
    int id = 0;  // 1, 2, ... per kind, in creation order
    std::string placement;
    int height = 0;    // banner views only
    int requests = 0;  // loadAd calls
    int shows = 0;     // successful show calls
    bool disposed = false;
};

class OfflineBannerNetwork : public BannerNetwork, public std::enable_shared_from_this<OfflineBannerNetwork> {
public:
    explicit OfflineBannerNetwork(const Settings& settings);
    ~OfflineBannerNetwork() override;

    std::shared_ptr<BannerView> createBannerView(const std::string& placement, AdSize size) override;
    std::shared_ptr<Interstitial> createInterstitial(const std::string& placement) override;
    void update(double realSeconds) override;

    // Adds to the scripted answers of each kind (the settings file's come first);
    // requests beyond them get the settings' answer.
    void queueBannerAnswer(Answer answer);
    void queueInterstitialAnswer(Answer answer);

    // --- what a renderer draws
    bool bannerShownAtTop() const;
    bool bannerShown() const;  // at any position
    bool interstitialShowing() const;

    // --- the player's input from the window layer; false when nothing takes it
    bool clickBanner();        // the banner displayed last
    bool clickInterstitial();  // the interstitial showing (the one shown last)
    bool closeInterstitial();
    // The system tears the showing interstitial's screen down without a close.
    bool destroyInterstitialScreen();

    const std::vector<AdRecord>& bannerViews() const { return bannerRecords_; }
    const std::vector<AdRecord>& interstitials() const { return interstitialRecords_; }
    // Real seconds the network has run.
    double now() const;
    // Within the interstitials' frequency cap of the last one shown.
    bool interstitialCapped() const;

private:
    friend class OfflineBannerView;
    friend class OfflineInterstitial;
    static Answer take(std::deque<Answer>& queue, const Answer& otherwise);

    BannerSettings bannerSettings_;
    InterstitialSettings interstitialSettings_;
    std::deque<Answer> bannerAnswers_;
    std::deque<Answer> interstitialAnswers_;
    std::unique_ptr<Timeline> timeline_;
    std::vector<AdRecord> bannerRecords_;
    std::vector<AdRecord> interstitialRecords_;
    std::vector<std::shared_ptr<OfflineBannerView>> onScreen_;   // displayed, oldest first
    std::vector<std::shared_ptr<OfflineInterstitial>> showing_;  // shown and not ended, oldest first
    double lastInterstitialShown_ = -1.0;                        // network time; below 0: none yet
};

}  // namespace adnet
