#pragma once
// The on-screen touch controls: user-interface components placed in the scene
// (under the root the mission screens hide while paused), laid out by their
// object's UiRect and drawn by its Image. Each takes presses of the pointer
// (finger or mouse) that lands on it, and lets go when released or when its
// object is hidden. They write the game's input between frames.
//
// Scene data:
//   {"type": "TouchStick", "radius": 90, "base": "Controls/Stick/Base", "knob": "Controls/Stick/Base/Knob"}
//   {"type": "TouchLookArea", "sensitivity": 0.15}
//   {"type": "TouchButton", "button": "Fire1", "lookSensitivity": 0.15}
//   {"type": "TouchButton", "button": "Aim", "toggleSetting": "controls_aimToggle"}
//   {"type": "UseButton"}
//   {"type": "HandedLayout", "setting": "controls_leftHanded", "keep": ["Pause"]}
#include "engine/core/component.h"
#include "engine/data/field_codec.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"

#include <string>
#include <vector>

namespace engine {
class Registry;
template <class T>
class TypeBuilder;
class World;
}  // namespace engine

namespace touch {

// A movement stick: the finger's offset from the stick's centre, up to
// `radius` reference pixels, sets the axes from -1 to 1 ("Vertical" is up).
// The knob object, when set, follows the finger (its UiRect offsets move).
// With a base (the drawn stick: a child whose UiRect has one anchor point)
// the stick floats: its own rectangle is the area a thumb may land in, the
// base moves to be centred where it lands, and goes back to its place when
// the thumb lifts. Without one, the centre is the rectangle's.
class TouchStick : public engine::Component, public engine::PointerTarget {
public:
    float radius = 90.0f;
    engine::Ref<engine::SceneObject> base;
    engine::Ref<engine::SceneObject> knob;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    glm::vec2 value() const { return value_; }

    void pointerDown(const engine::Pointer& pointer, const engine::ScreenRect& rect, float scale) override;
    void pointerMove(const engine::Pointer& pointer, glm::vec2 delta) override;
    void pointerUp(const engine::Pointer& pointer, bool inside) override;
    void onEnabledChanged() override;
    static void describe(engine::TypeBuilder<TouchStick>& t);

    // Where the stick's centre is now, in window pixels (the last press's).
    glm::vec2 centre() const { return centre_; }

private:
    void set(glm::vec2 value);
    // Moves the base so that its centre is `pixels` off its resting place (0: back there).
    void moveBase(glm::vec2 offsetPixels, float scale);
    bool held_ = false;
    glm::vec2 centre_{0.0f};
    float pixelRadius_ = 1.0f;
    glm::vec2 value_{0.0f};
    // Resting offsets of the knob and the base, taken at their first move.
    struct Rest {
        bool taken = false;
        engine::UiVector2 min, max;
    };
    Rest knobRest_, baseRest_;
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
//
// With a lookSensitivity above 0 the finger that holds it also looks: its
// drag turns the view as the look area's does (so one thumb fires and aims).
// With a toggleSetting (a key of the settings table, engine/services/settings.h)
// that reads 1, a tap (lifted within tapSeconds) keeps the button held until
// the next press, while a longer press still holds it only until lifted.
// While it holds, an Image on its object is drawn lit (paler, nearly opaque).
class TouchButton : public engine::Component, public engine::PointerTarget {
public:
    std::string button = "Fire1";
    float lookSensitivity = 0.0f;  // look-axis units per reference pixel dragged; 0: no look
    std::string toggleSetting;     // empty: never toggles
    float tapSeconds = 0.3f;

    bool held() const { return held_; }
    // Held by a tap, with no finger on it.
    bool latched() const { return latched_; }
    void pointerDown(const engine::Pointer& pointer, const engine::ScreenRect& rect, float scale) override;
    void pointerMove(const engine::Pointer& pointer, glm::vec2 delta) override;
    void pointerUp(const engine::Pointer& pointer, bool inside) override;
    void onEnabledChanged() override;
    static void describe(engine::TypeBuilder<TouchButton>& t);

private:
    void hold(bool held);
    bool held_ = false;
    bool pressed_ = false;  // a finger is on it
    bool latched_ = false;
    bool unlatching_ = false;  // this press ended a latch: its lift does nothing more
    double pressedAt_ = 0.0;
    float scale_ = 1.0f;
    engine::Color restColor_;  // its image's colour when not held
};

// The controls' side: when the setting reads 1 at its creation (the fight's
// start), every UiRect under its object is mirrored left to right, so the
// stick's area, the look area and the buttons swap sides for a left-handed
// player. An empty setting never mirrors; the children named in `keep` (the
// pause button, clear of the health bar in its corner) stay where they are.
class HandedLayout : public engine::Component {
public:
    std::string setting = "controls_leftHanded";
    std::vector<std::string> keep;

    bool mirrored() const { return mirrored_; }
    void onCreate() override;
    static void describe(engine::TypeBuilder<HandedLayout>& t);

private:
    bool mirrored_ = false;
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

}  // namespace touch
