/*
 * Plays one simulated video at a time against a timeline that update() advances. initialize()
 * starts the ready delay of every placement, show() claims the single showing_ slot and schedules
 * the scripted or default ending, and skip() can end it sooner. Each started video finishes in
 * end(), which frees the slot, restarts the placement's delay and posts the result to the host's
 * pump. A show that is not ready posts a failure and leaves this state untouched.
 */
#include "adnet/offline_video_network.h"

#include "adnet/pump.h"
#include "delivery.h"
#include "timeline.h"

#include "engine/core/scene_object.h"

#include <algorithm>

namespace adnet {

OfflineVideoNetwork::OfflineVideoNetwork(VideoSettings settings)
    : settings_(std::move(settings)), outcomes_(settings_.outcomes.begin(), settings_.outcomes.end()),
      timeline_(std::make_unique<Timeline>()) {
    for (const auto& p : settings_.placements) placements_.push_back({p, 0.0});
}

OfflineVideoNetwork::~OfflineVideoNetwork() = default;

double OfflineVideoNetwork::now() const { return timeline_->now(); }

void OfflineVideoNetwork::update(double realSeconds) { timeline_->advance(realSeconds); }

void OfflineVideoNetwork::setMetaData(const MetaData& metaData) { metaData_.push_back(metaData); }

void OfflineVideoNetwork::initialize(const std::string& gameId, bool testMode) {
    // Counts ignored calls too. On an unsupported network initialized_ stays false, so isReady()
    // refuses every placement.
    ++initializeCalls_;
    if (!settings_.supported || initialized_) return;
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    metaDataBeforeInit_ = metaData_.size();
    for (auto& p : placements_) p.readyAt = timeline_->now() + settings_.readyDelay;
}

const OfflineVideoNetwork::Placement* OfflineVideoNetwork::find(const std::string& name) const {
    for (const auto& p : placements_)
        if (p.settings.name == name) return &p;
    return nullptr;
}

bool OfflineVideoNetwork::capped() const {
    const double cap = settings_.frequencyCap;
    // Without the test for a negative time, the starting value of -1 would count as a show and cap
    // the first seconds. The cap runs from a video's start, not its end.
    return cap > 0.0 && lastShown_ >= 0.0 && timeline_->now() - lastShown_ < cap;
}

bool OfflineVideoNetwork::isReady(const std::string& placement) const {
    if (!initialized_ || showing_.active || capped()) return false;
    const Placement* p = find(placement);
    return p && p->settings.fill && timeline_->now() >= p->readyAt;
}

void OfflineVideoNetwork::show(const std::string& placement, ShowOptions options) {
    engine::Ref<AdNetworkPump> host;
    // With no scene object the host stays empty, and deliver() then drops the result, though the
    // video still plays.
    if (engine::SceneObject* o = options.deliverThrough.get()) host = &AdNetworkPump::on(*o);
    if (!isReady(placement)) {
        deliver(host, "video result", [cb = std::move(options.resultCallback)] {
            if (cb) cb(ShowResult::Failed);
        });
        return;
    }
    const Placement* p = find(placement);
    showing_.active = true;
    // Kept as an index because setFill() may add a placement during the video and move the others
    // in memory.
    showing_.placement = static_cast<std::size_t>(p - placements_.data());
    showing_.callback = std::move(options.resultCallback);
    showing_.host = host;
    showing_.startedAt = timeline_->now();
    showing_.serial = ++serial_;
    shown_.push_back(placement);
    lastShown_ = timeline_->now();

    ShowResult outcome = ShowResult::Finished;
    if (!outcomes_.empty()) {
        outcome = outcomes_.front();
        outcomes_.pop_front();
    }
    const std::uint64_t serial = showing_.serial;
    const auto endLater = [this, serial](double after, ShowResult result) {
        timeline_->after(after, [this, serial, result] {
            // The timer of a skipped video is not cancelled. If video 1 is skipped at 7 and video
            // 2 starts at 9, the timer of video 1 at 17 finds serial 2 instead of 1 and leaves
            // video 2 alone.
            if (showing_.active && showing_.serial == serial) end(result);
        });
    };
    switch (outcome) {
    case ShowResult::Skipped:
        endLater(settings_.skippableAfter, ShowResult::Skipped);
        break;
    case ShowResult::Failed:
        // Ends within show() itself, but the video already counts as shown and starts the
        // frequency cap.
        end(ShowResult::Failed);
        break;
    default:
        endLater(settings_.length, ShowResult::Finished);
        break;
    }
}

void OfflineVideoNetwork::end(ShowResult result) {
    // With the default times, a video started at 2 finishes at 17 and its placement is ready again
    // at 19. A cap of 90 would hold it back until 92.
    placements_[showing_.placement].readyAt = timeline_->now() + settings_.readyDelay;
    showing_.active = false;
    deliver(showing_.host, "video result", [cb = std::move(showing_.callback), result] {
        if (cb) cb(result);
    });
    // A moved-from function has an unspecified state, so it is cleared explicitly.
    showing_.callback = nullptr;
    showing_.host.reset();
}

void OfflineVideoNetwork::setFill(const std::string& placement, bool fill) {
    for (auto& p : placements_)
        if (p.settings.name == placement) {
            p.settings.fill = fill;
            return;
        }
    VideoPlacement added;
    added.name = placement;
    added.fill = fill;
    // After initialising, a new placement waits out the ready delay like the others; before that,
    // initialize() will set its time.
    placements_.push_back({added, initialized_ ? timeline_->now() + settings_.readyDelay : 0.0});
}

OfflineVideoNetwork::Screen OfflineVideoNetwork::screen() const {
    Screen s;
    if (!showing_.active) return s;
    const Placement& p = placements_[showing_.placement];
    const double elapsed = timeline_->now() - showing_.startedAt;
    s.showing = true;
    // This view points into placements_, so it must not be kept across a setFill() that adds a
    // placement.
    s.placement = p.settings.name;
    s.timeLeft = std::max(0.0, settings_.length - elapsed);
    s.skippable = p.settings.skippable && elapsed >= settings_.skippableAfter;
    return s;
}

bool OfflineVideoNetwork::skip() {
    // Uses the same test the renderer sees, so a skip works exactly when the button is live: by
    // default from 5 seconds on, and never with no video showing.
    if (!screen().skippable) return false;
    end(ShowResult::Skipped);
    return true;
}

}  // namespace adnet
