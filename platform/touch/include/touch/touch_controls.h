#pragma once
// The on-screen touch controls: user-interface components placed in the scene
// (under the root the mission screens hide while paused), laid out by their
// object's UiRect and drawn by its Image. Each takes presses of the pointer
// (finger or mouse) that lands on it, and lets go when released or when its
// object is hidden. They write the game's input between frames.
//
// Scene data:
//   {"type": "TouchStick", "radius": 90, "knob": "Controls/Stick/Knob"}
//   {"type": "TouchLookArea", "sensitivity": 0.15}
//   {"type": "TouchButton", "button": "Fire1"}
//   {"type": "UseButton"}
#include "engine/core/component.h"
#include "engine/data/field_codec.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"

#include <string>

namespace engine {
class Registry;
template <class T>
class TypeBuilder;
class World;
} // namespace engine

namespace touch {

// A movement stick: the press's offset from the rectangle's centre, up to
// `radius` reference pixels, sets the axes from -1 to 1 ("Vertical" is up).
// The knob object, when set, follows the finger (its UiRect offsets move).
class TouchStick : public engine::Component, public engine::PointerTarget {
public:
    float radius = 90.0f;
    engine::Ref<engine::SceneObject> knob;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    glm::vec2 value() const { return value_; }

    void pointerDown(const engine::Pointer& pointer, const engine::ScreenRect& rect, float scale) override;
    void pointerMove(const engine::Pointer& pointer, glm::vec2 delta) override;
    void pointerUp(const engine::Pointer& pointer, bool inside) override;
    void onEnabledChanged() override;
    static void describe(engine::TypeBuilder<TouchStick>& t);

private:
    void set(glm::vec2 value);
    bool held_ = false;
    glm::vec2 centre_{0.0f};
    float pixelRadius_ = 1.0f;
    glm::vec2 value_{0.0f};
    bool knobRest_ = false;
    engine::UiVector2 knobMin_, knobMax_;
};

// A look area: a finger dragged over it turns the view. Each frame's drag, in
// reference pixels times `sensitivity`, is added to "Mouse X" and "Mouse Y"
// (up is positive), which DeviceInput sets back to 0 before each frame's
// events. Only fingers: the mouse looks by its own motion, and its clicks
// pass through to what lies below (the desktop fire).
class TouchLookArea : public engine::Component, public engine::PointerTarget {
public:
    float sensitivity = 0.15f;

    bool takesPointer(engine::PointerKind kind) const override { return kind == engine::PointerKind::Touch; }
    void pointerDown(const engine::Pointer& pointer, const engine::ScreenRect& rect, float scale) override;
    void pointerMove(const engine::Pointer& pointer, glm::vec2 delta) override;
    void pointerUp(const engine::Pointer&, bool) override;
    void onEnabledChanged() override;
    static void describe(engine::TypeBuilder<TouchLookArea>& t);

private:
    float scale_ = 1.0f;
    bool held_ = false;
};

// A button held down while pressed: the virtual button (default "Fire1") is
// held, and reads as pressed in the frame after the press.
class TouchButton : public engine::Component, public engine::PointerTarget {
public:
    std::string button = "Fire1";

    bool held() const { return held_; }
    void pointerDown(const engine::Pointer& pointer, const engine::ScreenRect& rect, float scale) override;
    void pointerUp(const engine::Pointer& pointer, bool inside) override;
    void onEnabledChanged() override;
    static void describe(engine::TypeBuilder<TouchButton>& t);

private:
    void release();
    bool held_ = false;
};

// The on-screen Use button: a press raises the virtual button "Use", and only
// while the button's object is shown (the game shows it near the object the
// player can use). The desktop's E key presses it the same way.
class UseButton : public engine::Component, public engine::PointerTarget {
public:
    // Raises "Use" when the button is shown; false (nothing raised) otherwise.
    bool Press();
    void pressOp() { Press(); }
    void pointerDown(const engine::Pointer& pointer, const engine::ScreenRect& rect, float scale) override;
    static void describe(engine::TypeBuilder<UseButton>& t);

    // Presses the first shown Use button of `world`; false when none is shown.
    static bool pressShown(engine::World& world);
};

// Registers the touch-control components.
void registerTouchTypes(engine::Registry& registry);

} // namespace touch
