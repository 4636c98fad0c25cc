#pragma once
// The interface part of a frame: for each laid-out object in order, its
// heads-up display parts (hud_pass.h), its Image, then (for a Button without
// an Image) a plain button frame, then its Text. An Image with an Animator
// fades with the animator's state; a Button tints its Image darker while held
// and paler while not interactable. The focused button (UiPointer's focus)
// gets a ring round it.
#include "render/hud_pass.h"
#include "render/ui_painter.h"

namespace engine {
class UiLayout;
class UiPointer;
}  // namespace engine

namespace engine::render {

void drawInterface(UiPainter& painter, const UiLayout& layout, const UiPointer* pointer, const HudView& view);

}  // namespace engine::render
