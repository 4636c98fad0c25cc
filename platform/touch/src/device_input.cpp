/*
 * Turns SDL events into named axes and buttons on the world's input, and into presses and moves
 * for the interface's pointer. A frame starts with beginEvents(), then its events go through
 * handle(). Keys are offered to the interface's focus before they act as game keys, a left click
 * that no control takes becomes fire, and pad events are passed on to padEvent(). Mouse, keyboard
 * and pad have separate fire flags, combined into one held button. fightHasInput() judges from the
 * layout whether the arrows and Enter may steer the focus.
 */
#include "touch/device_input.h"

#include "touch/touch_controls.h"
#include "touch/virtual_buttons.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "engine/services/settings.h"

#include <SDL_touch.h>

#include <algorithm>

namespace touch {

DeviceInput::DeviceInput(engine::World& world) : world_(world), pointer_(world) { openPluggedPads(); }

// Must run before the frame's first event: addLook() adds to these axes, so a turn left over from
// the last frame would be applied again.
void DeviceInput::beginEvents() {
    world_.input().setAxis(kLookX, 0.0f);
    world_.input().setAxis(kLookY, 0.0f);
}

bool DeviceInput::handle(const SDL_Event& e, const engine::UiLayout& layout, glm::vec2 pixelsPerPoint) {
    // SDL gives finger positions as shares of the window (0 to 1), so they are scaled by the
    // layout's size: 0.25 across a layout 1920 wide is pixel 480.
    const glm::vec2 screen{static_cast<float>(layout.width()), static_cast<float>(layout.height())};
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // An arrow the focus took still sets the move keys (no one moves on a
        // screen without the fight), and leaves the focus shown.
        const bool focusTook = menuKey(e, layout);
        const SDL_Keycode k = e.key.keysym.sym;
        if (focusTook && k != SDLK_LEFT && k != SDLK_RIGHT && k != SDLK_UP && k != SDLK_DOWN) return true;
        if (e.type == SDL_KEYDOWN && !focusTook) {
            world_.input().setHeld(kTouchPlay, false);
            tookOverFromPad();
        }
        // key() stands first so that it runs even when the focus took the arrow; the other way
        // round, || would skip it and the move flag would not be set.
        return key(k, e.type == SDL_KEYDOWN, e.key.repeat != 0) || focusTook;
    }

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // the finger events carry it
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down) {
            world_.input().setHeld(kTouchPlay, false);
            tookOverFromPad();
        }
        mouse_ = glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * pixelsPerPoint;
        const engine::Pointer p{engine::kMousePointer, engine::PointerKind::Mouse, mouse_};
        if (e.button.button == SDL_BUTTON_RIGHT) {
            world_.input().setHeld(kAim, down);
            return true;
        }
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        if (down) {
            // While captured, the interface is not asked and the click goes straight to fire.
            if (!captured_ && pointer_.down(layout, p)) return true;
            mouseFire_ = true;
        } else {
            // Asked even while captured, so a control pressed before the capture is still offered
            // its release.
            if (pointer_.up(layout, p)) return true;
            mouseFire_ = false;
        }
        // Fire lasts until the last source lets go: with Space down, lifting the mouse button
        // leaves false || true || false, still held.
        setFire(mouseFire_ || keyFire_ || padFire_);
        return true;
    }

    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        mouse_ = glm::vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)) * pixelsPerPoint;
        const glm::vec2 delta = glm::vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
        if (captured_) {
            // The look takes the motion unscaled, while the pointer below needs it in drawable
            // pixels to match the layout.
            addLook(delta);
            return true;
        }
        return pointer_.move({engine::kMousePointer, engine::PointerKind::Mouse, mouse_}, delta * pixelsPerPoint);
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // The finger's id serves as the pointer's id, which keeps several fingers apart.
        const engine::Pointer p{static_cast<std::int64_t>(e.tfinger.fingerId), engine::PointerKind::Touch,
                                glm::vec2(e.tfinger.x, e.tfinger.y) * screen};
        if (e.type == SDL_FINGERDOWN) {
            world_.input().setHeld(kTouchPlay, true);
            tookOverFromPad();
            return pointer_.down(layout, p);
        }
        if (e.type == SDL_FINGERUP) return pointer_.up(layout, p);
        return pointer_.move(p, glm::vec2(e.tfinger.dx, e.tfinger.dy) * screen);
    }

    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        return padEvent(e, layout);

    default:
        return false;
    }
}

// Outside the fight the arrow keys move the interface's focus and Enter
// presses what it rings, as a pad's d-pad and A do; in the fight they are
// the fight's keys only. True when the focus took the key.
bool DeviceInput::menuKey(const SDL_Event& e, const engine::UiLayout& layout) {
    const SDL_Keycode k = e.key.keysym.sym;
    const bool enter = k == SDLK_RETURN || k == SDLK_KP_ENTER;
    const bool arrow = k == SDLK_UP || k == SDLK_DOWN || k == SDLK_LEFT || k == SDLK_RIGHT;
    // An arrow's release is never taken here, so it reaches key() and clears its move flag.
    if ((!enter && !arrow) || (arrow && e.type != SDL_KEYDOWN) || fightHasInput(layout)) return false;
    if (enter && e.type == SDL_KEYUP) return pointer_.releaseFocused(layout);
    // A held Enter presses once; its repeats are swallowed. Arrow repeats go on and keep stepping
    // the focus.
    if (enter && e.key.repeat) return true;
    if (!pointer_.focused()) {  // the first key shows where the focus is
        pointer_.showFocus(layout);
        return true;
    }
    if (enter) return pointer_.pressFocused(layout);
    return pointer_.moveFocus(layout, k == SDLK_UP     ? engine::FocusMove::Up
                                      : k == SDLK_DOWN ? engine::FocusMove::Down
                                      : k == SDLK_LEFT ? engine::FocusMove::Left
                                                       : engine::FocusMove::Right);
}

