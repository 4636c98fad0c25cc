// DeviceInput's game controllers: opening and letting go of pads, and their
// sticks, triggers and buttons turned into the game's input (device_input.h
// has the table).
#include "touch/device_input.h"

#include "touch/touch_controls.h"
#include "touch/virtual_buttons.h"

#include "engine/core/world.h"
#include "engine/services/device.h"
#include "engine/services/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace touch {

namespace {

constexpr float kTriggerDown = 0.5f;  // a trigger pulled past this holds; let back below kTriggerUp it lets go
constexpr float kTriggerUp = 0.35f;
constexpr float kFlickPush = 0.6f;  // the left stick's push that moves the focus a step
constexpr float kFlickRest = 0.3f;  // and back within this, it is ready for the next

// Past the dead zone, 0..1 again, the direction kept.
glm::vec2 outOfDeadZone(glm::vec2 raw) {
    const float length = glm::length(raw);
    if (length <= kPadStickDeadZone) return glm::vec2(0.0f);
    const float pushed = std::min(1.0f, (length - kPadStickDeadZone) / (1.0f - kPadStickDeadZone));
    return raw / length * pushed;
}

float axisValue(Sint16 raw) { return std::max(-1.0f, static_cast<float>(raw) / 32767.0f); }

}  // namespace

void DeviceInput::openPluggedPads() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openPad(i);
}

glm::vec2 DeviceInput::padStick() const { return outOfDeadZone(padMove_); }

void DeviceInput::openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (virtualOnly_ && !SDL_JoystickIsVirtual(deviceIndex)) return;
    const int id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instanceId == id; })) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        world_.log().warning(std::string("Pad: cannot open pad ") + std::to_string(deviceIndex) + ": " +
                             SDL_GetError());
        return;
    }
    pads_.push_back({id, c});
    padInUse_ = true;  // a pad plugged in is there to play: its focus ring shows
    const char* name = SDL_GameControllerName(c);
    world_.log().info(std::string("Pad: '") + (name ? name : "pad") + "' connected" +
                      (SDL_GameControllerHasRumble(c) ? " (with rumble)" : ""));
}

void DeviceInput::closePad(int instanceId, const engine::UiLayout& layout) {
    const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instanceId == instanceId; });
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    world_.log().info("Pad: disconnected");
    // Mid-fight, with the pad playing: nothing stays held, and the game pauses.
    const bool playing = padInUse_ && fightHasInput(layout);
    releasePad();
    if (playing && pads_.empty()) world_.input().press(kBackKey);
}

DeviceInput::~DeviceInput() {
    for (const Pad& p : pads_) SDL_GameControllerClose(p.controller);
}

void DeviceInput::releasePad() {
    padMove_ = padLook_ = glm::vec2(0.0f);
    updateMoveAxes();
    world_.input().setAxis(kPadLookX, 0.0f);
    world_.input().setAxis(kPadLookY, 0.0f);
    if (padAim_) world_.input().setHeld(kAim, false);
    padAim_ = padFire_ = false;
    setFire(mouseFire_ || keyFire_);
    if (pointer_.holds(engine::kFocusPointer)) pointer_.cancelAll();
}

// A finger, the mouse's button or a key: the pad is no longer what plays.
void DeviceInput::tookOverFromPad() {
    padInUse_ = false;
    pointer_.hideFocus();
}

bool DeviceInput::padEvent(const SDL_Event& e, const engine::UiLayout& layout) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        openPad(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        closePad(e.cdevice.which, layout);
        return true;
    default:
        break;
    }
    const int which = e.type == SDL_CONTROLLERAXISMOTION ? e.caxis.which : e.cbutton.which;
    if (std::none_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instanceId == which; })) return false;
    if (e.type == SDL_CONTROLLERAXISMOTION) {
        padAxis(e.caxis.axis, axisValue(e.caxis.value), layout);
        return true;
    }
    return padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, layout);
}

