#include "port/host.h"

#include <SDL.h>

namespace port {

void setHostHints() {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // A real mouse on a phone is a mouse, not a finger as well: otherwise
    // each click would press a button twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

}  // namespace port
