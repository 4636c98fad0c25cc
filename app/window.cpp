// The game in a window: the world drawn with OpenGL, the player's mouse,
// keyboard, touches and pads turned into the game's input, the offline ads' screens
// on top. Alt+Enter toggles fullscreen. Losing focus, being minimised, (on
// a phone) going to the background or (in a browser) the page hidden or held
// upright pauses the application (the game hears it, the sound holds),
// coming back resumes it. A GL context lost and given back (a phone's
// browser short of memory) is drawn on again with every GL object made anew.
#include "window.h"

#include "autoplay.h"
#include "frames.h"
#include "lifecycle.h"
#include "web_page.h"

#include "engine/audio/audio_output.h"
#include "engine/services/device.h"
#include "engine/render/dynamic_resolution.h"
#include "engine/render/gl_window.h"
#include "engine/services/log.h"
#include "engine/services/settings.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/ui/ui_layout.h"
#include "touch/virtual_buttons.h"
#include "port/display.h"
#include "port/host.h"
#include "port/main_loop.h"
#include "port/page.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <cstdio>
#include <memory>
#include <optional>

namespace app {

namespace {

constexpr double kFixedStep = 1.0 / 60.0;  // screenshots: the same frames on every machine
constexpr double kLongestStep = 0.1;       // a stall does not turn into a jump
constexpr int kUnknownRefreshRate = 60;    // frames a second where the display does not say

engine::RenderApi apiOf(const Options& options) {
    if (options.gl == "es") return engine::RenderApi::GLES30;
    if (options.gl == "core") return engine::RenderApi::OpenGL33;
    return engine::defaultRenderApi();
}

class WindowRun : public Frames {
public:
    WindowRun(Runtime& runtime, const Options& options)
        : runtime_(runtime), options_(options), devices_(std::make_unique<PlayerDevices>(world())),
          lifecycle_(world()) {}

    int run(const WindowDrive& drive);

    // --- Frames: a script or the bot runs the window's frames
    PlayerDevices& devices() override { return *devices_; }
    void worldReplaced(engine::World& world) override {
        world.setLockstepLoads(true);  // only a script restarts the run
        devices_ = std::make_unique<PlayerDevices>(world);
        devices_->useEveryPad();
        measureScreen();
        devices_->layOut();
    }
    void step(double seconds) override;
    bool screenshot(const std::string& file, std::string* error) override;
    bool closed() const override { return !running_ || world().device().quitRequested; }

private:
    engine::World& world() const { return runtime_.world(); }
    engine::Log& log() { return runtime_.log(); }
    bool open();
    bool freeFrame();
    void endOnPage();
    void botFrame();
    void advance(double seconds);
    void resetRenderer();
    void handle(const SDL_Event& e);
    void windowEvent(const SDL_WindowEvent& e);
    void updatePause();
    void applyMouseCapture();
    void applyScreenSleep();
    void measureScreen();
    void readRefreshRate();
    void paceFrame();
    void pollEvents();
    void draw();
    void chooseSceneScale();
    bool saveScreenshot(const std::string& file, std::string* error);

