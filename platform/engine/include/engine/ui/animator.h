#pragma once
// Screen fades: an Animator on an interface object runs named states, and
// fadeOpacity says how much of the object's image shows under them. The
// pointer and the renderer both read it, so a faded-out cover is neither
// drawn nor hit.
#include "engine/core/component.h"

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

// Real seconds a "fadein" or "fadeout" takes.
inline constexpr double kFadeSeconds = 1.0;

// The share of an Image drawn under the state of the Animator on its object:
// "fadein" takes a cover from opaque to clear (the scene fades in), "fadeout"
// from clear to opaque, each over kFadeSeconds of real time, so fades play
// while the game is paused; any other state, or no animator (null), leaves
// the image as it is (1).
float fadeOpacity(const Animator* animator);

} // namespace engine
