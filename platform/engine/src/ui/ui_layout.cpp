/*
 * Works out each UI object's rectangle and opacity for one screen. begin stores the screen, safe
 * area and scale and drops the old nodes, so it has to run before visit, which places an object
 * inside its parent's rectangle and then descends. Parents therefore precede their children in
 * nodes_, and UiPointer's hit test reads that order backwards to find the topmost first.
 */
#include "engine/ui/ui_layout.h"

#include "engine/ui/animator.h"
#include "engine/ui/ui_rect.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

// Insets are cut to the window: 1000 wide with 50 left and 30 right gives x 50 and width 920.
// Oversized insets give an empty rectangle, not a negative one.
ScreenRect UiScreen::safeRect() const {
    const float w = static_cast<float>(std::max(width, 0));
    const float h = static_cast<float>(std::max(height, 0));
    const float left = std::clamp(safe.left, 0.0f, w);
    const float top = std::clamp(safe.top, 0.0f, h);
    return {left, top, std::max(0.0f, w - left - std::max(safe.right, 0.0f)),
            std::max(0.0f, h - top - std::max(safe.bottom, 0.0f))};
}

// The tighter axis decides, so the reference size fits both ways. A known pixel density can only
// lower the result.
float uiScale(const UiScreen& screen) {
    const ScreenRect safe = screen.safeRect();
    if (safe.w <= 0.0f || safe.h <= 0.0f) return 1.0f;
    const float fit = std::min(safe.w / kReferenceWidth, safe.h / kReferenceHeight);
    // Written as a negation so that NaN also counts as an unknown density.
    if (!(screen.pixelsPerMm > 0.0f)) return fit;
    return std::min(fit, screen.pixelsPerMm * kMillimetresPerUnit);
}

// Anchors are fractions of the parent and offsets are units times `scale`. With a parent at 0, 200
// wide, anchor 0.5, offset 10 and scale 2, the edge lands at 100 + 20 = 120.
ScreenRect placeRect(const ScreenRect& parentRect, const UiRect* rect, float scale, const ScreenRect& safe) {
    if (!rect) return parentRect;
    ScreenRect parent = parentRect;
    if (rect->safeArea) {
        const float left = std::max(parent.x, safe.x), top = std::max(parent.y, safe.y);
        const float right = std::min(parent.x + parent.w, safe.x + safe.w);
        const float bottom = std::min(parent.y + parent.h, safe.y + safe.h);
        parent = {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
    }
    const float left = parent.x + parent.w * rect->anchorMin.x + rect->offsetMin.x * scale;
    const float top = parent.y + parent.h * rect->anchorMin.y + rect->offsetMin.y * scale;
    const float right = parent.x + parent.w * rect->anchorMax.x + rect->offsetMax.x * scale;
    const float bottom = parent.y + parent.h * rect->anchorMax.y + rect->offsetMax.y * scale;
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

void UiLayout::begin(const UiScreen& screen) {
    screen_ = screen;
    safe_ = screen.safeRect();
    scale_ = uiScale(screen);
    nodes_.clear();
}

void UiLayout::build(const World& world, const UiScreen& screen) {
    begin(screen);
    const ScreenRect window{0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    // Roots only; visit reaches the children through their parents.
    for (const auto& o : world.objects())
        if (!o->parent() && o->activeInHierarchy() && !o->removalPending()) visit(*o, window, 1.0f);
}

void UiLayout::buildTree(SceneObject& root, const UiScreen& screen) {
    begin(screen);
    visit(root, ScreenRect{0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)}, 1.0f,
          true);
}

void UiLayout::visit(SceneObject& object, const ScreenRect& parent, float opacity, bool everything) {
    // A disabled UiRect still places its object: the flag only stops updates.
    const ScreenRect rect = placeRect(parent, object.getComponent<UiRect>(), scale_, safe_);
    // `opacity` is this call's own copy, so a fade multiplies down its subtree without touching
    // siblings: 0.5 inside 0.5 gives 0.25. With `everything` set, fades are ignored and inactive
    // children are included.
    if (const PanelFade* fade = object.getComponent<PanelFade>(); fade && fade->enabled() && !everything)
        opacity *= fade->opacity();
    nodes_.push_back({&object, rect, opacity});
    for (SceneObject* child : object.children())
        if (everything || child->activeSelf()) visit(*child, rect, opacity, everything);
}

// Null when the object was not laid out. The pointer leads into nodes_ and goes stale at the next
// build or buildTree.
const ScreenRect* UiLayout::rectOf(const SceneObject& object) const {
    for (const UiNode& n : nodes_)
        if (n.object == &object) return &n.rect;
    return nullptr;
}

}  // namespace engine
