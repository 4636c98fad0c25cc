#include "port/display.h"

#include "port/host.h"

#include <SDL.h>

#include <algorithm>

// The JavaScript below is not C++: formatted as C++ it breaks (!== into ! ==).
// clang-format off
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
// The page's side (web/shell.html): [pixels per mm, left, top, right, bottom]
// in the canvas's drawable pixels, or nothing before the page has said.
EM_JS(int, pageScreen, (float* out), {
    if (!Module.nightjarScreen) return 0;
    var s = Module.nightjarScreen();
    for (var i = 0; i < 5; ++i) HEAPF32[(out >> 2) + i] = s[i];
    return 1;
});
#endif
// clang-format on

namespace port {

DisplayShape displayShape(SDL_Window* window) {
    DisplayShape shape;
    if (!window) return shape;
#if defined(__EMSCRIPTEN__)
    float s[5] = {};
    if (pageScreen(s)) shape = {s[0], s[1], s[2], s[3], s[4]};
    return shape;
#else
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) return shape;
    int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window, &pointsW, &pointsH);
    SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
    const float perPoint = pointsW > 0 ? static_cast<float>(pixelsW) / static_cast<float>(pointsW) : 1.0f;
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f)
        shape.pixelsPerMm = dpi / 25.4f * perPoint * (kPhone ? 1.0f : kDesktopViewing);
    // The bars of the display cover what of the window lies on the display
    // but outside its usable bounds (a fullscreen desktop window covers them).
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_Rect usable{}, bounds{};
    if ((kPhone || !fullscreen) && SDL_GetDisplayUsableBounds(display, &usable) == 0 &&
        SDL_GetDisplayBounds(display, &bounds) == 0 && usable.w > 0) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        const int right = x + pointsW, bottom = y + pointsH;
        const auto covered = [](int from, int to) { return static_cast<float>(std::max(0, to - from)); };
        shape.left = covered(std::max(x, bounds.x), std::min(right, usable.x)) * perPoint;
        shape.top = covered(std::max(y, bounds.y), std::min(bottom, usable.y)) * perPoint;
        shape.right = covered(std::max(x, usable.x + usable.w), std::min(right, bounds.x + bounds.w)) * perPoint;
        shape.bottom = covered(std::max(y, usable.y + usable.h), std::min(bottom, bounds.y + bounds.h)) * perPoint;
    }
    if (kAndroid && shape.pixelsPerMm > 0.0f) {
        const float margin = kPhoneCutOutMm * shape.pixelsPerMm;
        shape.left = std::max(shape.left, margin);
        shape.right = std::max(shape.right, margin);
    }
    return shape;
#endif
}

}  // namespace port
