#include "engine/render/dynamic_resolution.h"

#include "engine/render/renderer.h"
#include "engine/services/settings.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

namespace {

// Each level draws about this many times the pixels of the one below.
constexpr double kLevelPixels = 1.25;
// Frames far too slow drop this many levels at once at most: a display that
// shows every second refresh doubles a frame that is only a little slow.
constexpr std::size_t kLargestDrop = 2;

}  // namespace

float fixedSceneScale(int resolutionSetting) {
    switch (resolutionSetting) {
    case kResolutionLow:
        return kLowestSceneScale;
    case kResolutionMedium:
        return kDefaultSceneScale;
    case kResolutionFull:
        return 1.0f;
    default:
        return 0.0f;
    }
}

DynamicResolution::DynamicResolution(float startScale, double targetSeconds) : target_(targetSeconds) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < kSceneScaleLevels.size(); ++i)
        if (std::abs(kSceneScaleLevels[i] - startScale) < std::abs(kSceneScaleLevels[nearest] - startScale))
            nearest = i;
    level_ = nearest;
    backoff_.fill(kFirstBackoff);
}

void DynamicResolution::setTarget(double targetSeconds) {
    target_ = targetSeconds;
    window_.clear();
    windowSeconds_ = 0.0;
    heldSince_ = -1.0;
}

float DynamicResolution::frameDrawn(double seconds, double now) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return scale();
    if (!started_) {
        started_ = true;
        settledAt_ = now + kSettle;
    }
    if (now < settledAt_) return scale();  // the change's own frames say nothing yet
    window_.push_back(seconds);
    windowSeconds_ += seconds;
    if (windowSeconds_ < kWindow) return scale();
    // The window's mean without its longest frame: a load or a hitch alone moves nothing.
    std::sort(window_.begin(), window_.end());
    const std::size_t kept = window_.size() > 2 ? window_.size() - 1 : window_.size();
    const double frame =
        std::accumulate(window_.begin(), window_.begin() + static_cast<long>(kept), 0.0) / static_cast<double>(kept);
    window_.clear();
    windowSeconds_ = 0.0;
    decide(frame, now);
    return scale();
}

void DynamicResolution::decide(double frame, double now) {
    if (frame > target_ * kSlow) {
        heldSince_ = -1.0;
        if (level_ == 0) return;
        // A level raised to and given up at once was too much: back to the
        // one below, which held, and not again for a while.
        const bool failedRaise = raisedAt_ >= 0.0 && now - raisedAt_ <= kProbe + kSettle;
        if (failedRaise) {
            blockedUntil_[level_] = now + backoff_[level_];
            backoff_[level_] = std::min(backoff_[level_] * 2.0, kLongestBackoff);
        }
        // Else as many levels as the pixels must shrink by, if they are most of the cost.
        const double steps = std::ceil(std::log(frame / target_) / std::log(kLevelPixels));
        const std::size_t drop =
            failedRaise ? 1 : std::clamp<std::size_t>(static_cast<std::size_t>(std::max(steps, 1.0)), 1, kLargestDrop);
        raisedAt_ = -1.0;
        moveTo(level_ - std::min(drop, level_), now);
        return;
    }
    if (frame > target_ * kHeld) {
        heldSince_ = -1.0;  // between the two: neither
        return;
    }
    // Held the rate: a raise once it has for long enough, after the window that began it.
    if (heldSince_ < 0.0) heldSince_ = now - kWindow;
    if (raisedAt_ >= 0.0 && now - raisedAt_ > kProbe + kSettle) {
        backoff_[level_] = kFirstBackoff;  // the raise held: it starts trusting the level again
        raisedAt_ = -1.0;
    }
    if (level_ + 1 >= kSceneScaleLevels.size() || now - heldSince_ < kHoldToRaise) return;
    if (now < blockedUntil_[level_ + 1]) return;
    moveTo(level_ + 1, now);
    raisedAt_ = now;
}

void DynamicResolution::moveTo(std::size_t level, double now) {
    level_ = level;
    settledAt_ = now + kSettle;
    heldSince_ = -1.0;
    window_.clear();
    windowSeconds_ = 0.0;
}

}  // namespace engine
