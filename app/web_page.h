#pragma once
// What the browser page can ask the game: the buttons and touch controls on screen now, for
// scripts/web-test to touch as a player who reads them would. The window
// shows each laid-out frame here; elsewhere than in a browser nothing asks.
#include "player_devices.h"

#include "engine/ui/ui_layout.h"

#include <string>

namespace app {

// Every frame drawn, as laid out (the page also counts them: nightjarFrames()).
void showOnPage(const engine::UiLayout& layout);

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

} // namespace app
