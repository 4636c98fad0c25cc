/*
 * Flattens trees of scene objects into a list of screen rectangles with opacities. A build first
 * clears the list and sets the scale from the window size, then walks depth first, placing each
 * object inside its parent's rectangle. Parents thus precede their children, an order the pointer
 * hit test depends on when it reads the list backwards.
 */
#include "engine/ui/ui_layout.h"

#include "engine/ui/animator.h"
#include "engine/ui/ui_rect.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

float uiScale(int width, int height) {
    if (width <= 0 || height <= 0) return 1.0f;
    // The tighter axis wins: twice the reference width at the plain reference height still gives
    // 1.
    return std::min(static_cast<float>(width) / kReferenceWidth, static_cast<float>(height) / kReferenceHeight);
}

ScreenRect placeRect(const ScreenRect& parent, const UiRect* rect, float scale) {
    if (!rect) return parent;
    // With parent x 100 and w 200, anchor 0.5, offset 10 and scale 2, left is 100 + 100 + 20 =
    // 220.
    const float left = parent.x + parent.w * rect->anchorMin.x + rect->offsetMin.x * scale;
    const float top = parent.y + parent.h * rect->anchorMin.y + rect->offsetMin.y * scale;
    const float right = parent.x + parent.w * rect->anchorMax.x + rect->offsetMax.x * scale;
    const float bottom = parent.y + parent.h * rect->anchorMax.y + rect->offsetMax.y * scale;
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

void UiLayout::begin(int width, int height) {
    width_ = width;
    height_ = height;
    scale_ = uiScale(width, height);
    nodes_.clear();
}

void UiLayout::build(const World& world, int width, int height) {
    begin(width, height);
    const ScreenRect window{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    for (const auto& o : world.objects())
        if (!o->parent() && o->activeInHierarchy() && !o->removalPending()) visit(*o, window, 1.0f);
}

void UiLayout::buildTree(SceneObject& root, int width, int height) {
    begin(width, height);
    visit(root, ScreenRect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, 1.0f, true);
}

void UiLayout::visit(SceneObject& object, const ScreenRect& parent, float opacity, bool everything) {
    // A disabled UiRect still places its object: the flag only stops updates.
    const ScreenRect rect = placeRect(parent, object.getComponent<UiRect>(), scale_);
    // `everything` ignores panel fades and, below, also visits inactive children.
    if (const PanelFade* fade = object.getComponent<PanelFade>(); fade && fade->enabled() && !everything)
        opacity *= fade->opacity();
    nodes_.push_back({&object, rect, opacity});
    for (SceneObject* child : object.children())
        if (everything || child->activeSelf()) visit(*child, rect, opacity, everything);
}

// The pointer refers into nodes_, so it must not be kept across a rebuild.
const ScreenRect* UiLayout::rectOf(const SceneObject& object) const {
    for (const UiNode& n : nodes_)
        if (n.object == &object) return &n.rect;
    return nullptr;
}

} // namespace engine
