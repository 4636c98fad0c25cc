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

const Color kFrameFill{0.10f, 0.12f, 0.16f, 0.88f};
const Color kFrameFillPressed{0.22f, 0.25f, 0.32f, 0.92f};
const Color kFrameEdge{1.0f, 0.84f, 0.45f, 1.0f};
constexpr float kFrameEdgeWidth = 2.0f;  // reference pixels

Color tinted(Color c, const Button* button, bool pressed) {
    if (!button) return c;
    if (!button->interactable) return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a * 0.6f};
    if (pressed) return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
    return c;
}

} // namespace

void drawInterface(UiPainter& painter, const UiLayout& layout, const UiPointer* pointer, const HudView& view) {
    const float scale = layout.scale();
    for (const UiNode& node : layout.nodes()) {
        const SceneObject& o = *node.object;
        drawHud(painter, o, view);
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
        const bool pressed = button && pointer && pointer->isPressed(*button);
        if (image) {
            Color c = tinted(image->color, button, pressed);
            c.a *= fadeOpacity(animator);
            painter.sprite(node.rect, image->sprite.shared(), c, image->fillAmount);
        } else if (button) {
            painter.fillRect(node.rect, tinted(pressed ? kFrameFillPressed : kFrameFill, button, false));
            painter.frameRect(node.rect, tinted(kFrameEdge, button, false), kFrameEdgeWidth * scale);
        }
        if (text) painter.text(node.rect, text->text, text->fontSize * scale, text->color, text->alignment);
    }
}

} // namespace engine::render