    Runtime& runtime_;
    const Options& options_;
    std::unique_ptr<engine::GlWindow> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<PlayerDevices> devices_;
    std::unique_ptr<Autoplay> bot_;  // --autoplay in a browser: the bot's touches go out to the page
    Lifecycle lifecycle_;
    engine::RendererSettings rendererSettings_;
    bool fixedSteps_ = false;
    // The player's frames in real time (not a script's or the desktop bot's
    // fixed steps): only these may move the scene's scale with the frame rate.
    bool timed_ = false;
    std::optional<engine::DynamicResolution> dynamic_;  // while graphics_resolution is automatic
    bool drewThisFrame_ = false;                        // the current page or window frame drew a picture
    Uint64 last_ = 0;
    long frame_ = 0;
    bool running_ = true;
    bool focused_ = true;
    bool minimised_ = false;
    bool paused_ = false;
    bool contextLost_ = false;
    bool relativeMouse_ = false;
    bool captureRefused_ = false;
    int screenSleep_ = engine::kSystemSleepSetting;
    int refreshRate_ = kUnknownRefreshRate;  // the display's frames a second
    double frameDue_ = 0.0;                  // when the next paced frame may start (seconds of the counter)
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
        rendererSettings_.api = ws.api;
        rendererSettings_.log = &log();
        if (options_.sceneScale > 0.0f) rendererSettings_.sceneScale = options_.sceneScale;
        // The game's own display font, shipped in content/ with its licence; a
        // content folder without one (a test's) uses the game's own folder's.
        rendererSettings_.contentRoot = world().contentRoot();
        if (!port::kPhone && !std::filesystem::exists(world().contentRoot() / engine::kFontFile))
            rendererSettings_.contentRoot = defaultContentFolder();
        renderer_ = engine::Renderer::create(rendererSettings_, &error);
    }
    if (!renderer_) {
        std::cerr << "nightjar: no OpenGL window: " << error << " (--headless runs without one)\n";
        port::pageStartFailed("No OpenGL window: " + error);
        return false;
    }
    log().info("Window: " + renderer_->description() + " (" + window_->videoDriver() + " video, " +
               engine::toString(ws.api) + " asked for)");
    readRefreshRate();
    return true;
}

int WindowRun::run(const WindowDrive& drive) {
    if (!open()) {
        renderer_.reset();
        window_.reset();
        world().shutdown();
        return kNoWindowExitCode;
    }
    devices_->useEveryPad();  // a pad plugged in now or later plays
    measureScreen();
    devices_->layOut();
    port::watchGlContext();
    // A hidden page gets no frames: the pause (and the save it brings) happens in the page's call.
    port::onPageAway([this](bool away) {
        lifecycle_.pageAway(away);
        updatePause();
    });
    if (drive && !port::kBrowser) {
        // A script or the bot: fixed steps, each frame drawn.
        exitCode_ = drive(*this);
    } else {
        // A browser's page owns the frames, so no script or bot loop can run
        // them; the bot decides in the page's frames instead, and the page
        // plays its touches as the browser's own.
        if (port::kBrowser && options_.autoplay) {
            bot_ = std::make_unique<Autoplay>(world(), *this, std::cout, options_.autoplayMissions, options_.skill,
                                              options_.seed.value_or(0));
            devices_->sendTouchesTo(&touchesForPage());
        }
        fixedSteps_ = !options_.screenshot.empty();
        timed_ = !fixedSteps_;
        last_ = SDL_GetPerformanceCounter();
        // In a browser this hands the frames to the page and does not return.
        port::runMainLoop([this] { return freeFrame(); });
    }
    port::onPageAway({});
    world().shutdown();
    renderer_.reset();
    window_.reset();
    return exitCode_;
}

// The browser's loop ends with the game (the player quit): the run is ended
// as a desktop's would be, and the page says so.
void WindowRun::endOnPage() {
    port::onPageAway({});
    world().shutdown();
    renderer_.reset();
    port::pageGameEnded();
}

// One frame of the player's own run (no script, no bot): real time, or fixed
// steps up to the screenshot. False when the run is over.
bool WindowRun::freeFrame() {
    if (!running_ || world().device().quitRequested) {
        if (port::kBrowser) endOnPage();
        return false;
    }
    if ((minimised_ || lifecycle_.away()) && !fixedSteps_) {
        // Nothing to show: wait for the window to come back without spinning
        // (a browser calls the next frame when it is due anyway).
        pollEvents();
        if (!port::kBrowser) SDL_WaitEventTimeout(nullptr, 100);
        last_ = SDL_GetPerformanceCounter();
        return true;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const double real = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    // The frame before took `real` from its start to this one's: what the
    // player waited for its picture.
    if (drewThisFrame_) {
        if (dynamic_)
            dynamic_->frameDrawn(real, static_cast<double>(now) / static_cast<double>(SDL_GetPerformanceFrequency()));
        frameTimeOnPage(real);
    }
    drewThisFrame_ = false;
    if (bot_ && !bot_->finished()) {
        botFrame();
        return true;
    }
    step(fixedSteps_ ? kFixedStep : std::min(real, kLongestStep));
    ++frame_;
    paceFrame();
    // --frames N: a window run ends after N frames as a headless one does.
    if (options_.frames && frame_ >= *options_.frames) running_ = false;
    if (fixedSteps_ && frame_ >= options_.atFrame) {
        std::string error;
        draw();  // read back before the next swap
        if (saveScreenshot(options_.screenshot, &error)) {
            log().info("Window: screenshot of frame " + std::to_string(options_.atFrame) + " saved to " +
                       options_.screenshot);
        } else {
            std::cerr << "nightjar: " << error << "\n";
            exitCode_ = 1;
        }
        running_ = false;
    }
    return true;
}

// One of the page's frames while the bot plays in a browser. Its touches
// went out to the page, which sends them back as the browser's own; the world
// steps once they are all back, by a fixed step, and the bot decides again
// after it. Decisions, input and steps come in the order of the desktop's
// autoplay, so the page's frame rate (a software renderer's, a busy
// machine's) does not decide how the bot plays. A frame that waits draws
// nothing: the page goes on showing the last one.
void WindowRun::botFrame() {
    pollEvents();
    if (devices_->touchesInFlight()) return;
    advance(kFixedStep);
    ++frame_;
    bot_->beforeFrame();
    if (bot_->finished()) bot_->printSummary();
}

// The GL context lost its objects (a phone's or a browser's context was
// reset): the renderer makes all of its own again.
void WindowRun::resetRenderer() {
    renderer_.reset();
    std::string error;
    renderer_ = engine::Renderer::create(rendererSettings_, &error);
    if (renderer_) {
        log().info("Window: the GL device was reset; the renderer is made anew");
    } else {
        log().error("Window: the GL device was reset and no renderer can be made: " + error);
        running_ = false;
    }
}

// One frame: the window's events (the frame's input), the world, the picture.
void WindowRun::step(double seconds) {
    pollEvents();
    advance(seconds);
}

// The frame after its events: the world, the picture, the next frame's input.
void WindowRun::advance(double seconds) {
    world().step(seconds);
    draw();
    window_->swap();
    devices_->beginEvents();
}

void WindowRun::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    updatePause();
    applyScreenSleep();
}

// The drawable size, and the display's density and safe margins (options override them).
void WindowRun::measureScreen() {
    devices_->setScreen(window_->drawableSize(), window_->pixelsPerPoint());
    const port::DisplayShape shape = port::displayShape(window_->sdlWindow());
    engine::UiInsets safe{shape.left, shape.top, shape.right, shape.bottom};
    if (const auto& e = options_.safeArea) safe = {(*e)[0], (*e)[1], (*e)[2], (*e)[3]};
    devices_->setDisplay(options_.dpi > 0.0f ? options_.dpi / 25.4f : shape.pixelsPerMm, safe);
}

void WindowRun::draw() {
    if (port::glContextLost() != contextLost_) {
        contextLost_ = !contextLost_;
        if (contextLost_) log().warning("Window: the GL context was lost; the game goes on undrawn until it is back");
    }
    if (port::takeGlContextRestored()) resetRenderer();
    if (contextLost_ || !renderer_) return;  // drawing resumes once the context is back
    measureScreen();
    devices_->layOut();
    applyMouseCapture();
    chooseSceneScale();
    drewThisFrame_ = true;
    renderer_->render(world(), devices_->layout(), &devices_->input().pointer(),
                      [&](engine::Painter& p) { devices_->ads().draw(p); });
    showOnPage(devices_->layout(), devices_->ads().covering(), port::kBrowser && backKeyLeaves(world()));
}

// The scene's share of the window for this frame: what --scene-scale says,
// else what the graphics_resolution setting fixes, else (automatic) dynamic
// resolution's in the player's real-time frames, and the default in fixed
// steps (screenshots, scripts, the desktop's bot), whose pictures must come
// out the same on every machine. Only what is drawn changes: nothing the
// game decides reads it.
void WindowRun::chooseSceneScale() {
    if (options_.sceneScale > 0.0f) return;  // made at that scale
    const float fixed = engine::fixedSceneScale(engine::readSetting(world().prefs(), engine::kSettingResolution));
    float scale = fixed;
    const char* why = "the graphics_resolution setting";
    if (fixed > 0.0f || !timed_) {
        dynamic_.reset();
        if (fixed <= 0.0f) {
            scale = engine::kDefaultSceneScale;
            why = "fixed steps";
        }
    } else {
        if (!dynamic_) dynamic_.emplace(renderer_->sceneScale(), 1.0 / refreshRate_);
        scale = dynamic_->scale();
        why = "dynamic resolution";
    }
    if (scale == renderer_->sceneScale()) return;
    renderer_->setSceneScale(scale);
    char line[112];
    std::snprintf(line, sizeof line, "Window: the scene is drawn at %.2f of the window (%s)",
                  static_cast<double>(scale), why);
    log().info(line);
}

// The fight keeps the mouse (relative mode: hidden, turning never stops at an
// edge); a panel that wants a click, an ad on screen or the window in the
// background gets it back (see PlayerDevices::layOut).
void WindowRun::applyMouseCapture() {
    const bool capture = devices_->input().mouseCaptured();
    if (capture == relativeMouse_) return;
    relativeMouse_ = capture;
    if (SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE) != 0 && capture && !captureRefused_) {
        captureRefused_ = true;  // said once: the window system will not change its mind
        log().warning(std::string("Window: the mouse cannot be captured: ") + SDL_GetError());
    }
    log().info(capture ? "Window: mouse captured" : "Window: mouse released");
}

