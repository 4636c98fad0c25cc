// The game in a window: the world drawn with OpenGL, the player's mouse,
// keyboard and touches turned into the game's input, the offline ads' screens
// on top. Alt+Enter toggles fullscreen. Losing focus or being minimised
// pauses the application (the game hears it, the sound holds), coming back
// resumes it.
#include "window.h"

#include "ad_overlay.h"
#include "autoplay.h"

#include "engine/audio_output.h"
#include "engine/device.h"
#include "engine/gl_window.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "engine/ui_layout.h"
#include "touch/device_input.h"
#include "touch/virtual_buttons.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace app {

namespace {

constexpr double kFixedStep = 1.0 / 60.0;  // screenshots: the same frames on every machine
constexpr double kLongestStep = 0.1;       // a stall does not turn into a jump
constexpr const char* kFontFile = "fonts/LeagueSpartan-SemiBold.otf";  // under the content folder

engine::RenderApi apiOf(const Options& options) {
    if (options.gl == "es") return engine::RenderApi::GLES30;
    if (options.gl == "core") return engine::RenderApi::OpenGL33;
    return engine::defaultRenderApi();
}

bool isPress(const SDL_Event& e) {
    return (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID) || e.type == SDL_FINGERDOWN;
}

bool isPointer(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: return true;
    default: return false;
    }
}

class WindowRun {
public:
    WindowRun(Runtime& runtime, const Options& options) : runtime_(runtime), options_(options), input_(world()) {}

    int run();

private:
    engine::World& world() { return runtime_.world(); }
    engine::Log& log() { return runtime_.log(); }
    bool open();
    void handle(const SDL_Event& e);
    void windowEvent(const SDL_WindowEvent& e);
    void updatePause();
    void updateMouseCapture();
    void applyScreenSleep();
    glm::vec2 pressPoint(const SDL_Event& e) const;
    bool saveScreenshot(glm::ivec2 size);

    Runtime& runtime_;
    const Options& options_;
    std::unique_ptr<engine::GlWindow> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    touch::DeviceInput input_;
    AdOverlay ads_;
    std::unique_ptr<Autoplay> bot_;  // --autoplay: the bot plays in the window (screenshots of a fight)
    engine::UiLayout layout_;
    bool running_ = true;
    bool focused_ = true;
    bool minimised_ = false;
    bool paused_ = false;
    int screenSleep_ = engine::kSystemSleepSetting;
    int exitCode_ = 0;
};

bool WindowRun::open() {
    engine::WindowSettings ws;
    ws.width = options_.windowWidth;
    ws.height = options_.windowHeight;
    ws.api = apiOf(options_);
    ws.vsync = options_.screenshot.empty();
    ws.offscreenFallback = !options_.screenshot.empty();
    std::string error;
    window_ = engine::GlWindow::open(ws, &error);
    if (window_) {
        engine::RendererSettings rs;
        rs.api = ws.api;
        rs.log = &log();
        // The game's own display font, shipped in content/ with its licence;
        // a content folder without one (a test's) falls back to the system's.
        const auto font = world().contentRoot() / kFontFile;
        if (std::filesystem::exists(font)) rs.fontFile = font;
        renderer_ = engine::Renderer::create(rs, &error);
    }
    if (!renderer_) {
        std::cerr << "nightjar: no OpenGL window: " << error << "\n";
        return false;
    }
    log().info("Window: " + renderer_->description() + " (" + window_->videoDriver() + " video, " +
               engine::toString(ws.api) + " asked for)");
    return true;
}

