#pragma once
// A resizable SDL window with an OpenGL 3.3 core or OpenGL ES 3.0 context,
// current on the thread that opened it. Closing it (the destructor) releases
// the context and SDL's video subsystem.
#include "engine/render/renderer.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowSettings {
    std::string title = "Nightjar";
    int width = 1280;
    int height = 720;
    RenderApi api = defaultRenderApi();
    bool vsync = true;
    // With no display to open a window on, render through SDL's offscreen
    // driver (Mesa draws without one): screenshots and benchmarks anywhere.
    bool offscreenFallback = false;
};

class GlWindow {
public:
    // Null with *error set when there is no video device or no such context.
    static std::unique_ptr<GlWindow> open(const WindowSettings& settings, std::string* error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    std::uint32_t id() const;
    RenderApi api() const { return api_; }
    // The SDL video driver in use ("x11", "offscreen", ...).
    std::string videoDriver() const;

    // The framebuffer's size in pixels.
    glm::ivec2 drawableSize() const;
    // Drawable pixels per window coordinate (more than 1 on high-density screens).
    glm::vec2 pixelsPerPoint() const;
    void swap();

    bool fullscreen() const;
    // Fills the screen (desktop resolution) or returns to the window; false when refused.
    bool setFullscreen(bool on);

private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    RenderApi api_ = RenderApi::OpenGL33;
};

}  // namespace engine