bool WindowRun::screenshot(const std::string& file, std::string* error) {
    draw();  // the frame as last stepped, drawn again to be read back
    if (!saveScreenshot(file, error)) return false;
    log().info("Window: screenshot saved to " + file);
    return true;
}

void WindowRun::handle(const SDL_Event& e) {
    if (lifecycle_.handle(e)) {
        if (lifecycle_.terminating()) running_ = false;
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        running_ = false;
        return;
    case SDL_RENDER_DEVICE_RESET:
        resetRenderer();
        return;
    case SDL_WINDOWEVENT:
        windowEvent(e.window);
        return;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
            if (!e.key.repeat) {
                const bool on = !window_->fullscreen();
                if (window_->setFullscreen(on)) log().info(std::string("Window: fullscreen ") + (on ? "on" : "off"));
            }
            return;
        }
        break;
    default:
        break;
    }
    devices_->deliver(e);
}

void WindowRun::windowEvent(const SDL_WindowEvent& e) {
    if (e.windowID != window_->id()) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        minimised_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        log().info("Window: " + std::to_string(e.data1) + "x" + std::to_string(e.data2));
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        readRefreshRate();
        break;
    default:
        break;
    }
}

void WindowRun::updatePause() {
    const bool pause = !focused_ || minimised_ || lifecycle_.away();
    devices_->setFocused(!pause);
    if (pause == paused_) return;
    paused_ = pause;
    // Nothing stays held while the player is away.
    if (pause) devices_->releaseAll();
    log().info(pause ? "Window: application paused" : "Window: application resumed");
    world().audio().setAllPaused(pause);
    world().setApplicationPaused(pause);
}

