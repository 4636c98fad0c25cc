/*
 * Asks SDL for landscape both ways and Android's back button as key events.
 */
#include "port/host.h"

#include <SDL.h>

namespace port {

void setHostHints() {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

} // namespace port
