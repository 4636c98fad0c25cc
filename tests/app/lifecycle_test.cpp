// The app's lifecycle events as SDL delivers them on a phone: which ones send
// the game away, bring it back, end it, and save the preferences first.
#include "lifecycle.h"

#include "harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the type is set; the braces zero the rest of the union, so a handler can tell these events
// apart by type alone.
SDL_Event event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(Lifecycle, EventsSendAwayBringBackAndSave) {
    struct Case {
        const char* name;
        std::vector<Uint32> events;
        bool away, terminating, saved;
    };
    // The third case pins down two edges: SDL_APP_DIDENTERBACKGROUND by itself marks the game away
    // without saving, and SDL_APP_WILLENTERFOREGROUND is accepted but leaves away() true until
    // SDL_APP_DIDENTERFOREGROUND.
    const Case cases[] = {
        {"will enter background", {SDL_APP_WILLENTERBACKGROUND}, true, false, true},
        {"background then foreground",
         {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_WILLENTERFOREGROUND,
          SDL_APP_DIDENTERFOREGROUND},
         false,
         false,
         true},
        {"not back until it did enter the foreground",
         {SDL_APP_DIDENTERBACKGROUND, SDL_APP_WILLENTERFOREGROUND},
         true,
         false,
         false},
        {"low memory", {SDL_APP_LOWMEMORY}, false, false, true},
        {"terminating", {SDL_APP_TERMINATING}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Harness h;
        // This write has to come before the events: it leaves a change pending, so the case with
        // saved false still finds dirty() true and no file, while the others show that the event
        // itself did the saving.
        h.prefs().setInt("music", 0);
        app::Lifecycle lifecycle(h.world());
        for (Uint32 type : c.events) EXPECT_TRUE(lifecycle.handle(event(type)));
        EXPECT_EQ(lifecycle.away(), c.away);
        EXPECT_EQ(lifecycle.terminating(), c.terminating);
        // Saving is checked from both sides, the cleared dirty flag and the file on disk, so
        // clearing the flag without writing fails.
        EXPECT_EQ(!h.prefs().dirty(), c.saved);
        EXPECT_EQ(std::filesystem::exists(h.prefs().file()), c.saved);
    }
}

TEST(Lifecycle, LeavesOtherEventsToTheWindow) {
    test::Harness h;
    app::Lifecycle lifecycle(h.world());
    for (Uint32 type : {SDL_QUIT, SDL_FINGERDOWN, SDL_KEYDOWN, SDL_WINDOWEVENT, SDL_RENDER_DEVICE_RESET})
        EXPECT_FALSE(lifecycle.handle(event(type)));
    EXPECT_FALSE(lifecycle.away());
}

}  // namespace
