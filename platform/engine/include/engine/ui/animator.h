#pragma once
// Screen fades: an Animator on an interface object runs named states, and
// fadeOpacity says how much of the object's image shows under them. The
// pointer and the renderer both read it, so a faded-out cover is neither
// drawn nor hit. A PanelFade brings a panel and everything on it in from
// clear each time it is shown (drawing only: its buttons take taps at once).
#include "engine/core/component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

// Named triggers start named states ("fadein", "fadeout"); the renderer and
// effects read the state and how long it has run (real time, so a fade still
// plays while the game is paused).
class Animator : public Component {
public:
    // How much of the image a "fadeout" ends showing: 1 covers what is under
    // it; less leaves it in view, dimmed (a result panel over the level).
    float fadeOutTo = 1.0f;

    void SetTrigger(const std::string& trigger);
    const std::string& state() const { return state_; }
    double stateTime() const { return stateTime_; }
    // Every trigger fired, in order (tests and effects read it).
    const std::vector<std::string>& triggers() const { return triggers_; }
    void onUpdate() override;
    static void describe(TypeBuilder<Animator>& t);

private:
    std::string state_;
    double stateTime_ = 0.0;
    std::vector<std::string> triggers_;
};

// On a panel: each time the panel is shown it is drawn from clear to opaque
// over `seconds` of the world's unscaled time (so a headless run draws the
// same frames every time, and the fade plays while the game is paused).
class PanelFade : public Component {
public:
    float seconds = 0.2f;  // how long the fade takes; 0 shows the panel at once
    // 0 (clear) to 1 (opaque): how much of the panel shows in this frame.
    // 0 in the frame it is shown, before its first update.
    float opacity() const;
    void onUpdate() override;
    static void describe(TypeBuilder<PanelFade>& t);

private:
    std::uint64_t lastFrame_ = 0;  // the frame of the last update; 0: none yet
    double shownAt_ = 0.0;         // unscaled time of the first update since it was shown
};

// Real seconds a "fadein" or "fadeout" takes.
inline constexpr double kFadeSeconds = 1.0;

// The share of an Image drawn under the state of the Animator on its object:
// "fadein" takes a cover from opaque to clear (the scene fades in), "fadeout"
// from clear to opaque, each over kFadeSeconds of real time, so fades play
// while the game is paused; any other state, or no animator (null), leaves
// the image as it is (1).
float fadeOpacity(const Animator* animator);

}  // namespace engine
