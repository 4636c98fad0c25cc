#pragma once
// Dynamic resolution: holds a frame rate on any device (a phone's GPU, a
// browser's software renderer, a two-core desktop) by moving the share of
// the window the 3D scene is drawn at (RendererSettings::sceneScale) between
// kLowestSceneScale and 1, one level at a time. It is told how long each
// drawn frame took and what the clock says, and nothing else: it reads no
// clock of its own, so a test drives it with made-up times and it decides
// the same every time. It only ever changes what is drawn.
//
// Never oscillating: it decides once per window of frames (a trimmed mean,
// so one hitch decides nothing), waits for a new level to settle before it
// judges it, lowers only when frames run clearly slow and raises only after
// frames have held the rate for a while (a band between the two where it
// does neither), and a level that was tried and had to be left again is not
// tried for a while, twice as long after each failure.
#include <array>
#include <cstddef>
#include <vector>

namespace engine {

// The lowest the scene goes: below this a software renderer's figures turn to blocks of a few pixels.
inline constexpr float kLowestSceneScale = 0.35f;
// The levels it moves between, lowest first: each draws about a quarter more pixels than the one below.
inline constexpr std::array<float, 10> kSceneScaleLevels{0.35f, 0.4f,  0.45f, 0.5f, 0.56f,
                                                         0.63f, 0.71f, 0.8f,  0.9f, 1.0f};

// The scale the graphics_resolution setting fixes (low, medium, full), or 0 when it leaves it automatic.
float fixedSceneScale(int resolutionSetting);

class DynamicResolution {
public:
    // Starts at the level nearest `startScale`, holding frames of `targetSeconds` (one display refresh).
    DynamicResolution(float startScale, double targetSeconds);

    // The last drawn frame took `seconds` (from its start to the next
    // frame's); `now` is the clock, in seconds, at its end. Returns the scale
    // to draw the next frame at. The first kSettle seconds say nothing (the
    // driver compiles its shaders, the scene's first textures go up).
    float frameDrawn(double seconds, double now);
    float scale() const { return kSceneScaleLevels[level_]; }
    // The display's refresh changed (another screen): decisions start afresh at the current level.
    void setTarget(double targetSeconds);

    // Seconds of frames one decision looks at.
    static constexpr double kWindow = 0.5;
    // A change is judged only after this long at the new level.
    static constexpr double kSettle = 1.0;
    // Frames this much over the target (55 a second at 60) lower it...
    static constexpr double kSlow = 1.09;
    // ...and frames held within this of it for kHoldToRaise seconds raise it.
    static constexpr double kHeld = 1.04;
    static constexpr double kHoldToRaise = 3.0;
    // A level left within this long of being raised to failed: it waits
    // kFirstBackoff seconds before it is tried again, doubling up to kLongestBackoff.
    static constexpr double kProbe = 2.5;
    static constexpr double kFirstBackoff = 8.0;
    static constexpr double kLongestBackoff = 64.0;

private:
    void decide(double frame, double now);
    void moveTo(std::size_t level, double now);

    double target_;
    std::size_t level_ = 0;
    bool started_ = false;
    std::vector<double> window_;  // the frames of the current window
    double windowSeconds_ = 0.0;
    double settledAt_ = 0.0;   // when the current level may first be judged
    double heldSince_ = -1.0;  // when frames began holding the rate (-1: they do not)
    double raisedAt_ = -1.0;   // when the current level was reached by raising (-1: it was not)
    std::array<double, kSceneScaleLevels.size()> blockedUntil_{};
    std::array<double, kSceneScaleLevels.size()> backoff_{};
};

}  // namespace engine
