#include "engine/ui/ui_pointer.h"

#include "engine/ui/image.h"
#include "engine/services/log.h"
#include "engine/ui/animator.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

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

// --- Focus -------------------------------------------------------------------------

namespace {

// A fading panel's buttons take the focus once it is mostly there.
constexpr float kFocusOpacity = 0.5f;
// Buttons the focus left behind for a panel over them, remembered to go back to.
constexpr std::size_t kFocusMemory = 8;

// How far `to` lies from `from` in `direction`: along it (must be ahead), and
// the gap across it between the two rectangles (0 when they overlap, so a
// button in the same row or column wins over a nearer one off to the side).
// False when `to` is not that way.
// The panel a button sits on: its nearest ancestor drawn with an image (the
// panel's backdrop), else its parent.
const SceneObject* panelOf(const Button& button) {
    for (const SceneObject* o = button.object().parent(); o; o = o->parent())
        if (const Image* image = o->getComponent<Image>(); image && image->enabled()) return o;
    return button.object().parent();
}

bool isUnder(const SceneObject& object, const SceneObject* panel) {
    for (const SceneObject* o = object.parent(); o; o = o->parent())
        if (o == panel) return true;
    return false;
}

// Where the focus lands on a screen: the button that asks for it, else the
// first one of the panel drawn last (that of the last button drawn), so a
// briefing over the fight's pause button gets it, not the button below.
Button* landing(const std::vector<std::pair<Button*, ScreenRect>>& list) {
    if (list.empty()) return nullptr;
    for (const auto& e : list)
        if (e.first->focusFirst) return e.first;
    const SceneObject* panel = panelOf(*list.back().first);
    for (const auto& e : list)
        if (isUnder(e.first->object(), panel)) return e.first;
    return list.front().first;
}

bool ahead(const ScreenRect& from, const ScreenRect& to, FocusMove direction, float* along, float* across) {
    const glm::vec2 d = to.centre() - from.centre();
    const bool vertical = direction == FocusMove::Up || direction == FocusMove::Down;
    *along = vertical ? (direction == FocusMove::Down ? d.y : -d.y) : (direction == FocusMove::Right ? d.x : -d.x);
    if (*along < 1.0f) return false;
    const float lowA = vertical ? from.x : from.y, highA = lowA + (vertical ? from.w : from.h);
    const float lowB = vertical ? to.x : to.y, highB = lowB + (vertical ? to.w : to.h);
    *across = std::max({0.0f, lowB - highA, lowA - highB});
    // Off to the side by more than it is ahead (outside a quarter turn), and
    // not in the same row or column: that is another direction's button.
    const float side = std::abs(vertical ? d.x : d.y);
    return *across == 0.0f || side <= *along;
}

}  // namespace

Button* UiPointer::focus() const { return static_cast<Button*>(focus_.get()); }

const Button* UiPointer::focused() const { return focusShown_ ? focus() : nullptr; }

std::vector<std::pair<Button*, ScreenRect>> UiPointer::focusable(const UiLayout& layout) {
    std::vector<std::pair<Button*, ScreenRect>> out;
    const ScreenRect screen{0, 0, static_cast<float>(layout.width()), static_cast<float>(layout.height())};
    for (const UiNode& node : layout.nodes()) {
        auto* b = node.object->getComponent<Button>();
        if (!b || !b->interactable || !b->isActiveAndEnabled() || node.opacity < kFocusOpacity) continue;
        if (node.rect.w < 1.0f || node.rect.h < 1.0f || !screen.contains(node.rect.centre())) continue;
        if (hitTest(layout, {kFocusPointer, PointerKind::Focus, node.rect.centre()}).control != b) continue;
        out.emplace_back(b, node.rect);
    }
    return out;
}

bool UiPointer::moveFocus(const UiLayout& layout, FocusMove direction) {
    const auto list = focusable(layout);
    const auto current = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == focus(); });
    const bool wasShown = focusShown_;
    focusShown_ = true;
    if (list.empty()) {
        focus_ = nullptr;
        return false;
    }
    if (current == list.end()) {
        land(list);
        return true;
    }
    if (!wasShown) return true;  // the first press shows where the focus is
    // A button in the same row or column (nothing across) wins over any off
    // to the side, however near: the next setting along a row, not the row below.
    const std::pair<Button*, ScreenRect>* best = nullptr;
    float bestScore = 0.0f;
    bool bestInLine = false;
    for (const auto& e : list) {
        float along = 0.0f, across = 0.0f;
        if (e.first == current->first || !ahead(current->second, e.second, direction, &along, &across)) continue;
        const float score = along + 2.0f * across;
        const bool inLine = across == 0.0f;
        if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = &e;
            bestScore = score;
            bestInLine = inLine;
        }
    }
    if (best) focus_ = best->first;
    moved_ = true;
    return true;
}

// Back on a screen the focus was on before (a panel closed over the menu),
// it goes back to the button it left there; else to the landing button.
void UiPointer::land(const std::vector<std::pair<Button*, ScreenRect>>& list) {
    if (Button* left = focus()) {
        std::erase_if(left_, [&](const Ref<Component>& r) { return !r || r.get() == left; });
        left_.push_back(Ref<Component>(left));
        if (left_.size() > kFocusMemory) left_.erase(left_.begin());
    }
    focus_ = landing(list);
    moved_ = remembered_ = false;
    for (auto it = left_.rbegin(); it != left_.rend() && !remembered_; ++it) {
        const auto back = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == it->get(); });
        if (back != list.end()) {
            focus_ = back->first;
            remembered_ = true;
        }
    }
}

// A button that asks for the focus and shows up later (a briefing's OK once
// its text has typed) takes it, unless the player has moved it since it
// landed or it went back where the player had left it.
void UiPointer::keepFocus(const UiLayout& layout) {
    if (!focusShown_) return;
    const auto list = focusable(layout);
    Button* now = focus();
    const bool kept = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == now; });
    if (!kept) return land(list);
    Button* asks = landing(list);
    if (!moved_ && !remembered_ && !now->focusFirst && asks->focusFirst) focus_ = asks;
}

bool UiPointer::pressFocused(const UiLayout& layout) {
    keepFocus(layout);
    Button* b = focusShown_ ? focus() : nullptr;
    const ScreenRect* r = b ? layout.rectOf(b->object()) : nullptr;
    if (!r) return false;
    return down(layout, {kFocusPointer, PointerKind::Focus, r->centre()});
}

bool UiPointer::releaseFocused(const UiLayout& layout) {
    Held* h = find(kFocusPointer);
    if (!h) return false;
    const Component* control = h->control.get();
    const ScreenRect* r = control ? layout.rectOf(control->object()) : nullptr;
    return up(layout, {kFocusPointer, PointerKind::Focus, r ? r->centre() : h->rect.centre()});
}

void UiPointer::hideFocus() { focusShown_ = false; }

}  // namespace engine
