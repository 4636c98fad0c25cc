#pragma once
// What the host says about the screen a window is on, for sizing the
// interface by what the player sees: its density, and the margins at its
// edges that a display cut-out, a rounded corner or a system bar may cover.
//
// A desktop asks SDL (the display's DPI; the window's part outside the
// display's usable bounds, unless the window is fullscreen); a browser asks
// the page (CSS pixels times devicePixelRatio, `env(safe-area-inset-*)`);
// a phone asks SDL and keeps a cut-out margin at each short edge, since SDL
// does not say where the cut-out is.
struct SDL_Window;

namespace port {

struct DisplayShape {
    // Drawable pixels per millimetre as seen from a phone's viewing distance:
    // a desktop display, looked at from further off, counts as denser by as
    // much. 0: not known.
    float pixelsPerMm = 0.0f;
    // Drawable pixels kept clear at each edge.
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// How much further a desktop display is seen from than a phone: a CSS pixel
// is 1/96 inch on a desktop and about 1/160 inch on a phone for the same look.
inline constexpr float kDesktopViewing = 160.0f / 96.0f;
// The cut-out margin a phone keeps at each short edge when the host does not say.
inline constexpr float kPhoneCutOutMm = 4.0f;

DisplayShape displayShape(SDL_Window* window);

}  // namespace port
