#include "engine/render/gl_window.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#define NIGHTJAR_PIN_DRIVER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NIGHTJAR_PIN_DRIVER 1
#endif
#endif

#ifdef NIGHTJAR_PIN_DRIVER
#include <dlfcn.h>
#include <link.h>
#endif

namespace engine {

namespace {

#ifdef NIGHTJAR_PIN_DRIVER
// SDL unloads the GL driver when video shuts down, before the leak checker
// looks at the process: what the driver still held then reads as leaked, from
// an unknown module no suppression can name, and the thread-local storage of
// an unloaded library can crash the checker outright. Keeping every library
// loaded so far mapped until exit (at each step that loads some) lets the
// checker see the driver's own references.
void pinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

void pinDriver() {
#ifdef NIGHTJAR_PIN_DRIVER
    pinLoadedLibraries();
#endif
}

// A driver that shows nothing, picked by SDL on its own when the display it
// was pointed at does not answer (a stale DISPLAY): a window there would be
// invisible, so it is refused unless asked for by name or as the fallback.
bool showsNothing(const char* driver) {
    return driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
}

bool startVideo(bool offscreenFallback, std::string* error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!showsNothing(driver) || offscreenFallback || (asked && *asked)) return true;
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        *error = std::string("no usable display: ") +
                 (display && *display ? "DISPLAY=\"" + std::string(display) + "\"" : std::string("no DISPLAY")) +
                 (wayland && *wayland ? ", WAYLAND_DISPLAY=\"" + std::string(wayland) + "\"" : std::string()) +
                 " reaches no display server, and SDL's fallback \"" + driver + "\" driver would show nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    std::string why = SDL_GetError();
    if (offscreenFallback && !(asked && *asked)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        why += "; offscreen: " + std::string(SDL_GetError());
    }
    *error = "cannot start SDL video: " + why;
    return false;
}

void askForContext(RenderApi api) {
    SDL_GL_ResetAttributes();
    if (api == RenderApi::GLES30) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const WindowSettings& settings, std::string* error) {
    if (!startVideo(settings.offscreenFallback, error)) return nullptr;
    std::unique_ptr<GlWindow> w(new GlWindow());
    w->api_ = settings.api;
    askForContext(settings.api);
    pinDriver();
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(settings.width, 1), std::max(settings.height, 1),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;  // the destructor shuts video down again
    }
    pinDriver();
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        *error = std::string("no ") + toString(settings.api) + " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Adaptive sync where the driver has it, plain vsync otherwise.
    if (settings.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    pinDriver();
    return w;
}

GlWindow::~GlWindow() {
    pinDriver();  // whatever the driver loaded since
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t GlWindow::id() const { return SDL_GetWindowID(window_); }

std::string GlWindow::videoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

glm::ivec2 GlWindow::drawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::vec2 GlWindow::pixelsPerPoint() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const glm::ivec2 d = drawableSize();
    if (w <= 0 || h <= 0) return {1.0f, 1.0f};
    return {static_cast<float>(d.x) / static_cast<float>(w), static_cast<float>(d.y) / static_cast<float>(h)};
}

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

bool GlWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool GlWindow::setFullscreen(bool on) {
    return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

}  // namespace engine
