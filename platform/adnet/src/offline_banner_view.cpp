/*
 * Runs a banner from request to disposal. loadAd() takes an answer and schedules it, answer()
 * records the result, and show() puts a loaded view on screen and starts the impression delay.
 * Events go through emit() to the host pump, so attachTo() must come first for callbacks to
 * arrive.
 */
#include "delivery.h"
#include "offline_ads.h"
#include "timeline.h"

#include "engine/core/scene_object.h"

#include <algorithm>

namespace adnet {

void OfflineBannerView::attachTo(engine::SceneObject& object) { host_ = &AdNetworkPump::on(object); }

void OfflineBannerView::loadAd() {
    auto net = network_.lock();
    if (!net || disposed_) return;
    ++net->bannerRecords_[record_].requests;
    // The answer is taken at request time, so scripted answers follow the order of requests even
    // if their delays make them arrive in another order.
    const Answer a = OfflineBannerNetwork::take(net->bannerAnswers_, net->bannerSettings_.answer);
    net->timeline_->after(a.delay, [self = shared_from_this(), a] { self->answer(a); });
}

void OfflineBannerView::answer(const Answer& a) {
    // The scheduled action keeps the view alive, so it can still arrive after dispose().
    if (disposed_) return;
    if (a.fill) {
        loaded_ = true;
        impressionDue_ = a.impression;
        emit("banner loaded", [](OfflineBannerView& v) { fire(v.onLoaded); });
    } else {
        emit("banner failed", [error = a.error](OfflineBannerView& v) { fire(v.onFailed, error); });
    }
}

bool OfflineBannerView::show(AdPosition position) {
    auto net = network_.lock();
    if (!net || disposed_ || !loaded_) return false;
    position_ = position;
    // Showing again just changes the position and the count; a second entry in onScreen_ would
    // list the view twice.
    if (!displayed_) {
        displayed_ = true;
        net->onScreen_.push_back(shared_from_this());
    }
    ++net->bannerRecords_[record_].shows;
    if (impressionDue_) {
        // Cleared at once so that repeated shows log one impression per loaded ad.
        impressionDue_ = false;
        net->timeline_->after(net->bannerSettings_.impressionDelay, [self = shared_from_this()] {
            if (self->displayed_) self->emit("banner impression", [](OfflineBannerView& v) { fire(v.onImpression); });
        });
    }
    return true;
}

void OfflineBannerView::dispose() {
    if (disposed_) return;
    disposed_ = true;
    auto net = network_.lock();
    if (!net) return;
    net->bannerRecords_[record_].disposed = true;
    if (displayed_) {
        displayed_ = false;
        std::erase_if(net->onScreen_, [this](const auto& v) { return v.get() == this; });
    }
}

void OfflineBannerView::click() {
    if (displayed_) emit("banner clicked", [](OfflineBannerView& v) { fire(v.onClicked); });
}

void OfflineBannerView::emit(std::string what, std::function<void(OfflineBannerView&)> call) {
    deliver(host_, std::move(what), [self = shared_from_this(), call = std::move(call)] {
        if (!self->disposed_) call(*self);
    });
}

}  // namespace adnet
