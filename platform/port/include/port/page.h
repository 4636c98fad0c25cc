#pragma once
// The page around the game in a browser (web/shell.html and web/page.js):
// what the page tells the game (the player left or came back, the browser's
// back button, the GL context lost and given back) and what the game tells
// the page (it ended, it could not start). Elsewhere no page calls the
// handlers, the context is never lost and the notes go to the terminal only.
#include <functional>
#include <string_view>

namespace port {

// `away(true)` when the page is hidden (another tab or app, the screen
// off), being left, or held upright on a phone; `away(false)` when the player
// is back. Called at once, outside the frames: a hidden page gets no frames,
// so whatever must happen before the browser may end the page (saving)
// happens inside the call. The browser's back button arrives as the device's
// back key (SDL's AC_BACK key) in the next frame's events.
void onPageAway(std::function<void(bool away)> away);

// Listens for the browser taking the canvas's GL context away (phones do
// when memory runs short). A loss is accepted so the browser may give the
// context back; until then nothing should be drawn.
void watchGlContext();
bool glContextLost();
// True once after the context came back with none of its objects: every GL
// object must be made again.
bool takeGlContextRestored();

// The game ended (the player quit): the page says so and offers to start again.
void pageGameEnded();
// The game could not start: the page shows why.
void pageStartFailed(std::string_view message);

// Shakes the phone for `milliseconds` (a browser's navigator.vibrate); false
// where nothing can (a desktop, a browser without it).
bool vibrate(int milliseconds);

}  // namespace port
