#pragma once
// The touch-control layer's virtual buttons, as the game queries them: each
// reports whether it was pressed in the current frame. On screen they are fed
// by the touch controls, on a desktop by keyboard and mouse, headless by the
// scenario runner or the test harness.
#include "engine/core/world.h"

#include <string_view>

namespace touch {

inline constexpr std::string_view kFire = "Fire1";
inline constexpr std::string_view kUse = "Use";
inline constexpr std::string_view kBackKey = "Escape";     // the device's back key
inline constexpr std::string_view kAim = "Aim";            // held: the player aims
inline constexpr std::string_view kShoulder = "Shoulder";  // pressed: the camera goes over the other shoulder
// Pressed: the player crouches, or stands up again. The crouch control, C and
// Ctrl raise it; so will a pad's button.
inline constexpr std::string_view kCrouch = "Crouch";
// Input axes the touch controls and the desktop keyboard and mouse set.
inline constexpr std::string_view kMoveX = "Horizontal";
inline constexpr std::string_view kMoveY = "Vertical";
inline constexpr std::string_view kLookX = "Mouse X";  // one frame's turn
inline constexpr std::string_view kLookY = "Mouse Y";
// A pad's look: a turning rate (-1..1, right and up positive), held until changed.
inline constexpr std::string_view kPadLookX = "Pad Look X";
inline constexpr std::string_view kPadLookY = "Pad Look Y";
// Held while the player plays by touch: from a finger's press on the screen
// until the next mouse click or key press (auto-fire is for thumbs).
inline constexpr std::string_view kTouchPlay = "TouchPlay";
// Held while a finger drags the look area: the look comes from a touch (aim assist helps it).
inline constexpr std::string_view kTouchLook = "TouchLook";

class VirtualButtons {
public:
    static bool GetButtonDown(engine::World& world, std::string_view button) {
        return world.input().pressedThisFrame(button);
    }
    static bool BackKeyDown(engine::World& world) { return world.input().pressedThisFrame(kBackKey); }
};

}  // namespace touch
