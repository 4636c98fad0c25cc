#pragma once
// The window's input events turned into the game's input: fingers and the
// mouse on the user interface and the touch controls, and the desktop's
// keyboard and mouse as the alternative to the touch controls. Every input
// event of a window run, and every device-level event a script sends, goes
// through handle(): there is one translation.
//   W A S D / arrow keys   "Horizontal", "Vertical" (-1..1; D and right are +1)
//   mouse motion while the mouse is captured
//                          "Mouse X", "Mouse Y" (right and up are positive)
//   left click (captured, or not on the interface), Space
//                          "Fire1" held
//   right button held      "Aim" held
//   E                      presses the shown Use button (see UseButton)
//   C, Ctrl                "Crouch" pressed (crouch, or stand up)
//   Escape, the device's back key
//                          the back key (touch::kBackKey)
// "Mouse X" and "Mouse Y" hold one frame's turn: beginEvents() sets them to 0.
// "TouchPlay" is held from a finger's press until a mouse button or key is pressed.
//
// The mouse is captured (the window's relative mouse mode: the pointer is
// hidden and turning never stops at the screen's edge) while the fight has the
// input: see fightHasInput(). The window asks every frame and tells back with
// setMouseCaptured().
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"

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

    // True while the touch controls' look area is shown, uncovered (a press at
    // its centre would reach it) and nothing else on screen asks for a click:
    // every shown, interactable Button lies under the look area's root (the
    // pause button does; the objective, pause and result panels' buttons do
    // not).
    static bool fightHasInput(const engine::UiLayout& layout);
    // Captured: clicks fire and motion looks, nothing goes to the interface.
    // Released: the mouse points at the interface; what it held as fire stops.
    void setMouseCaptured(bool captured);
    bool mouseCaptured() const { return captured_; }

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
    bool captured_ = false;
    glm::vec2 mouse_{0.0f};
};

} // namespace touch
