/*
 * Turns the state of the installed offline ad networks into rectangles and flags, paints them, and
 * sends presses back to those networks. layout() reads the networks and fills the members that
 * everything else relies on; draw() runs it again before painting. press(), padPress() and
 * backKey() test those members, then fetch the networks afresh to act on them. They change no flag
 * themselves, so a closed ad still counts as showing until the next layout().
 */
#include "ad_overlay.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace app {

namespace {

// Interface units per density-independent pixel (1/160 inch on a phone).
constexpr float kUnitsPerDp = 25.4f / 160.0f / engine::kMillimetresPerUnit;
constexpr float kCloseSide = 96.0f;  // units: 8 mm or more on every phone
constexpr float kEdgeGap = 24.0f;    // units between a control and the safe area's edge
constexpr float kSkipWidth = 220.0f, kSkipHeight = 96.0f;
const engine::Color kStrip{0.16f, 0.17f, 0.20f, 0.97f};
const engine::Color kScreen{0.06f, 0.06f, 0.09f, 0.97f};
const engine::Color kEdge{0.95f, 0.78f, 0.30f, 1.0f};
const engine::Color kLabel{0.92f, 0.92f, 0.95f, 1.0f};
const engine::Color kDim{0.65f, 0.66f, 0.70f, 1.0f};
const engine::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
const engine::Color kFocusRing{0.35f, 0.90f, 1.0f, 1.0f};  // as the interface's focus ring

// The pad's focus ring round an ad's control.
void ring(engine::Painter& p, const engine::ScreenRect& r, float s) {
    const float out = 9 * s;
    p.frameRect({r.x - out, r.y - out, r.w + 2 * out, r.h + 2 * out}, kFocusRing, 5 * s);
}

// Searches from the back of the list, so the last view that has been shown and is not disposed
// decides the height; with no such view it falls back to 50.
int bannerHeightDp(const adnet::OfflineBannerNetwork& network) {
    const auto& views = network.bannerViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (!it->disposed && it->shows > 0) return it->height;
    return 50;
}

}  // namespace

AdOverlay::Controls AdOverlay::place(const engine::UiScreen& screen, float s) {
    const engine::ScreenRect safe = screen.safeRect();
    const float right = safe.x + safe.w, bottom = safe.y + safe.h;
    Controls c;
    // Rectangles are placed by their left top corner, so the control's own size comes off along
    // with the gap. At scale 2 with the safe area's right edge at 1000, x is 1000 - (96 + 24) * 2
    // = 760; the cross is 192 wide and ends at 952, 48 short of the edge.
    c.close = {right - (kCloseSide + kEdgeGap) * s, safe.y + kEdgeGap * s, kCloseSide * s, kCloseSide * s};
    c.skip = {right - (kSkipWidth + kEdgeGap) * s, bottom - (kSkipHeight + kEdgeGap) * s, kSkipWidth * s,
              kSkipHeight * s};
    return c;
}

engine::ScreenRect AdOverlay::bannerAt(const engine::UiScreen& screen, float scale, int heightDp, bool top) {
    const engine::ScreenRect safe = screen.safeRect();
    // 50 dp is 50 * 25.4 / 160, about 7.9 mm, which kUnitsPerDp turns into interface units and the
    // scale into pixels.
    const float strip = static_cast<float>(heightDp) * kUnitsPerDp * scale;
    return {safe.x, top ? safe.y : safe.y + safe.h - strip, safe.w, strip};
}

void AdOverlay::layout(const engine::UiScreen& screen, float scale) {
    // Cleared before the early return, so that with no networks covering() is false and control()
    // gives null. The rectangles keep their old values, so they mean something only while their
    // flag is set.
    banner_ = interstitial_ = video_ = skippable_ = false;
    screen_ = screen;
    adnet::Networks* networks = adnet::installedNetworks();
    if (!networks) return;
    const Controls controls = place(screen, scale);
    if (adnet::OfflineBannerNetwork* banners = networks->offlineBanner()) {
        if (banners->bannerShown()) {
            banner_ = true;
            bannerRect_ = bannerAt(screen, scale, bannerHeightDp(*banners), banners->bannerShownAtTop());
        }
        if (banners->interstitialShowing()) {
            interstitial_ = true;
            closeRect_ = controls.close;
        }
    }
    if (adnet::OfflineVideoNetwork* videos = networks->offlineVideo()) {
        // This local hides the parameter of the same name; the control positions were already
        // worked out from the parameter above.
        const adnet::OfflineVideoNetwork::Screen screen = videos->screen();
        if (screen.showing) {
            video_ = true;
            skippable_ = screen.skippable;
            videoPlacement_ = screen.placement;
            videoTimeLeft_ = screen.timeLeft;
            skipRect_ = controls.skip;
        }
    }
}

