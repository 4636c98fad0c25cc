/*
 * Components that turn pointer callbacks into axes, holds and presses on the world's input. A
 * press records what later moves need, moves update the axes, and a release or the object being
 * hidden undoes the hold. Keyboard and mouse write the same names, so the held_ flags keep an idle
 * control from clearing what another source set.
 */
#include "touch/touch_controls.h"

#include "touch/virtual_buttons.h"

#include "engine/data/registry.h"
#include "engine/core/world.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace touch {

// --- stick -------------------------------------------------------------------------

void TouchStick::pointerDown(const engine::Pointer& pointer, const engine::ScreenRect& rect, float scale) {
    held_ = true;
    centre_ = rect.centre();
    // scale turns reference pixels into screen pixels. The floor of 1 keeps the division in
    // pointerMove away from zero.
    pixelRadius_ = std::max(1.0f, radius * scale);
    // The press counts as the first move, so the stick answers at once; the fields above must be
    // set before it.
    pointerMove(pointer, {});
}

void TouchStick::pointerMove(const engine::Pointer& pointer, glm::vec2) {
    if (!held_) return;
    glm::vec2 v = (pointer.position - centre_) / pixelRadius_;
    // Limits the length, not each axis, so the direction is kept. With pixelRadius_ 90, a finger
    // 120 right of and 90 below the centre gives (1.33, 1), shortened to (0.8, 0.6).
    if (const float length = glm::length(v); length > 1.0f) v /= length;
    set({v.x, -v.y});  // screen y grows downwards; up on the stick is forward
}

void TouchStick::pointerUp(const engine::Pointer&, bool) {
    held_ = false;
    set({0.0f, 0.0f});
}

void TouchStick::onEnabledChanged() {
    // Hiding an idle stick must not zero axes that the keyboard may be driving.
    if (!isActiveAndEnabled() && held_) pointerUp({}, false);
}

void TouchStick::set(glm::vec2 value) {
    value_ = value;
    world().input().setAxis(horizontalAxis, value.x);
    world().input().setAxis(verticalAxis, value.y);
    engine::SceneObject* k = knob.get();
    engine::UiRect* r = k ? k->getComponent<engine::UiRect>() : nullptr;
    if (!r) return;
    // The rest position is read once, before the first shift; reading it again later would add
    // each shift to the last.
    if (!knobRest_) {
        knobRest_ = true;
        knobMin_ = r->offsetMin;
        knobMax_ = r->offsetMax;
    }
    // Both offsets move by the same amount, so the knob keeps its size: a value of 0.5 at radius
    // 90 moves it 45 reference pixels.
    const float dx = value.x * radius;
    const float dy = -value.y * radius;
    r->offsetMin = {knobMin_.x + dx, knobMin_.y + dy};
    r->offsetMax = {knobMax_.x + dx, knobMax_.y + dy};
}

void TouchStick::describe(engine::TypeBuilder<TouchStick>& t) {
    t.field("radius", &TouchStick::radius)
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
    // Also reached through onEnabledChanged, where there may have been no press.
    if (!held_) return;
    held_ = false;
    world().input().setHeld(kTouchLook, false);
}

void TouchLookArea::onEnabledChanged() {
    if (!isActiveAndEnabled()) pointerUp({}, false);
}

void TouchLookArea::pointerMove(const engine::Pointer&, glm::vec2 delta) {
    engine::Input& input = world().input();
    // Dividing by the scale makes a drag turn equally far at any display size: 40 pixels at scale
    // 2 are 20 reference pixels, times 0.15 gives 3.
    const glm::vec2 turn = delta / scale_ * sensitivity;
    input.setAxis(kLookX, input.axis(kLookX) + turn.x);
    input.setAxis(kLookY, input.axis(kLookY) - turn.y);
}

void TouchLookArea::describe(engine::TypeBuilder<TouchLookArea>& t) {
    t.field("sensitivity", &TouchLookArea::sensitivity);
}

// --- held button -------------------------------------------------------------------

void TouchButton::pointerDown(const engine::Pointer&, const engine::ScreenRect&, float) {
    held_ = true;
    world().input().setHeld(button, true);
}

void TouchButton::pointerUp(const engine::Pointer&, bool) { release(); }

void TouchButton::onEnabledChanged() {
    if (!isActiveAndEnabled()) release();
}

void TouchButton::release() {
    if (!held_) return;
    held_ = false;
    world().input().setHeld(button, false);
}

void TouchButton::describe(engine::TypeBuilder<TouchButton>& t) { t.field("button", &TouchButton::button); }

// --- use button --------------------------------------------------------------------

bool UseButton::Press() {
    // Checked here so that a finger, the E key and the "Press" operation all obey it.
    if (!isActiveAndEnabled()) return false;
    world().input().press(kUse);
    return true;
}

void UseButton::pointerDown(const engine::Pointer&, const engine::ScreenRect&, float) { Press(); }

bool UseButton::pressShown(engine::World& world) {
    // A hidden button's Press returns false and the search goes on; stopping at the first success
    // raises "Use" once.
    for (UseButton* b : world.findAll<UseButton>())
        if (b->Press()) return true;
    return false;
}

void UseButton::describe(engine::TypeBuilder<UseButton>& t) { t.op("Press", &UseButton::pressOp); }

void registerTouchTypes(engine::Registry& registry) {
    // Scene data refers to these components by the quoted names, so changing one breaks the scenes
    // that use it.
    registry.component<TouchStick>("TouchStick");
    registry.component<TouchLookArea>("TouchLookArea");
    registry.component<TouchButton>("TouchButton");
    registry.component<UseButton>("UseButton");
}

} // namespace touch