void WindowRun::readRefreshRate() {
    SDL_DisplayMode mode{};
    const int rate = SDL_GetWindowDisplayMode(window_->sdlWindow(), &mode) == 0 ? mode.refresh_rate : 0;
    const int wanted = rate > 0 ? rate : kUnknownRefreshRate;
    if (wanted == refreshRate_ && frame_ > 0) return;
    refreshRate_ = wanted;
    if (dynamic_) dynamic_->setTarget(1.0 / refreshRate_);
    log().info("Window: at most " + std::to_string(refreshRate_) + " frames a second" +
               (rate > 0 ? "" : " (the display gives no rate)"));
}

// The player's frames come no faster than the display shows them, on every
// screen: vsync does it where the driver keeps to it; where it does not (an
// offscreen or software driver, a swap that returns at once) the rest of the
// frame is waited out, sleeping, so a menu does not draw 800 frames a second
// on a phone's battery. Fixed steps (screenshots) and a browser's page (which
// calls each frame when it is due) are not paced.
void WindowRun::paceFrame() {
    if (fixedSteps_ || port::kBrowser) return;
    const double period = 1.0 / refreshRate_;
    const auto counter = [] {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    };
    const double now = counter();
    // A frame that ran late starts the count again rather than rushing the next ones.
    if (frameDue_ <= 0.0 || now - frameDue_ > period) frameDue_ = now;
    frameDue_ += period;
    const double wait = frameDue_ - now;
    if (wait >= 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

void WindowRun::applyScreenSleep() {
    const int wanted = world().device().screenSleepTimeout;
    if (wanted == screenSleep_) return;
    screenSleep_ = wanted;
    if (wanted == engine::kNeverSleep) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

bool WindowRun::saveScreenshot(const std::string& file, std::string* error) {
    const glm::ivec2 size = window_->drawableSize();
    return engine::writePng(file, size.x, size.y, renderer_->readPixels(size.x, size.y), error);
}

}  // namespace

int runWindow(Runtime& runtime, const Options& options, const WindowDrive& drive) {
    // On the heap: in a browser the page goes on calling its frames after this stack is given up.
    return std::make_unique<WindowRun>(runtime, options)->run(drive);
}

}  // namespace app
