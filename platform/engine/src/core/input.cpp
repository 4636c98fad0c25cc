/*
 * Buffers button presses between frames and keeps held buttons and axis values until they are
 * changed. press() and setHeld() fill the pending list, and beginFrame() makes it the current one,
 * which pressedThisFrame() reads. A press is therefore seen for exactly one frame, the one begun
 * after it.
 */
#include "engine/core/input.h"

#include <algorithm>

namespace engine {

bool Input::contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void Input::press(std::string_view button) {
    if (!contains(pending_, button)) pending_.emplace_back(button);
}

void Input::setHeld(std::string_view button, bool held) {
    const bool was = contains(held_, button);
    if (held && !was) {
        held_.emplace_back(button);
        // Only the change from up to down counts as a press. A button released again before
        // beginFrame() still reports that press, though held() is already false.
        press(button);
    } else if (!held && was) {
        held_.erase(std::find(held_.begin(), held_.end(), button));
    }
}

bool Input::pressedThisFrame(std::string_view button) const { return contains(current_, button); }
bool Input::held(std::string_view button) const { return contains(held_, button); }

void Input::setAxis(std::string_view axis, float value) {
    for (auto& [name, v] : axes_)
        if (name == axis) {
            v = value;
            return;
        }
    axes_.emplace_back(std::string(axis), value);
}

float Input::axis(std::string_view axis) const {
    for (const auto& [name, v] : axes_)
        if (name == axis) return v;
    // An axis that was never set reads as 0.
    return 0.0f;
}

void Input::beginFrame() {
    // Swap keeps both buffers' capacity: no allocation per frame.
    current_.swap(pending_);
    pending_.clear();
}

}  // namespace engine
