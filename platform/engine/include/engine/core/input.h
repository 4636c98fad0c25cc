#pragma once
// Named input buttons, latched per frame. Presses arrive between frames (SDL
// events in a window, the scenario runner or the test harness headless) and
// count as "pressed in the current frame" for exactly the next frame.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Input {
public:
    // Pressed during the next frame.
    void press(std::string_view button);
    // Held down until released; a change to held also counts as a press.
    void setHeld(std::string_view button, bool held);
    bool pressedThisFrame(std::string_view button) const;
    bool held(std::string_view button) const;
    void setAxis(std::string_view axis, float value);
    float axis(std::string_view axis) const;

    // Called by the frame loop before any callback of the frame.
    void beginFrame();

private:
    static bool contains(const std::vector<std::string>& list, std::string_view name);
    std::vector<std::string> pending_;
    std::vector<std::string> current_;
    std::vector<std::string> held_;
    std::vector<std::pair<std::string, float>> axes_;
};

}  // namespace engine
