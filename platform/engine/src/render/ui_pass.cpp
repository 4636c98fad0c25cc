#include "render/ui_pass.h"

#include "engine/ui/animator.h"
#include "engine/render/effects.h"
#include "engine/ui/image.h"
#include "engine/render/render_components.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"

namespace engine::render {

namespace {

// A button's frame: a dark card with a gold edge. Held, it lights up and its
// face sinks a little; not interactable, it is greyed, edge and label alike.
const Color kFrameFill{0.10f, 0.12f, 0.16f, 0.88f};
const Color kFrameFillPressed{0.42f, 0.34f, 0.16f, 0.95f};
const Color kFrameFillDisabled{0.16f, 0.17f, 0.19f, 0.7f};
const Color kFrameEdge{1.0f, 0.84f, 0.45f, 1.0f};
const Color kFrameEdgePressed{1.0f, 0.93f, 0.7f, 1.0f};
const Color kFrameEdgeDisabled{0.45f, 0.46f, 0.48f, 0.8f};
constexpr float kFrameEdgeWidth = 2.0f;     // reference pixels
constexpr float kPressedSink = 3.0f;        // reference pixels a held button's face moves down
constexpr float kDisabledTextShare = 0.5f;  // of a disabled button's label colour and opacity
// The focus ring (a pad's d-pad moves it): a bright band just outside the
// focused button, wide enough to find at a glance on a phone across the room.
const Color kFocusRing{0.35f, 0.90f, 1.0f, 1.0f};
constexpr float kFocusRingWidth = 5.0f;  // reference pixels
constexpr float kFocusRingGap = 4.0f;    // reference pixels between the button and the ring

// Plain also stands for an object without an enabled Button.
enum class Look { Plain, Pressed, Disabled };

// For images only; the plain frame has its own colours per look, and a label changes only when
// disabled.
Color tinted(Color c, Look look) {
    if (look == Look::Disabled) return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.6f};
    if (look == Look::Pressed) return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
    return c;
}

Color faded(Color c, float opacity) { return {c.r, c.g, c.b, c.a * opacity}; }

}  // namespace

void drawInterface(UiPainter& painter, const UiLayout& layout, const UiPointer* pointer, const HudView& view) {
    const float scale = layout.scale();
    for (const UiNode& node : layout.nodes()) {
        const SceneObject& o = *node.object;
        drawHud(painter, o, view);
        if (node.opacity <= 0.0f) continue;
        const Image* image = nullptr;
        const Button* button = nullptr;
        const Text* text = nullptr;
        const Animator* animator = nullptr;
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (!image) image = dynamic_cast<const Image*>(c.get());
            if (!button) button = dynamic_cast<const Button*>(c.get());
            if (!text) text = dynamic_cast<const Text*>(c.get());
            if (!animator) animator = dynamic_cast<const Animator*>(c.get());
        }
        if (!image && !button && !text) continue;
        const Look look = !button                                  ? Look::Plain
                          : !button->interactable                  ? Look::Disabled
                          : pointer && pointer->isPressed(*button) ? Look::Pressed
                                                                   : Look::Plain;
        ScreenRect face = node.rect;
        if (look == Look::Pressed) face.y += kPressedSink * scale;
        if (image) {
            Color c = tinted(image->color, look);
            c.a *= fadeOpacity(animator);
            painter.sprite(face, image->sprite.shared(), faded(c, node.opacity), image->fillAmount);
        } else if (button) {
            const Color fill = look == Look::Pressed    ? kFrameFillPressed
                               : look == Look::Disabled ? kFrameFillDisabled
                                                        : kFrameFill;
            const Color edge = look == Look::Pressed    ? kFrameEdgePressed
                               : look == Look::Disabled ? kFrameEdgeDisabled
                                                        : kFrameEdge;
            painter.fillRect(face, faded(fill, node.opacity));
            painter.frameRect(face, faded(edge, node.opacity), kFrameEdgeWidth * scale);
        }
        if (button && pointer && pointer->focused() == button) {
            const float out = (kFocusRingGap + kFocusRingWidth) * scale;
            const ScreenRect ring{face.x - out, face.y - out, face.w + 2 * out, face.h + 2 * out};
            painter.frameRect(ring, faded(kFocusRing, node.opacity), kFocusRingWidth * scale);
        }
        if (text) {
            Color c = text->color;
            if (look == Look::Disabled)
                c = {c.r * kDisabledTextShare, c.g * kDisabledTextShare, c.b * kDisabledTextShare,
                     c.a * kDisabledTextShare};
            painter.text(face, text->text, text->fontSize * scale, faded(c, node.opacity), text->alignment);
        }
    }
}

}  // namespace engine::render
