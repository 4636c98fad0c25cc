/*
 * Turns finger presses and drags on UI objects into named axes, held buttons and one-off presses
 * on the world's Input. A press arrives through pointerDown, drags through pointerMove, and
 * pointerUp ends it; the stick, the look area and the held button also end their press from
 * onEnabledChanged, so a control switched off mid-touch leaves nothing held. The look area and the
 * held button share kTouchLook and the look axes, both scaled by the player's touch look setting.
 * Another component mirrors its children once, on creation, for the other hand.
 */
#include "touch/touch_controls.h"

#include "touch/virtual_buttons.h"

#include "engine/data/registry.h"
#include "engine/services/settings.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace touch {

// --- stick -------------------------------------------------------------------------

void TouchStick::pointerDown(const engine::Pointer& pointer, const engine::ScreenRect& rect, float scale) {
    held_ = true;
    // At least one pixel, because pointerMove divides by it.
    pixelRadius_ = std::max(1.0f, radius * scale);
    centre_ = rect.centre();
    engine::SceneObject* b = base.get();
    if (const engine::UiRect* r = b ? b->getComponent<engine::UiRect>() : nullptr) {
        // Where the base rests, from its anchors in this rectangle and its resting offsets.
        const engine::UiVector2 min = baseRest_.taken ? baseRest_.min : r->offsetMin;
        const engine::UiVector2 max = baseRest_.taken ? baseRest_.max : r->offsetMax;
        const glm::vec2 anchor = glm::vec2(r->anchorMin.x + r->anchorMax.x, r->anchorMin.y + r->anchorMax.y) * 0.5f;
        const glm::vec2 rest = glm::vec2(rect.x, rect.y) + anchor * glm::vec2(rect.w, rect.h) +
                               glm::vec2(min.x + max.x, min.y + max.y) * 0.5f * scale;
        // With a base the stick floats: its centre becomes the touch point, so the press itself
        // reads as zero. Without one the centre stays in the middle of the rectangle, and a press
        // off it pushes at once.
        centre_ = pointer.position;
        moveBase(centre_ - rest, scale);
    }
    pointerMove(pointer, {});
}

void TouchStick::pointerMove(const engine::Pointer& pointer, glm::vec2) {
    if (!held_) return;
    glm::vec2 v = (pointer.position - centre_) / pixelRadius_;
    // Beyond the radius only the direction counts: (1.2, 1.6) has length 2 and becomes (0.6, 0.8).
    if (const float length = glm::length(v); length > 1.0f) v /= length;
    set({v.x, -v.y});  // screen y grows downwards; up on the stick is forward
}

void TouchStick::pointerUp(const engine::Pointer&, bool) {
    held_ = false;
    set({0.0f, 0.0f});
    // The scale doesn't matter for a zero offset; this puts the base back at its rest.
    moveBase({0.0f, 0.0f}, 1.0f);
}

void TouchStick::onEnabledChanged() {
    // Without this the axes would keep their last push. A stick that isn't held leaves them alone.
    if (!isActiveAndEnabled() && held_) pointerUp({}, false);
}

namespace {

// The player's touch look speed, a share of the scene's own sensitivity.
float lookFactor(const engine::World& world) {
    // The setting is a percentage: 150 gives 1.5.
    return static_cast<float>(engine::readSetting(world.prefs(), engine::kSettingLookTouch)) / 100.0f;
}

// Moves `object`'s UiRect by `by` reference pixels from the offsets it had
// when first moved, which `rest` keeps.
template <class Rest>
void shift(engine::SceneObject* object, Rest& rest, glm::vec2 by) {
    engine::UiRect* r = object ? object->getComponent<engine::UiRect>() : nullptr;
    if (!r) return;
    // Taken once, so each shift counts from the rest and doesn't add up: a rest of 10 moved by 5
    // and then by 8 ends at 18, not 23.
    if (!rest.taken) {
        rest.taken = true;
        rest.min = r->offsetMin;
        rest.max = r->offsetMax;
    }
    r->offsetMin = {rest.min.x + by.x, rest.min.y + by.y};
    r->offsetMax = {rest.max.x + by.x, rest.max.y + by.y};
}

}  // namespace

