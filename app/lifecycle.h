#pragma once
// A phone's application lifecycle as SDL reports it: going to the background
// and coming back, low memory, and the system ending the app. Away, the game
// is paused and silent; whenever the system might end the app next, the
// preferences are saved first.
#include "engine/core/world.h"

#include <SDL_events.h>

namespace app {

class Lifecycle {
public:
    explicit Lifecycle(engine::World& world) : world_(world) {}

    // True when `e` was a lifecycle event (taken here).
    bool handle(const SDL_Event& e);
    // In the background (between "will enter background" and "did enter foreground").
    bool away() const { return away_; }
    // The system is ending the app: draw no more frames.
    bool terminating() const { return terminating_; }

private:
    void savePreferences(const char* why);

    engine::World& world_;
    bool away_ = false;
    bool terminating_ = false;
};

} // namespace app