int WindowRun::run() {
    if (!open()) {
        renderer_.reset();
        window_.reset();
        world().shutdown();
        return kNoWindowExitCode;
    }
    const bool fixedSteps = !options_.screenshot.empty();
    if (options_.autoplay) bot_ = std::make_unique<Autoplay>(world(), std::cout);
    layout_.build(world(), window_->drawableSize().x, window_->drawableSize().y);
    Uint64 last = SDL_GetPerformanceCounter();
    long frame = 0;
    while (running_ && !world().device().quitRequested) {
        input_.beginEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        updatePause();
        applyScreenSleep();
        if (minimised_ && !fixedSteps) {
            // Nothing to show: wait for the window to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double real = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
        last = now;
        if (bot_ && !bot_->finished()) bot_->beforeFrame();
        world().step(fixedSteps ? kFixedStep : std::min(real, kLongestStep));

        const glm::ivec2 size = window_->drawableSize();
        layout_.build(world(), size.x, size.y);
        updateMouseCapture();
        renderer_->render(world(), layout_, &input_.pointer(), [&](engine::Painter& p) { ads_.draw(p); });
        ++frame;
        if (fixedSteps && frame >= options_.atFrame) {
            exitCode_ = saveScreenshot(size) ? 0 : 1;
            running_ = false;
        }
        window_->swap();
    }
    world().shutdown();
    renderer_.reset();
    window_.reset();
    return exitCode_;
}

void WindowRun::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: running_ = false; return;
    case SDL_WINDOWEVENT: windowEvent(e.window); return;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
            if (!e.key.repeat) {
                const bool on = !window_->fullscreen();
                if (window_->setFullscreen(on)) log().info(std::string("Window: fullscreen ") + (on ? "on" : "off"));
            }
            return;
        }
        if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat && ads_.backKey())
            return;
        break;
    default: break;
    }
    if (isPress(e) && ads_.press(pressPoint(e))) return;
    if (ads_.covering() && isPointer(e)) return;
    input_.handle(e, layout_, window_->pixelsPerPoint());
}

void WindowRun::windowEvent(const SDL_WindowEvent& e) {
    if (e.windowID != window_->id()) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        log().info("Window: " + std::to_string(e.data1) + "x" + std::to_string(e.data2));
        break;
    default: break;
    }
}

void WindowRun::updatePause() {
    const bool pause = !focused_ || minimised_;
    if (pause == paused_) return;
    paused_ = pause;
    // Nothing stays held while the player is away.
    if (pause) input_.releaseAll();
    log().info(pause ? "Window: application paused" : "Window: application resumed");
    world().audio().setAllPaused(pause);
    world().setApplicationPaused(pause);
}

// The fight keeps the mouse (relative mode: hidden, turning never stops at an
// edge); a panel that wants a click, an ad on screen or the window in the
// background gets it back.
void WindowRun::updateMouseCapture() {
    const bool capture = focused_ && !minimised_ && !ads_.covering() && touch::DeviceInput::fightHasInput(layout_);
    if (capture == input_.mouseCaptured()) return;
    input_.setMouseCaptured(capture);
    if (SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE) != 0 && capture)
        log().warning(std::string("Window: the mouse cannot be captured: ") + SDL_GetError());
    log().info(capture ? "Window: mouse captured" : "Window: mouse released");
}

void WindowRun::applyScreenSleep() {
    const int wanted = world().device().screenSleepTimeout;
    if (wanted == screenSleep_) return;
    screenSleep_ = wanted;
    if (wanted == engine::kNeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

glm::vec2 WindowRun::pressPoint(const SDL_Event& e) const {
    if (e.type == SDL_FINGERDOWN)
        return glm::vec2(e.tfinger.x, e.tfinger.y) *
               glm::vec2(static_cast<float>(layout_.width()), static_cast<float>(layout_.height()));
    return glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * window_->pixelsPerPoint();
}

bool WindowRun::saveScreenshot(glm::ivec2 size) {
    std::string error;
    if (!engine::writePng(options_.screenshot, size.x, size.y, renderer_->readPixels(size.x, size.y), &error)) {
        std::cerr << "nightjar: " << error << "\n";
        return false;
    }
    log().info("Window: screenshot of frame " + std::to_string(options_.atFrame) + " saved to " + options_.screenshot);
    return true;
}

} // namespace

int runWindow(Runtime& runtime, const Options& options) { return WindowRun(runtime, options).run(); }

} // namespace app
