#pragma once
// Pointer presses (the mouse, each finger of a touch screen) on the laid-out
// user interface.
//
// A press goes to the topmost object under it that takes presses: an enabled
// Button, or an enabled component that is also a PointerTarget (the touch
// controls). A visibly drawn Image on the way down stops the press: it goes
// to the nearest control among the image's parents (a stick's knob, a
// button's icon), or to nothing (a panel covers what lies behind it). The object that took a press keeps that
// pointer until it is released: moves go to it even outside its rectangle. A
// Button is clicked when the pointer that pressed it is released inside it;
// the click runs in the events phase of the next frame, like every event from
// outside the frame.
#include "engine/core/handle.h"
#include "engine/ui/ui_layout.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Button;
class Component;
class Log;
class World;

enum class PointerKind { Mouse, Touch };

// The mouse's pointer id; fingers use their own ids.
inline constexpr std::int64_t kMousePointer = -1;

struct Pointer {
    std::int64_t id = kMousePointer;
    PointerKind kind = PointerKind::Mouse;
    glm::vec2 position{0.0f};  // window pixels from the top-left corner
};

// A control that takes pointer presses inside its object's rectangle. Mixed
// into a Component; its callbacks run on the main thread between frames.
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    // False: presses of this kind pass through the control to what lies below.
    virtual bool takesPointer(PointerKind kind) const {
        (void)kind;
        return true;
    }
    // `rect` is the control's rectangle and `scale` the layout's uiScale() at the press.
    virtual void pointerDown(const Pointer& pointer, const ScreenRect& rect, float scale) = 0;
    // `delta` in window pixels since the last move (or the press).
    virtual void pointerMove(const Pointer& pointer, glm::vec2 delta) {
        (void)pointer;
        (void)delta;
    }
    // Released (`inside` the rectangle of the press or not), or taken away
    // (focus lost, the control hidden): the control lets go of what it holds.
    virtual void pointerUp(const Pointer& pointer, bool inside) {
        (void)pointer;
        (void)inside;
    }
};

class UiPointer {
public:
    explicit UiPointer(World& world) : world_(world) {}

    // True when the press landed on the user interface: taken by a control or
    // stopped by an image. False: nothing there, the game may use the press.
    bool down(const UiLayout& layout, const Pointer& pointer);
    // True when the pointer is held by a control (the move went to it).
    bool move(const Pointer& pointer, glm::vec2 delta);
    // True when the pointer was held by a control.
    bool up(const UiLayout& layout, const Pointer& pointer);
    // Lets go of every pointer, as released outside (focus lost).
    void cancelAll();

    bool holds(std::int64_t pointerId) const;
    // A Button held down by some pointer now (drawn pressed).
    bool isPressed(const Button& button) const;
    // The control a press of `pointer` would go to now; null when nothing
    // takes it there or a shown image covers that point.
    static const Component* controlAt(const UiLayout& layout, const Pointer& pointer);

private:
    struct Held {
        std::int64_t id = 0;
        Ref<Component> control;  // the Button or PointerTarget component
        ScreenRect rect;
        bool button = false;
    };
    Held* find(std::int64_t id);
    void release(Held& held, const Pointer& pointer, bool inside);

    World& world_;
    std::vector<Held> held_;
};

} // namespace engine