void TouchStick::moveBase(glm::vec2 offsetPixels, float scale) {
    shift(base.get(), baseRest_, offsetPixels / std::max(scale, 1e-6f));
}

void TouchStick::set(glm::vec2 value) {
    value_ = value;
    world().input().setAxis(horizontalAxis, value.x);
    world().input().setAxis(verticalAxis, value.y);
    // The y is flipped back to the screen's direction. The radius is unscaled here, as offsets are
    // in reference pixels: at radius 80, full forward moves the knob by (0, -80).
    shift(knob.get(), knobRest_, glm::vec2(value.x, -value.y) * radius);
}

void TouchStick::describe(engine::TypeBuilder<TouchStick>& t) {
    t.field("radius", &TouchStick::radius)
        .field("base", &TouchStick::base)
        .field("knob", &TouchStick::knob)
        .field("horizontalAxis", &TouchStick::horizontalAxis)
        .field("verticalAxis", &TouchStick::verticalAxis);
}

// --- look area ---------------------------------------------------------------------

void TouchLookArea::pointerDown(const engine::Pointer&, const engine::ScreenRect&, float scale) {
    scale_ = scale > 0.0f ? scale : 1.0f;
    held_ = true;
    world().input().setHeld(kTouchLook, true);
}

void TouchLookArea::pointerUp(const engine::Pointer&, bool) {
    // TouchButton holds kTouchLook too, so a release without a press of its own must not let it
    // go.
    if (!held_) return;
    held_ = false;
    world().input().setHeld(kTouchLook, false);
}

void TouchLookArea::onEnabledChanged() {
    if (!isActiveAndEnabled()) pointerUp({}, false);
}

void TouchLookArea::pointerMove(const engine::Pointer&, glm::vec2 delta) {
    engine::Input& input = world().input();
    // Dividing by the scale makes a drag turn equally far at any UI scale: 30 pixels at scale 2
    // count as 15.
    const glm::vec2 turn = delta / scale_ * sensitivity * lookFactor(world());
    // Added to the axis, not written over it, so several drags sum up.
    input.setAxis(kLookX, input.axis(kLookX) + turn.x);
    input.setAxis(kLookY, input.axis(kLookY) - turn.y);
}

void TouchLookArea::describe(engine::TypeBuilder<TouchLookArea>& t) {
    t.field("sensitivity", &TouchLookArea::sensitivity);
}

// --- held button -------------------------------------------------------------------

void TouchButton::pointerDown(const engine::Pointer&, const engine::ScreenRect&, float scale) {
    scale_ = scale > 0.0f ? scale : 1.0f;
    pressed_ = true;
    if (lookSensitivity > 0.0f) world().input().setHeld(kTouchLook, true);
    if (latched_) {  // the tap that ends a tap's hold
        latched_ = false;
        unlatching_ = true;
        // The hold ends on the press, not the release; unlatching_ then keeps pointerUp from
        // latching this same tap again.
        hold(false);
        return;
    }
    unlatching_ = false;
    // Unscaled time, so a slowed or paused game doesn't change what counts as a tap.
    pressedAt_ = world().time().unscaledTime;
    hold(true);
}

void TouchButton::pointerMove(const engine::Pointer&, glm::vec2 delta) {
    if (!pressed_ || !(lookSensitivity > 0.0f)) return;
    engine::Input& input = world().input();
    const glm::vec2 turn = delta / scale_ * lookSensitivity * lookFactor(world());
    input.setAxis(kLookX, input.axis(kLookX) + turn.x);
    input.setAxis(kLookY, input.axis(kLookY) - turn.y);
}

void TouchButton::pointerUp(const engine::Pointer&, bool) {
    if (!pressed_) return;
    pressed_ = false;
    // Comes before the early returns below, so turning ends with the touch even when the button
    // stays latched.
    if (lookSensitivity > 0.0f) world().input().setHeld(kTouchLook, false);
    if (unlatching_) return;
    const bool toggles = !toggleSetting.empty() && engine::readSetting(world().prefs(), toggleSetting) == 1;
    // With tapSeconds at 0.25, a press of 0.1 s stays held after the finger lifts, and one of 0.4
    // s lets go.
    if (toggles && world().time().unscaledTime - pressedAt_ < tapSeconds) {
        latched_ = true;
        return;
    }
    hold(false);
}

