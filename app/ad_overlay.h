#pragma once
// The offline ad networks' screens, drawn over the game in a window: the
// banner strip (at the top or the bottom), the full-screen interstitial with
// its close control, and the video with its countdown and, once allowed, its
// skip control. The player's presses on them go back to the networks. With
// no networks installed, or a real network's adapter (which draws its own
// screens), there is nothing to draw. Headless runs lay the screens out
// without drawing them, so a press lands on the same controls.
#include "engine/render/renderer.h"
#include "engine/ui/ui_layout.h"

#include <glm/glm.hpp>

#include <string>

namespace app {

class AdOverlay {
public:
    // Where the screens showing now go on `screen` at the interface's
    // `scale`; draw() does it again on the screen last given (or the painter's).
    void layout(const engine::UiScreen& screen, float scale);
    void draw(engine::Painter& painter);
    // Where the controls of the ad screens go on `screen` at `scale` (inside
    // its safe area), shown or not: the content check measures them.
    struct Controls {
        engine::ScreenRect close, skip;
    };
    static Controls place(const engine::UiScreen& screen, float scale);
    // The banner strip `heightDp` high (density-independent pixels, as the
    // network gives it), along the top or the bottom of the safe area.
    static engine::ScreenRect bannerAt(const engine::UiScreen& screen, float scale, int heightDp, bool top);
    // A press at `point` (drawable pixels, as last drawn): true when an ad
    // screen took it. A full-screen ad takes every press.
    bool press(glm::vec2 point);
    // The back key: closes a showing interstitial; true when taken.
    bool backKey();
    // A pad's A: presses the showing ad's one control (the interstitial's
    // close cross, the video's skip once it shows), which the pad's focus
    // ring marks while the pad is what plays.
    void padPress();
    void setFocusShown(bool shown) { focusShown_ = shown; }
    // A full-screen ad is up: nothing of the game's takes presses.
    bool covering() const { return interstitial_ || video_; }
    // The control of a showing ad screen labelled `label` (kCloseLabel,
    // kSkipLabel), where it is drawn; null when none is showing.
    const engine::ScreenRect* control(const std::string& label) const;
    static constexpr const char* kCloseLabel = "\xC3\x97";          // U+00D7, the close cross
    static constexpr const char* kSkipLabel = "Skip \xE2\x80\xBA";  // U+203A
    // Where the controls were drawn last (tests, tools).
    const engine::ScreenRect& bannerStrip() const { return bannerRect_; }
    const engine::ScreenRect& closeControl() const { return closeRect_; }
    const engine::ScreenRect& skipControl() const { return skipRect_; }

private:
    bool banner_ = false;
    bool interstitial_ = false;
    bool video_ = false;
    bool skippable_ = false;
    bool focusShown_ = false;
    std::string videoPlacement_;
    double videoTimeLeft_ = 0.0;
    engine::ScreenRect bannerRect_, closeRect_, skipRect_;
    engine::UiScreen screen_;
};

}  // namespace app
