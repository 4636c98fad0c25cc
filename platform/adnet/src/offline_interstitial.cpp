/*
 * Runs an interstitial from request through one showing to its end. loadAd() schedules an answer,
 * answer() applies the frequency cap, and show() puts the ad on screen and sets the timer that
 * ends it. Whichever comes first, the timer, a close or a destroyed screen, goes through end(),
 * and showing_ makes the later ones do nothing. Callbacks travel through emit() to the pump set by
 * attachTo().
 */
#include "delivery.h"
#include "offline_ads.h"
#include "timeline.h"

#include "engine/core/scene_object.h"

#include <algorithm>

namespace adnet {

void OfflineInterstitial::attachTo(engine::SceneObject& object) { host_ = &AdNetworkPump::on(object); }

void OfflineInterstitial::loadAd() {
    auto net = network_.lock();
    if (!net || disposed_) return;
    ++net->interstitialRecords_[record_].requests;
    const Answer a = OfflineBannerNetwork::take(net->interstitialAnswers_, net->interstitialSettings_.answer);
    net->timeline_->after(a.delay, [self = shared_from_this(), a] { self->answer(a); });
}

void OfflineInterstitial::answer(const Answer& given) {
    if (disposed_) return;
    // The cap is the network's: it decides when it answers, not when asked.
    auto net = network_.lock();
    // Within the cap a filled answer becomes a failure, while a scripted failure keeps its own
    // text. An answer taken at 50 with a delay of 1.5 is judged by the cap at 51.5.
    const Answer a = net && given.fill && net->interstitialCapped() ? Answer::failed(kCappedError) : given;
    if (a.fill) {
        loaded_ = true;
        answer_ = a;
        emit("interstitial loaded", [](OfflineInterstitial& i) { fire(i.onLoaded); });
    } else {
        emit("interstitial failed", [error = a.error](OfflineInterstitial& i) { fire(i.onFailed, error); });
    }
}

bool OfflineInterstitial::show() {
    auto net = network_.lock();
    // shown_ is never reset, so an object shows at most once, even after another load. A refusal
    // because of the cap changes nothing, and the same loaded ad can show once the cap has passed.
    if (!net || disposed_ || !loaded_ || shown_ || net->interstitialCapped()) return false;
    shown_ = true;
    net->lastInterstitialShown_ = net->now();
    showing_ = true;
    net->showing_.push_back(shared_from_this());
    ++net->interstitialRecords_[record_].shows;
    if (answer_.impression) emit("interstitial impression", [](OfflineInterstitial& i) { fire(i.onImpression); });
    net->timeline_->after(net->interstitialSettings_.showSeconds, [self = shared_from_this()] {
        // An ad closed by the player at 2 seconds has showing_ false when the timer fires at 5, so
        // it does not end twice.
        if (self->showing_) self->end(self->answer_.ending);
    });
    return true;
}

void OfflineInterstitial::end(InterstitialEnding how) {
    if (!showing_) return;
    showing_ = false;
    // The list may hold an owning pointer to this ad, so the caller must keep its own until emit()
    // has run.
    if (auto net = network_.lock()) std::erase_if(net->showing_, [this](const auto& i) { return i.get() == this; });
    if (how == InterstitialEnding::Closed) {
        // One event for the whole close: the screen's teardown follows the
        // close even when the game disposes the ad in its closed callback.
        emit("interstitial closed", [](OfflineInterstitial& i) {
            fire(i.onClosing);
            fire(i.onClosed);
            fire(i.onScreenDestroyed);
        });
    } else {
        emit("interstitial screen destroyed", [](OfflineInterstitial& i) { fire(i.onScreenDestroyed); });
    }
}

void OfflineInterstitial::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Disposing a showing ad takes it off screen without any closing event, and the pending timer
    // then finds showing_ false.
    showing_ = false;
    auto net = network_.lock();
    if (!net) return;
    net->interstitialRecords_[record_].disposed = true;
    std::erase_if(net->showing_, [this](const auto& i) { return i.get() == this; });
}

void OfflineInterstitial::click() {
    if (showing_) emit("interstitial clicked", [](OfflineInterstitial& i) { fire(i.onClicked); });
}

void OfflineInterstitial::emit(std::string what, std::function<void(OfflineInterstitial&)> call) {
    deliver(host_, std::move(what), [self = shared_from_this(), call = std::move(call)] {
        // Checked again at delivery, because the game may dispose the ad between the post and the
        // next frame.
        if (!self->disposed_) call(*self);
    });
}

}  // namespace adnet
