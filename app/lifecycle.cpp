/*
 * Keeps the flags behind away() and terminating() in step with SDL's lifecycle events and the
 * page's visibility. Both routes save through savePreferences().
 */
#include "lifecycle.h"

#include "engine/services/log.h"
#include "engine/services/preferences.h"

#include <string>

namespace app {

bool Lifecycle::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
        away_ = true;
        savePreferences("going to the background");
        return true;
    // The "will enter" event before this one has already saved, so only the flag is set again.
    case SDL_APP_DIDENTERBACKGROUND:
        away_ = true;
        return true;
    case SDL_APP_WILLENTERFOREGROUND:
        return true;  // not back until it did
    case SDL_APP_DIDENTERFOREGROUND:
        away_ = false;
        return true;
    case SDL_APP_LOWMEMORY:
        world_.log().warning("App: the system is low on memory");
        savePreferences("low memory");
        return true;
    case SDL_APP_TERMINATING:
        terminating_ = true;
        savePreferences("the system ends the app");
        return true;
    default:
        return false;
    }
}

void Lifecycle::pageAway(bool away) {
    // A repeated report stops here, so a page hidden twice in a row saves the preferences once.
    if (away == pageAway_) return;
    pageAway_ = away;
    if (away) savePreferences("the page is hidden");
}

void Lifecycle::savePreferences(const char* why) {
    world_.log().info(std::string("App: saving the preferences: ") + why);
    world_.prefs().save();  // a failure is logged by the store, naming the file
}

}  // namespace app
