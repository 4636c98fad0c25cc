/*
 * Decides which control a press lands on and ties the pointer to it until release, even if it
 * moves off. down() hit-tests the layout and records the pair in held_; move() and up() find it
 * again by pointer id without a new hit test. Presses end in release(), which posts a click for a
 * button or calls pointerUp on other targets. Controls are kept as Ref and looked up on use,
 * because one may be gone before its pointer is let go.
 */
#include "engine/ui/ui_pointer.h"

#include "engine/ui/image.h"
#include "engine/services/log.h"
#include "engine/ui/animator.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

namespace {

// Below this an image is not seen, so it does not stop presses either (a
// faded-out cover stays on screen fully transparent).
constexpr float kVisibleAlpha = 0.01f;

// A null control with `blocked` set means an image covers the spot; with `blocked` clear, nothing
// is there to take the press.
struct Hit {
    Component* control = nullptr;
    bool button = false;
    bool blocked = false;
    ScreenRect rect;  // the control's
};

bool stopsPresses(const SceneObject& object) {
    const Image* image = object.getComponent<Image>();
    if (!image || !image->enabled()) return false;
    // Both factors count: a colour alpha of 0.5 under a fade of 0.01 gives 0.005, which lets
    // presses through.
    return image->color.a * fadeOpacity(object.getComponent<Animator>()) > kVisibleAlpha;
}

enum class Takes { No, Yes, PassesThrough };

// Whether a control on `object` takes presses of `kind`, and which one.
Takes controlOn(const SceneObject& object, PointerKind kind, Component** control, bool* button) {
    Takes result = Takes::No;
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (auto* b = dynamic_cast<Button*>(c.get())) {
            *control = b;
            *button = true;
            return Takes::Yes;
        }
        if (auto* target = dynamic_cast<PointerTarget*>(c.get())) {
            if (target->takesPointer(kind)) {
                *control = c.get();
                *button = false;
                return Takes::Yes;
            }
            // A target that refuses this kind is only remembered, since a later component on the
            // object may still take the press.
            result = Takes::PassesThrough;
        }
    }
    return result;
}

Hit hitTest(const UiLayout& layout, const Pointer& pointer) {
    const auto& nodes = layout.nodes();
    // Backwards, so children are tested before their parents and later siblings before earlier
    // ones.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->rect.contains(pointer.position)) continue;
        const SceneObject& object = *it->object;
        Hit hit;
        const Takes takes = controlOn(object, pointer.kind, &hit.control, &hit.button);
        if (takes == Takes::Yes) {
            hit.rect = it->rect;
            return hit;
        }
        // An object whose target refuses this kind lets the press reach what lies below, even if
        // it has a visible image.
        if (takes == Takes::PassesThrough || !stopsPresses(object)) continue;
        // An image on a control (a stick's knob, a button's icon) hands the
        // press to the nearest control above it; otherwise it just covers.
        for (const SceneObject* up = object.parent(); up; up = up->parent()) {
            if (controlOn(*up, pointer.kind, &hit.control, &hit.button) != Takes::Yes) continue;
            if (const ScreenRect* r = layout.rectOf(*up)) {
                hit.rect = *r;
                return hit;
            }
        }
        // The climb may have found a control that has no rectangle in the layout, so the pointer
        // is cleared before reporting a cover.
        hit.control = nullptr;
        hit.blocked = true;
        return hit;
    }
    return {};
}

} // namespace

UiPointer::Held* UiPointer::find(std::int64_t id) {
    for (Held& h : held_)
        if (h.id == id) return &h;
    return nullptr;
}

bool UiPointer::holds(std::int64_t pointerId) const {
    return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.id == pointerId; });
}

bool UiPointer::isPressed(const Button& button) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Held& h) { return h.button && h.control.get() == &button; });
}

const Component* UiPointer::controlAt(const UiLayout& layout, const Pointer& pointer) {
    return hitTest(layout, pointer).control;
}

bool UiPointer::down(const UiLayout& layout, const Pointer& pointer) {
    if (Held* stale = find(pointer.id)) {  // its release never came
        // Ended as outside, so a stale press on a button does not click.
        release(*stale, pointer, false);
        std::erase_if(held_, [&](const Held& h) { return h.id == pointer.id; });
    }
    const Hit hit = hitTest(layout, pointer);
    // A covered press returns true although nothing is held, which tells it apart from a press on
    // empty space.
    if (!hit.control) return hit.blocked;
    // Recorded before the callback, so holds() is already true while pointerDown runs.
    held_.push_back({pointer.id, Ref<Component>(hit.control), hit.rect, hit.button});
    if (!hit.button) {
        auto* target = dynamic_cast<PointerTarget*>(hit.control);
        world_.guarded(*hit.control, "pointer press", [&] { target->pointerDown(pointer, hit.rect, layout.scale()); });
    }
    return true;
}

bool UiPointer::move(const Pointer& pointer, glm::vec2 delta) {
    Held* h = find(pointer.id);
    if (!h) return false;
    Component* control = h->control.get();
    // A control that was removed or disabled during the press loses the pointer here; this move
    // still counts as handled.
    if (!control || !control->isActiveAndEnabled()) {
        release(*h, pointer, false);
        std::erase_if(held_, [&](const Held& x) { return x.id == pointer.id; });
        return true;
    }
    if (!h->button) {
        auto* target = dynamic_cast<PointerTarget*>(control);
        world_.guarded(*control, "pointer move", [&] { target->pointerMove(pointer, delta); });
    }
    return true;
}

bool UiPointer::up(const UiLayout& layout, const Pointer& pointer) {
    Held* h = find(pointer.id);
    if (!h) return false;
    // Copied because the erase invalidates `h`, and erased first so the pointer no longer counts
    // as held during pointerUp.
    Held held = *h;
    std::erase_if(held_, [&](const Held& x) { return x.id == pointer.id; });
    bool inside = false;
    if (Component* control = held.control.get()) {
        // Uses the control's place in the current layout, not the one saved at the press; a
        // control no longer laid out counts as outside.
        const ScreenRect* now = layout.rectOf(control->object());
        inside = now && now->contains(pointer.position);
    }
    release(held, pointer, inside);
    return true;
}

void UiPointer::cancelAll() {
    // Emptied before the callbacks run, so a change they make to held_ cannot disturb this loop.
    std::vector<Held> held;
    held.swap(held_);
    for (Held& h : held) release(h, Pointer{h.id, PointerKind::Mouse, {}}, false);
}

void UiPointer::release(Held& held, const Pointer& pointer, bool inside) {
    Component* control = held.control.get();
    if (!control) return;
    if (held.button) {
        if (!inside) return;
        // The cast holds because `button` is set only where a dynamic_cast to Button succeeded.
        Ref<Button> button(static_cast<Button*>(control));
        World& world = world_;
        // The click is posted, not called here, so the button is looked up again when it runs and
        // may be gone by then.
        world_.post(*control, "click", [button, &world] {
            Button* b = button.get();
            if (b && b->click()) world.log().info("UI: click on '" + b->object().path() + "'");
        });
        return;
    }
    auto* target = dynamic_cast<PointerTarget*>(control);
    world_.guarded(*control, "pointer release", [&] { target->pointerUp(pointer, inside); });
}

} // namespace engine