void AdOverlay::draw(engine::Painter& p) {
    // A screen given to layout() is kept while its size matches the painter's; otherwise one built
    // from the painter's width and height alone replaces it.
    if (screen_.width != p.width() || screen_.height != p.height()) screen_ = engine::UiScreen{p.width(), p.height()};
    layout(screen_, p.scale());
    const float s = p.scale();
    const auto w = static_cast<float>(p.width());
    const auto h = static_cast<float>(p.height());
    const engine::ScreenRect all{0, 0, w, h};
    if (banner_) {
        p.fillRect(bannerRect_, kStrip);
        p.frameRect(bannerRect_, kEdge, 2 * s);
        p.text(bannerRect_, "Ad  -  offline banner (tap to open)", 24 * s, kLabel);
    }
    if (interstitial_) {
        p.fillRect(all, kScreen);
        p.text({0, h * 0.30f, w, h * 0.15f}, "Advertisement", 56 * s, kLabel);
        p.text({0, h * 0.47f, w, h * 0.10f}, "Offline interstitial: tap to open, or close it", 28 * s, kDim);
        p.fillCircle(closeRect_.centre(), closeRect_.w * 0.5f, kStrip);
        p.text(closeRect_, kCloseLabel, 48 * s, kLabel);
        if (focusShown_) ring(p, closeRect_, s);
    }
    // Painted last, so a video covers an interstitial; press() asks about the video first to
    // match.
    if (video_) {
        p.fillRect(all, kBlack);
        p.text({0, h * 0.35f, w, h * 0.12f}, "Video ad: " + videoPlacement_, 48 * s, kLabel);
        // Rounded up, so 4.2 seconds left reads 5 and 0 appears only once no time remains; a
        // negative time counts as 0.
        const long left = std::lround(std::ceil(std::max(videoTimeLeft_, 0.0)));
        p.text({0, h * 0.80f, w, h * 0.08f}, "Ends in " + std::to_string(left) + " s", 30 * s, kDim);
        if (skippable_) {
            p.fillRect(skipRect_, kStrip);
            p.frameRect(skipRect_, kEdge, 2 * s);
            p.text(skipRect_, kSkipLabel, 30 * s, kLabel);
            if (focusShown_) ring(p, skipRect_, s);
        }
    }
}

// The pointer is to a member, so the next layout() may change the rectangle behind it.
const engine::ScreenRect* AdOverlay::control(const std::string& label) const {
    if (interstitial_ && label == kCloseLabel) return &closeRect_;
    if (video_ && skippable_ && label == kSkipLabel) return &skipRect_;
    return nullptr;
}

bool AdOverlay::press(glm::vec2 point) {
    adnet::Networks* networks = adnet::installedNetworks();
    if (!networks) return false;
    if (video_) {
        if (skippable_ && skipRect_.contains(point))
            if (adnet::OfflineVideoNetwork* videos = networks->offlineVideo()) videos->skip();
        // Taken even when it missed the skip control or skipping is not allowed yet, so nothing
        // beneath the video reacts.
        return true;
    }
    adnet::OfflineBannerNetwork* banners = networks->offlineBanner();
    if (interstitial_) {
        if (banners) {
            // Anywhere outside the cross counts as a click on the ad.
            if (closeRect_.contains(point)) banners->closeInterstitial();
            else banners->clickInterstitial();
        }
        return true;
    }
    if (banner_ && bannerRect_.contains(point)) {
        if (banners) banners->clickBanner();
        return true;
    }
    return false;
}

void AdOverlay::padPress() {
    // Goes through press() at the control's centre, so the pad and a finger share one path; a
    // video that cannot be skipped yet gives null and nothing happens.
    if (const engine::ScreenRect* r = interstitial_ ? &closeRect_ : video_ && skippable_ ? &skipRect_ : nullptr)
        press(r->centre());
}

bool AdOverlay::backKey() {
    // With no full-screen ad this is false, which leaves the key to the caller; a banner alone
    // does not take it.
    if (!interstitial_) return video_;  // a video cannot be left with the back key
    if (adnet::Networks* networks = adnet::installedNetworks())
        if (adnet::OfflineBannerNetwork* banners = networks->offlineBanner()) banners->closeInterstitial();
    return true;
}

}  // namespace app
