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
//   arrow keys, Enter      outside the fight, move the interface's focus and
//                          press the focused button, as the d-pad and A (below)
// Game controllers (SDL's game controller API; the browser's gamepads come
// through it too), opened as they are plugged in and let go when pulled out:
//   left stick             "Horizontal", "Vertical", added to the keys'
//   right stick            "Pad Look X", "Pad Look Y": a turning rate (-1..1,
//                          gentle near the middle for fine aim)
//   left trigger           "Aim" held          right trigger   "Fire1" held
//   A                      in the fight, presses the shown Use button; on any
//                          other screen, presses the focused button (below)
//   B                      the back key
//   Start                  in the fight, the back key (it pauses); elsewhere as A
//   right stick click      "Crouch" pressed    Y               "Shoulder" pressed
//   d-pad, left stick      outside the fight, moves the interface's focus
//                          (UiPointer), which the renderer rings: a step a
//                          press, or a push of the stick
// A pad pulled out while it plays the fight pauses it (the back key), as a
// player whose cable came out expects.
// "Mouse X" and "Mouse Y" hold one frame's turn: beginEvents() sets them to 0.
// "TouchPlay" is held from a finger's press until a mouse button, key or pad
// button is pressed. A finger or the mouse hides the focus ring.
//
// The mouse is captured (the window's relative mouse mode: the pointer is
// hidden and turning never stops at the screen's edge) while the fight has the
// input: see fightHasInput(). The window asks every frame and tells back with
// setMouseCaptured().
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"

#include <SDL_events.h>

#include <glm/glm.hpp>

#include <vector>

struct _SDL_GameController;

namespace engine {
class World;
struct Rumble;
}  // namespace engine

namespace touch {

// A pad stick pushed less than this share of the way reads as at rest (a
// resting stick drifts that far); past it the push counts from 0 again.
inline constexpr float kPadStickDeadZone = 0.18f;

class DeviceInput {
public:
    // Opens the (virtual) pads already plugged in.
    explicit DeviceInput(engine::World& world);
    ~DeviceInput();
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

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

    // The interface was laid out for the frame: the focus stays on a shown
    // button, and is hidden while the fight has the input.
    void laidOut(const engine::UiLayout& layout, bool fightHasInput);

    // Only SDL's virtual pads count (headless runs: a pad on the machine
    // running the tests must not play them); else every pad.
    // At first only virtual ones; the window lets every pad in.
    void setVirtualPadsOnly(bool only) { virtualOnly_ = only; }
    // Opens the pads plugged in now that are not open yet (once SDL's game
    // controller part is on; pads plugged in later come as events).
    void openPluggedPads();
    int padsOpen() const { return static_cast<int>(pads_.size()); }
    // The pad played last (its buttons or sticks moved after any finger, mouse button or key).
    bool padInUse() const { return padInUse_; }
    // Shakes every open pad that can; false when none could.
    bool rumble(const engine::Rumble& rumble);

    engine::UiPointer& pointer() { return pointer_; }
    const engine::UiPointer& pointer() const { return pointer_; }
    // "Mouse X"/"Mouse Y" per pixel of mouse motion.
    float mouseSensitivity = 0.1f;

private:
    bool key(SDL_Keycode key, bool down, bool repeat);
    bool menuKey(const SDL_Event& event, const engine::UiLayout& layout);
    bool padEvent(const SDL_Event& event, const engine::UiLayout& layout);
    bool padButton(int button, bool down, const engine::UiLayout& layout);
    void padAxis(int axis, float value, const engine::UiLayout& layout);
    void flickFocus(const engine::UiLayout& layout);
    void openPad(int deviceIndex);
    void closePad(int instanceId, const engine::UiLayout& layout);
    void releasePad();
    glm::vec2 padStick() const;  // the left stick past its dead zone
    void tookOverFromPad();
    void updateMoveAxes();
    void setFire(bool held);
    void addLook(glm::vec2 pixels);

    engine::World& world_;
    engine::UiPointer pointer_;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    bool mouseFire_ = false, keyFire_ = false, fireHeld_ = false;
    bool captured_ = false;
    glm::vec2 mouse_{0.0f};
    // Pads.
    struct Pad {
        int instanceId;
        _SDL_GameController* controller;
    };
    std::vector<Pad> pads_;
    bool virtualOnly_ = true;
    bool padInUse_ = false;
    glm::vec2 padMove_{0.0f};  // the left stick, raw (-1..1, y down)
    glm::vec2 padLook_{0.0f};  // the right stick, raw
    bool padFire_ = false, padAim_ = false;
    int flick_ = -1;  // the way (a FocusMove) the left stick last moved the focus; -1: at rest
};

}  // namespace touch
