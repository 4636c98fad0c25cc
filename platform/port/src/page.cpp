#include "port/page.h"

#include <SDL.h>

#include <string>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

// The JavaScript below is not C++: formatted as C++ it breaks (!== into ! ==).
// clang-format off
#if defined(__EMSCRIPTEN__)
// The page's side (web/shell.html).
EM_JS(int, pageIsAway, (), { return Module.nightjarAway ? Module.nightjarAway() : 0; });
EM_JS(void, pageEnded, (), { if (Module.nightjarEnded) Module.nightjarEnded(); });
// A phone's browser shakes the phone; others have no vibrate, or ignore it.
EM_JS(int, pageVibrate, (int ms), {
    return (typeof navigator !== 'undefined' && navigator.vibrate) ? (navigator.vibrate(ms) ? 1 : 0) : 0;
});
EM_JS(void, pageFailed, (const char* text), { if (Module.nightjarFailed) Module.nightjarFailed(UTF8ToString(text)); });
// A context given back has its extensions switched off again, and the
// objects of the lost one are gone: their names are forgotten (kept as
// holes, so no new object takes an old name), so deleting one is a quiet
// no-op rather than the browser's complaint about a stranger's object.
EM_JS(void, forgetLostGlContext, (), {
    var c = GL.currentContext;
    if (c) { c.initExtensionsDone = false; GL.initExtensions(c); }
    ['buffers', 'programs', 'framebuffers', 'renderbuffers', 'textures', 'shaders', 'vaos', 'queries',
     'samplers', 'transformFeedbacks', 'syncs'].forEach(function (kind) {
        var names = GL[kind];
        if (names) for (var i = 0; i < names.length; ++i) names[i] = null;
    });
});
#endif
// clang-format on

namespace port {

namespace {

std::function<void(bool)> awayHandler;
bool contextLost = false;
bool contextRestored = false;

}  // namespace

void onPageAway(std::function<void(bool away)> away) {
    awayHandler = std::move(away);
#if defined(__EMSCRIPTEN__)
    // A page already hidden or upright when the game starts is away from the start.
    if (awayHandler && pageIsAway()) awayHandler(true);
#endif
}

#if defined(__EMSCRIPTEN__)

namespace {

EM_BOOL lost(int, const void*, void*) {
    contextLost = true;
    return EM_TRUE;  // accepted: without that the browser never gives it back
}

EM_BOOL restored(int, const void*, void*) {
    contextLost = false;
    contextRestored = true;
    forgetLostGlContext();
    return EM_TRUE;
}

}  // namespace

void watchGlContext() {
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, lost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, restored);
}

void pageGameEnded() { pageEnded(); }

void pageStartFailed(std::string_view message) { pageFailed(std::string(message).c_str()); }

#else

void watchGlContext() {}
void pageGameEnded() {}
void pageStartFailed(std::string_view) {}

#endif

bool glContextLost() { return contextLost; }

bool takeGlContextRestored() { return std::exchange(contextRestored, false); }

}  // namespace port

#if defined(__EMSCRIPTEN__)
// The page's calls (web/page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void nightjar_page_away(int away) {
    if (port::awayHandler) port::awayHandler(away != 0);
}

// The browser's back button, as a phone's back key pressed and let go.
extern "C" EMSCRIPTEN_KEEPALIVE void nightjar_back_key() {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_AC_BACK;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        SDL_PushEvent(&e);
    }
}
#endif

namespace port {

bool vibrate(int milliseconds) {
#if defined(__EMSCRIPTEN__)
    return pageVibrate(milliseconds) != 0;
#else
    (void)milliseconds;
    return false;
#endif
}

}  // namespace port
