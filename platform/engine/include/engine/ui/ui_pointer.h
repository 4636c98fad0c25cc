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
//
// The focus is the pointer of a pad (or any device without a position): the
// d-pad moves it from button to button by where they are drawn, and its
// press and release are a press and release at the focused button's centre,
// so a focused click is the same click a finger makes there. Only a button a
// press at its centre would reach can have the focus (one covered by a panel
// cannot), and the renderer rings the focused one while the focus is shown.
#include "engine/core/handle.h"
#include "engine/ui/ui_layout.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Button;
class Component;
class Log;
class World;

enum class PointerKind { Mouse, Touch, Focus };

// The mouse's pointer id; fingers use their own ids.
inline constexpr std::int64_t kMousePointer = -1;
// The focus's pointer id (a pad's A button).
inline constexpr std::int64_t kFocusPointer = -2;

enum class FocusMove { Up, Down, Left, Right };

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

    // --- Focus
    // Shows the focus and moves it to the nearest focusable button whose
    // centre lies in `direction` from the focused one's (none: it stays). A
    // focus that was hidden or gone first comes back where it was, or lands:
    // on the button it last left on this screen (a panel over it closed),
    // else on one that asks for it (Button::focusFirst), else on the first
    // of the panel drawn last. True when a button has the focus.
    bool moveFocus(const UiLayout& layout, FocusMove direction);
    // Keeps the focus on something focusable: a focused button that went
    // (its panel closed) hands the focus to the landing button (above), and
    // so does one the d-pad has not moved from when a button asking for the
    // focus shows up.
    // Call once the interface is laid out for the frame.
    void keepFocus(const UiLayout& layout);
    // Shows the focus where it is (kept as above) without moving it.
    void showFocus(const UiLayout& layout) {
        focusShown_ = true;
        keepFocus(layout);
    }
    // A's press and release on the focused button (see the top); true when taken.
    bool pressFocused(const UiLayout& layout);
    bool releaseFocused(const UiLayout& layout);
    // Hides the focus (a finger or the mouse took over); it comes back on the next move.
    void hideFocus();
    // The focused button while the focus is shown; null otherwise (the renderer rings it).
    const Button* focused() const;
    // Buttons that can take the focus now, in drawing order, with their rectangles.
    static std::vector<std::pair<Button*, ScreenRect>> focusable(const UiLayout& layout);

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
    Ref<Component> focus_;  // a Button
    Button* focus() const;
    void land(const std::vector<std::pair<Button*, ScreenRect>>& list);
    bool moved_ = false;                // by the d-pad since it last landed
    bool remembered_ = false;           // it landed where it had been left
    std::vector<Ref<Component>> left_;  // buttons the focus left for another panel, oldest first
    bool focusShown_ = false;
};

}  // namespace engine
