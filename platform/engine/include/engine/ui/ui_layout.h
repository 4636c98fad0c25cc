#pragma once
// The user interface laid out for one window size: every active object of the
// loaded scenes gets a rectangle in window pixels, in drawing order (parents
// before their children, children in their order, top-level objects in scene
// order). The renderer draws from it and pointer presses are hit-tested
// against it, so what the player clicks is what was drawn.
//
// Every top-level object's parent rectangle is the whole window. An object
// with a UiRect is placed inside its parent's rectangle by it; one without
// fills its parent's rectangle. Offsets are in pixels of a 1280x720 reference
// canvas, multiplied by uiScale(): the smaller of window width / 1280 and
// window height / 720, so the layout keeps its proportions and always fits.
#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

namespace engine {

class SceneObject;
class UiRect;
class World;

inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;

// A rectangle in window pixels, from the top-left corner of the window.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    glm::vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const ScreenRect&) const = default;
};

// Reference pixels to window pixels for a window of `width` x `height`.
float uiScale(int width, int height);

// Where `rect` (null: fill the parent) puts an object inside `parent`.
// A rectangle whose corners cross comes out with a width or height of 0.
ScreenRect placeRect(const ScreenRect& parent, const UiRect* rect, float scale);

struct UiNode {
    SceneObject* object = nullptr;
    ScreenRect rect;
    float opacity = 1.0f;  // how much of it is drawn: the product of the PanelFades above it and on it
};

class UiLayout {
public:
    // Lays out every active object of `world` for a window of `width` x `height` pixels.
    void build(const World& world, int width, int height);
    // Lays out `root` (a top-level object) and everything under it as if all
    // of it were shown: the content check places every control that play can
    // show, whatever shows it.
    void buildTree(SceneObject& root, int width, int height);

    const std::vector<UiNode>& nodes() const { return nodes_; }
    int width() const { return width_; }
    int height() const { return height_; }
    float scale() const { return scale_; }
    // The rectangle `object` was given, or null when it was not laid out (inactive, or removed since).
    const ScreenRect* rectOf(const SceneObject& object) const;

private:
    void begin(int width, int height);
    void visit(SceneObject& object, const ScreenRect& parent, float opacity, bool everything = false);
    std::vector<UiNode> nodes_;
    int width_ = 0;
    int height_ = 0;
    float scale_ = 1.0f;
};

} // namespace engine