// Repeats do no harm to the move keys and Space, which only set a flag again; the one-shot actions
// have to filter them out.
bool DeviceInput::key(SDL_Keycode key, bool down, bool repeat) {
    switch (key) {
    case SDLK_a:
    case SDLK_LEFT:
        left_ = down;
        break;
    case SDLK_d:
    case SDLK_RIGHT:
        right_ = down;
        break;
    case SDLK_w:
    case SDLK_UP:
        up_ = down;
        break;
    case SDLK_s:
    case SDLK_DOWN:
        down_ = down;
        break;
    case SDLK_SPACE:
        keyFire_ = down;
        setFire(mouseFire_ || keyFire_ || padFire_);
        return true;
    case SDLK_e:
        if (down && !repeat) UseButton::pressShown(world_);
        return true;
    case SDLK_q:
        if (down && !repeat) world_.input().press(kShoulder);
        return true;
    case SDLK_c:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        if (down && !repeat) world_.input().press(kCrouch);
        return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        if (down && !repeat) world_.input().press(kBackKey);
        return true;
    default:
        return false;
    }
    updateMoveAxes();
    return true;
}

// The keys and the pad's left stick together (its y grows downwards).
void DeviceInput::updateMoveAxes() {
    const glm::vec2 stick = padStick();
    // Opposite keys cancel out, and the sum is clamped: D with the stick at 0.4 gives 1.4, cut to
    // 1.
    world_.input().setAxis(kMoveX, std::clamp(static_cast<float>(int(right_) - int(left_)) + stick.x, -1.0f, 1.0f));
    world_.input().setAxis(kMoveY, std::clamp(static_cast<float>(int(up_) - int(down_)) - stick.y, -1.0f, 1.0f));
}

void DeviceInput::setFire(bool held) {
    // Passes on changes only, so a second source joining in does not set the button again.
    if (held == fireHeld_) return;
    fireHeld_ = held;
    world_.input().setHeld(kFire, held);
}

void DeviceInput::addLook(glm::vec2 pixels) {
    engine::Input& input = world_.input();
    // The setting is a percentage: with mouseSensitivity 0.1 and a setting of 50, a pixel is worth
    // 0.05, and 20 pixels add 1.
    const float perPixel =
        mouseSensitivity * static_cast<float>(engine::readSetting(world_.prefs(), engine::kSettingLookMouse)) / 100.0f;
    // Added rather than set, as one frame can bring several motion events.
    input.setAxis(kLookX, input.axis(kLookX) + pixels.x * perPixel);
    input.setAxis(kLookY, input.axis(kLookY) - pixels.y * perPixel);
}

void DeviceInput::releaseAll() {
    pointer_.cancelAll();
    const bool moving = left_ || right_ || up_ || down_;
    left_ = right_ = up_ = down_ = false;
    // With the flags already cleared, this leaves only the pad stick's share on the axes. Without
    // a move key down they are not rewritten.
    if (moving) updateMoveAxes();
    mouseFire_ = keyFire_ = false;
    setFire(false);
    world_.input().setHeld(kAim, false);
    releasePad();
}

void DeviceInput::setMouseCaptured(bool captured) {
    // Makes repeated calls with the same state free of effect, so it can be called every frame.
    if (captured == captured_) return;
    captured_ = captured;
    if (captured) return;
    // Only the mouse's share of fire and aim ends; what a key or the pad holds goes on. A mouse
    // button still down counts again only after a new press.
    mouseFire_ = false;
    setFire(keyFire_ || padFire_);
    if (!padAim_) world_.input().setHeld(kAim, false);
}

namespace {

// True for the root itself too; a null object is under nothing.
bool under(const engine::SceneObject* object, const engine::SceneObject* root) {
    for (; object; object = object->parent())
        if (object == root) return true;
    return false;
}

}  // namespace

bool DeviceInput::fightHasInput(const engine::UiLayout& layout) {
    const engine::SceneObject* controls = nullptr;
    for (const engine::UiNode& n : layout.nodes()) {
        const TouchLookArea* look = n.object->getComponent<TouchLookArea>();
        if (look && look->isActiveAndEnabled() && n.rect.w > 0.0f && n.rect.h > 0.0f) {
            // A panel drawn over the look area (a briefing still typing, with
            // no button yet) has the screen even though it asks for no click.
            const engine::Pointer probe{
                0, engine::PointerKind::Touch, {n.rect.x + n.rect.w * 0.5f, n.rect.y + n.rect.h * 0.5f}};
            // The probe is a touch because the look area refuses the mouse and would never be
            // found with it.
            if (engine::UiPointer::controlAt(layout, probe) != look) return false;
            // The parent is taken as the root so that the look area's siblings count as the
            // fight's own controls.
            controls = n.object->parent() ? n.object->parent() : n.object;
            break;
        }
    }
    // No usable look area means no fight on screen, and the focus keys work.
    if (!controls) return false;
    for (const engine::UiNode& n : layout.nodes()) {
        const engine::Button* b = n.object->getComponent<engine::Button>();
        if (b && b->isActiveAndEnabled() && b->interactable && !under(n.object, controls)) return false;
    }
    return true;
}

}  // namespace touch