void TouchButton::onEnabledChanged() {
    if (isActiveAndEnabled()) return;
    if (pressed_) pointerUp({}, false);
    // Must follow pointerUp, which may itself latch a short press.
    latched_ = false;
    hold(false);
}

void TouchButton::hold(bool held) {
    // Also protects restColor_: a second hold(true) would save the lit colour as the resting one.
    if (held == held_) return;
    held_ = held;
    world().input().setHeld(button, held);
    // Lit while it holds, a finger on it or latched by a tap: the thumb sees that AIM still aims.
    if (engine::Image* image = object().getComponent<engine::Image>()) {
        if (held) {
            restColor_ = image->color;
            // Goes 45% of the way to full: 0.2 becomes 0.56.
            const auto lit = [](float c) { return c + (1.0f - c) * 0.45f; };
            image->color = {lit(restColor_.r), lit(restColor_.g), lit(restColor_.b), std::max(restColor_.a, 0.9f)};
        } else {
            image->color = restColor_;
        }
    }
}

void TouchButton::describe(engine::TypeBuilder<TouchButton>& t) {
    t.field("button", &TouchButton::button)
        .field("lookSensitivity", &TouchButton::lookSensitivity)
        .field("toggleSetting", &TouchButton::toggleSetting)
        .field("tapSeconds", &TouchButton::tapSeconds);
}

// --- use button --------------------------------------------------------------------

bool UseButton::Press() {
    // The result tells pressShown whether to try the next button.
    if (!isActiveAndEnabled()) return false;
    world().input().press(kUse);
    return true;
}

void UseButton::pointerDown(const engine::Pointer&, const engine::ScreenRect&, float) { Press(); }

bool UseButton::pressShown(engine::World& world) {
    // Stops at the first active button, so one call sends at most one kUse. The pad's A button
    // comes through here during a fight.
    for (UseButton* b : world.findAll<UseButton>())
        if (b->Press()) return true;
    return false;
}

namespace {

// x anchors a -> 1 - a, offsets mirrored about the anchor: the rectangle
// lands at the same distance from the other edge.
void mirror(engine::SceneObject& o) {
    if (auto* r = o.getComponent<engine::UiRect>()) {
        // A copy, since each new edge is made from the opposite old one. Anchors 0 and 0 with
        // offsets 20 to 120 become anchors 1 and 1 with offsets -120 to -20, so min stays below
        // max.
        const engine::UiRect was = *r;
        r->anchorMin.x = 1.0f - was.anchorMax.x;
        r->anchorMax.x = 1.0f - was.anchorMin.x;
        r->offsetMin.x = -was.offsetMax.x;
        r->offsetMax.x = -was.offsetMin.x;
    }
    // Children are mirrored within their parents too, including those under an object that has no
    // UiRect.
    for (engine::SceneObject* c : o.children()) mirror(*c);
}

}  // namespace

void HandedLayout::onCreate() {
    // Mirroring twice would undo it, hence mirrored_. The setting is read only here, so a later
    // change doesn't move a layout already created.
    if (setting.empty() || mirrored_ || engine::readSetting(world().prefs(), setting) != 1) return;
    mirrored_ = true;
    for (engine::SceneObject* c : object().children())
        if (std::find(keep.begin(), keep.end(), c->name) == keep.end()) mirror(*c);
}

void HandedLayout::describe(engine::TypeBuilder<HandedLayout>& t) {
    t.field("setting", &HandedLayout::setting).field("keep", &HandedLayout::keep);
}

void UseButton::describe(engine::TypeBuilder<UseButton>& t) { t.op("Press", &UseButton::pressOp); }

void registerTouchTypes(engine::Registry& registry) {
    registry.component<TouchStick>("TouchStick");
    registry.component<TouchLookArea>("TouchLookArea");
    registry.component<TouchButton>("TouchButton");
    registry.component<UseButton>("UseButton");
    registry.component<HandedLayout>("HandedLayout");
}

}  // namespace touch
