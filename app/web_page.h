#pragma once
// What the browser page can ask the game: the buttons and touch controls on screen now, for
// scripts/web-test to touch as a player who reads them would. The window
// shows each laid-out frame here; elsewhere than in a browser nothing asks.
#include "player_devices.h"

#include "engine/ui/ui_layout.h"

#include <string>

namespace app {

// Every frame drawn, as laid out, whether an ad covers it and whether the
// back key has nothing left to do in the game (the page also counts the
// frames: nightjarFrames(); nightjar_ad_shown() and nightjar_back_leaves()
// answer the others).
void showOnPage(const engine::UiLayout& layout, bool adShown, bool backLeaves);

// A drawn frame took `seconds` from its start to the next frame's: the page
// asks for their mean (nightjar_drawn_frame_seconds(), since it last asked),
// the picture's own rate, apart from frames that only wait for the bot's
// touches to come back.
void frameTimeOnPage(double seconds);

// True where the back key has nothing to close or pause: the consent screen
// and the main menu's first panel. There a browser's back button leaves the
// game (the page asks first).
bool backKeyLeaves(engine::World& world);

// [{"text", "path", "ops", "x", "y", "w", "h"}] in drawable pixels, for every
// active, interactable button (its bindings in "ops") and every touch control
// (stick, look area, fire button) with a rectangle.
std::string buttonsOnScreen(const engine::UiLayout& layout);

// The touches the bot made for the page to send (see
// PlayerDevices::sendTouchesTo), and the page's answer when it asks:
// [{"phase": "down"|"move"|"up", "finger", "x", "y"}], x and y fractions of
// the screen; asking empties the list.
std::vector<PlayerDevices::SentTouch>& touchesForPage();
std::string takeTouchesForPage();

}  // namespace app
