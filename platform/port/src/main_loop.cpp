#include "port/main_loop.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace port {

#if defined(__EMSCRIPTEN__)

namespace {

std::function<bool()> browserFrame;

void browserStep() {
    if (!browserFrame()) emscripten_cancel_main_loop();
}

}  // namespace

void runMainLoop(const std::function<bool()>& frame) {
    browserFrame = frame;  // a copy: the caller's stack does not stay
    // 0: at the browser's display rate. true: stop the caller here, keeping its stack.
    emscripten_set_main_loop(browserStep, 0, true);
}

#else

void runMainLoop(const std::function<bool()>& frame) {
    while (frame()) {
    }
}

#endif

}  // namespace port
