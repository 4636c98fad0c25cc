#include "port/display.h"

#include "port/host.h"

#include <SDL.h>

#include <algorithm>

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
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_Rect usable{};
    if ((kPhone || !fullscreen) && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        shape.left = static_cast<float>(std::max(0, usable.x - x)) * perPoint;
        shape.top = static_cast<float>(std::max(0, usable.y - y)) * perPoint;
        shape.right = static_cast<float>(std::max(0, x + pointsW - usable.x - usable.w)) * perPoint;
        shape.bottom = static_cast<float>(std::max(0, y + pointsH - usable.y - usable.h)) * perPoint;
    }
    if (kAndroid && shape.pixelsPerMm > 0.0f) {
        const float margin = kPhoneCutOutMm * shape.pixelsPerMm;
        shape.left = std::max(shape.left, margin);
        shape.right = std::max(shape.right, margin);
    }
    return shape;
#endif
}

} // namespace port
