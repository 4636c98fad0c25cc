#pragma once
// The window's input events turned into the game's input: fingers and the
// mouse on the user interface and the touch controls, and the desktop's
// keyboard and mouse as the alternative to the touch controls:
//   W A S D / arrow keys   "Horizontal", "Vertical" (-1..1)
//   mouse motion with the right button held (or the left, while firing)
//                          "Mouse X", "Mouse Y" (up is positive)
//   left click (not on the interface), Space
//                          "Fire1" held
//   E                      presses the shown Use button (see UseButton)
//   Escape, the device's back key
//                          the back key (touch::kBackKey)
// "Mouse X" and "Mouse Y" hold one frame's turn: beginEvents() sets them to 0.
#include "engine/ui_layout.h"
#include "engine/ui_pointer.h"

#include <SDL_events.h>

#include <glm/glm.hpp>

namespace engine {
class World;
}

namespace touch {

class DeviceInput {
public:
    explicit DeviceInput(engine::World& world);

    // Before handing over a frame's events.
    void beginEvents();
    // One event. `layout` is the interface as last drawn; `pixelsPerPoint`
    // turns the window's mouse coordinates into drawable pixels (high-density
    // displays). True when the event was used.
    bool handle(const SDL_Event& event, const engine::UiLayout& layout, glm::vec2 pixelsPerPoint = {1.0f, 1.0f});
    // Focus lost: lets go of every key, button and pointer held.
    void releaseAll();

    engine::UiPointer& pointer() { return pointer_; }
    const engine::UiPointer& pointer() const { return pointer_; }
    // "Mouse X"/"Mouse Y" per pixel of mouse motion.
    float mouseSensitivity = 0.1f;

private:
    bool key(SDL_Keycode key, bool down, bool repeat);
    void updateMoveAxes();
    void setFire(bool held);
    void addLook(glm::vec2 pixels);

    engine::World& world_;
    engine::UiPointer pointer_;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    bool mouseFire_ = false, keyFire_ = false, fireHeld_ = false;
    bool mouseLook_ = false;
    glm::vec2 mouse_{0.0f};
};

} // namespace touch