void DeviceInput::padAxis(int axis, float value, const engine::UiLayout& layout) {
    engine::Input& input = world_.input();
    const auto playing = [&] {
        padInUse_ = true;
        input.setHeld(kTouchPlay, false);
    };
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY: {
        (axis == SDL_CONTROLLER_AXIS_LEFTX ? padMove_.x : padMove_.y) = value;
        if (outOfDeadZone(padMove_) != glm::vec2(0.0f)) playing();
        updateMoveAxes();
        flickFocus(layout);
        return;
    }
    case SDL_CONTROLLER_AXIS_RIGHTX:
    case SDL_CONTROLLER_AXIS_RIGHTY: {
        (axis == SDL_CONTROLLER_AXIS_RIGHTX ? padLook_.x : padLook_.y) = value;
        // Squared: slow near the middle for fine aim, full speed at the edge.
        const glm::vec2 v = outOfDeadZone(padLook_);
        const glm::vec2 rate = v * glm::length(v);
        if (rate != glm::vec2(0.0f)) playing();
        input.setAxis(kPadLookX, rate.x);
        input.setAxis(kPadLookY, -rate.y);  // pushed up (SDL: negative) looks up
        return;
    }
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
        const bool aim = value > (padAim_ ? kTriggerUp : kTriggerDown);
        if (aim == padAim_) return;
        padAim_ = aim;
        playing();
        input.setHeld(kAim, aim);
        return;
    }
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
        const bool fire = value > (padFire_ ? kTriggerUp : kTriggerDown);
        if (fire == padFire_) return;
        padFire_ = fire;
        playing();
        setFire(mouseFire_ || keyFire_ || padFire_);
        return;
    }
    default:
        return;
    }
}

// Outside the fight the left stick moves the focus as the d-pad does: one
// step for each push past kFlickPush, the next once it has come back
// within kFlickRest of the middle (or turned to another way).
void DeviceInput::flickFocus(const engine::UiLayout& layout) {
    const glm::vec2 v = outOfDeadZone(padMove_);
    if (glm::length(v) < kFlickRest) {
        flick_ = -1;
        return;
    }
    int way = -1;
    if (std::abs(v.x) >= std::abs(v.y) && std::abs(v.x) > kFlickPush)
        way = static_cast<int>(v.x > 0 ? engine::FocusMove::Right : engine::FocusMove::Left);
    else if (std::abs(v.y) > kFlickPush)
        way = static_cast<int>(v.y > 0 ? engine::FocusMove::Down : engine::FocusMove::Up);
    if (way < 0 || way == flick_) return;
    flick_ = way;
    if (!fightHasInput(layout)) pointer_.moveFocus(layout, static_cast<engine::FocusMove>(way));
}

bool DeviceInput::padButton(int button, bool down, const engine::UiLayout& layout) {
    engine::Input& input = world_.input();
    if (down) {
        padInUse_ = true;
        input.setHeld(kTouchPlay, false);
    }
    const bool fight = fightHasInput(layout);
    switch (button) {
    case SDL_CONTROLLER_BUTTON_START:
        if (fight) {
            if (down) input.press(kBackKey);
            return true;
        }
        [[fallthrough]];
    case SDL_CONTROLLER_BUTTON_A:
        if (fight) {
            if (down) UseButton::pressShown(world_);
            return true;
        }
        if (!down) return pointer_.releaseFocused(layout);
        if (!pointer_.focused()) {  // the first press shows where the focus is
            pointer_.showFocus(layout);
            return true;
        }
        return pointer_.pressFocused(layout);
    case SDL_CONTROLLER_BUTTON_B:
        if (down) input.press(kBackKey);
        return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        if (down) input.press(kCrouch);
        return true;
    case SDL_CONTROLLER_BUTTON_Y:
        if (down) input.press(kShoulder);
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: {
        if (!down || fight) return !fight;
        const engine::FocusMove move = button == SDL_CONTROLLER_BUTTON_DPAD_UP     ? engine::FocusMove::Up
                                       : button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ? engine::FocusMove::Down
                                       : button == SDL_CONTROLLER_BUTTON_DPAD_LEFT ? engine::FocusMove::Left
                                                                                   : engine::FocusMove::Right;
        return pointer_.moveFocus(layout, move);
    }
    default:
        return false;
    }
}

void DeviceInput::laidOut(const engine::UiLayout& layout, bool fightHasInput) {
    if (fightHasInput) pointer_.hideFocus();
    else if (padInUse_) pointer_.showFocus(layout);  // a panel came up while the pad plays
    else pointer_.keepFocus(layout);
}

bool DeviceInput::rumble(const engine::Rumble& r) {
    const auto strength = static_cast<Uint16>(std::clamp(r.strength, 0.0f, 1.0f) * 65535.0f);
    const auto ms = static_cast<Uint32>(std::max(0, r.milliseconds));
    bool any = false;
    for (const Pad& p : pads_) {
        // The low motor for the body of the shake, the high one a little lighter.
        if (SDL_GameControllerRumble(p.controller, strength, static_cast<Uint16>(strength * 3 / 4), ms) == 0)
            any = true;
    }
    return any;
}

}  // namespace touch
