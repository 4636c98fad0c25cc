#pragma once
// A phone's application lifecycle as SDL reports it (going to the background
// and coming back, low memory, the system ending the app), and a browser
// page's being hidden and shown again. Away, the game is paused and silent;
// whenever the system might end the app next, the preferences are saved first.
#include "engine/core/world.h"

#include <SDL_events.h>

namespace app {

class Lifecycle {
public:
    explicit Lifecycle(engine::World& world) : world_(world) {}

    // True when `e` was a lifecycle event (taken here).
    bool handle(const SDL_Event& e);
    // The browser's page was hidden, left or held upright (true), or is back
    // (false): away as in the background, and saved on the way out.
    void pageAway(bool away);
    // In the background (between "will enter background" and "did enter
    // foreground"), or the browser's page away.
    bool away() const { return away_ || pageAway_; }
    // The system is ending the app: draw no more frames.
    bool terminating() const { return terminating_; }

private:
    void savePreferences(const char* why);

    engine::World& world_;
    bool away_ = false;
    bool pageAway_ = false;
    bool terminating_ = false;
};

}  // namespace app
