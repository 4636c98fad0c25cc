#pragma once
// The user interface laid out for one window size: every active object of the
// loaded scenes gets a rectangle in window pixels, in drawing order (parents
// before their children, children in their order, top-level objects in scene
// order). The renderer draws from it and pointer presses are hit-tested
// against it, so what the player clicks is what was drawn.
//
// Every top-level object's parent rectangle is the whole window. An object
// with a UiRect is placed inside its parent's rectangle by it (cut first to
// the screen's safe area when the UiRect asks); one without fills its
// parent's rectangle. Offsets are in units of a 1280x720 reference canvas,
// multiplied by uiScale(). A unit is a length the player sees: on a screen
// whose density is known, kMillimetresPerUnit (so a control keeps its size
// in millimetres from phone to tablet, and a 7 mm button is 7 mm), but never
// so large that the reference canvas would not fit in the safe area (a
// phone smaller than the one the unit is made for shrinks it to fit). Where
// the density is not known the canvas is fitted to the safe area.
#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

namespace engine {

class SceneObject;
class UiRect;
class World;

inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;
// 1.5 pixels at 400 pixels per inch: a landscape phone 68.6 mm high fits the
// reference canvas's height exactly.
inline constexpr float kMillimetresPerUnit = 0.09525f;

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

// Pixels at each edge of the screen that a display cut-out, a rounded corner
// or a system bar may cover.
struct UiInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool operator==(const UiInsets&) const = default;
};

// The screen the interface is laid out on.
struct UiScreen {
    UiScreen() = default;
    UiScreen(int w, int h, float perMm = 0.0f, UiInsets insets = {})
        : width(w), height(h), pixelsPerMm(perMm), safe(insets) {}
    int width = 0;   // pixels
    int height = 0;  // pixels
    // Pixels per millimetre as the player sees them: a phone's own density;
    // a display seen from further away (a desktop's) counts as denser by as
    // much. 0 or less: not known.
    float pixelsPerMm = 0.0f;
    UiInsets safe;
    // The screen less its insets (never less than nothing).
    ScreenRect safeRect() const;
};

// Reference units to screen pixels on `screen`.
float uiScale(const UiScreen& screen);

// Where `rect` (null: fill the parent) puts an object inside `parent`.
// A rectangle whose corners cross comes out with a width or height of 0.
// `safe` is the safe area, for a rect that keeps inside it.
ScreenRect placeRect(const ScreenRect& parent, const UiRect* rect, float scale, const ScreenRect& safe);

struct UiNode {
    SceneObject* object = nullptr;
    ScreenRect rect;
    float opacity = 1.0f;  // how much of it is drawn: the product of the PanelFades above it and on it
};

class UiLayout {
public:
    // Lays out every active object of `world` on `screen`.
    void build(const World& world, const UiScreen& screen);
    void build(const World& world, int width, int height) { build(world, UiScreen{width, height}); }
    // Lays out `root` (a top-level object) and everything under it as if all
    // of it were shown: the content check places every control that play can
    // show, whatever shows it.
    void buildTree(SceneObject& root, const UiScreen& screen);

    const std::vector<UiNode>& nodes() const { return nodes_; }
    const UiScreen& screen() const { return screen_; }
    int width() const { return screen_.width; }
    int height() const { return screen_.height; }
    float scale() const { return scale_; }
    // The rectangle `object` was given, or null when it was not laid out (inactive, or removed since).
    const ScreenRect* rectOf(const SceneObject& object) const;

private:
    void begin(const UiScreen& screen);
    void visit(SceneObject& object, const ScreenRect& parent, float opacity, bool everything = false);
    std::vector<UiNode> nodes_;
    UiScreen screen_;
    ScreenRect safe_;
    float scale_ = 1.0f;
};

}  // namespace engine
