/*
 * Owns the OpenGL functions, shader programs, caches and passes, and paints a frame with them in a
 * fixed order. render() clears, draws the scene if the world has an active camera, stretches it
 * over the window when it was drawn smaller, then paints the interface and the overlay on top. The
 * caches drop old entries and OpenGL errors are collected once the drawing is done. create()
 * builds the parts in the order they depend on each other, and the destructor takes them down in
 * reverse. These calls need the OpenGL context to be current.
 */
#include "engine/ui/animator.h"
#include "engine/render/renderer.h"

#include "engine/services/log.h"
#include "engine/render/render_components.h"
#include "engine/core/world.h"
#include "render/gl_api.h"
#include "render/mesh_cache.h"
#include "render/scene_pass.h"
#include "render/scene_target.h"
#include "render/shaders.h"
#include "render/text_cache.h"
#include "render/texture_cache.h"
#include "render/ui_pass.h"
#include "render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace engine {

const char* toString(RenderApi api) { return api == RenderApi::GLES30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

RenderApi defaultRenderApi() {
#if defined(NIGHTJAR_GLES) || defined(__ANDROID__) || defined(__EMSCRIPTEN__)
    return RenderApi::GLES30;
#else
    return RenderApi::OpenGL33;
#endif
}

namespace {
const Color kNoCameraClear{0.07f, 0.08f, 0.11f, 1.0f};  // behind an interface alone
constexpr std::uint64_t kCollectEvery = 120;            // frames between texture clean-ups
}  // namespace

struct Renderer::Impl {
    render::Gl gl;
    RendererSettings settings;
    render::MeshProgram meshProgram;
    render::UiProgram uiProgram;
    std::unique_ptr<render::TextureCache> textures;
    std::unique_ptr<render::TextCache> texts;
    std::unique_ptr<render::MeshCache> meshes;
    std::unique_ptr<render::ScenePass> scene;
    std::unique_ptr<render::SceneTarget> sceneTarget;
    std::unique_ptr<render::UiPainter> painter;
    RenderStats stats;
    std::uint64_t frame = 0;
    std::set<GLenum> reportedErrors;

    // The parts were built with references to gl and to one another, so users go before what they
    // use: the painter before the text and texture caches, the scene before the meshes. The
    // programs go last; their ids are tested because create() can give up before they are built.
    ~Impl() {
        painter.reset();
        sceneTarget.reset();
        scene.reset();
        meshes.reset();
        texts.reset();
        textures.reset();
        if (meshProgram.id) gl.DeleteProgram(meshProgram.id);
        if (meshProgram.glow) gl.DeleteProgram(meshProgram.glow);
        if (uiProgram.id) gl.DeleteProgram(uiProgram.id);
    }

    // False (the scene is then drawn at full size) when the driver cannot make the target; said once.
    bool bindSceneTarget(int width, int height) {
        std::string error;
        if (sceneTarget->bind(width, height, &error)) return true;
        if (settings.log && !sceneTargetFailed)
            settings.log->warning("Renderer: the scene is drawn at full size: " + error);
        sceneTargetFailed = true;
        // Full scale makes the scene's size equal the window's, so render() does not ask for the
        // target again.
        settings.sceneScale = 1.0f;
        return false;
    }
    // Once set it stays set: it keeps the warning to one and makes setSceneScale() do nothing.
    bool sceneTargetFailed = false;

    void reportErrors() {
        // Takes at most eight errors a frame, so a driver that keeps returning one cannot hold the
        // loop forever. The queue is emptied even without a log.
        for (GLenum e = gl.GetError(), n = 0; e != GL_NO_ERROR && n < 8; e = gl.GetError(), ++n) {
            if (!settings.log || !reportedErrors.insert(e).second) continue;
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(e));
            settings.log->warning(std::string("Renderer: OpenGL error ") + code + " (reported once)");
        }
    }
};

std::unique_ptr<Renderer> Renderer::create(const RendererSettings& settings, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    // Failing here or in either program build gives null, and the half-built Impl cleans up after
    // itself. A missing font is milder: it costs a warning and the text.
    if (!impl->gl.load(error)) return nullptr;
    if (!render::buildMeshProgram(impl->gl, settings.api, impl->meshProgram, error)) return nullptr;
    if (!render::buildUiProgram(impl->gl, settings.api, impl->uiProgram, error)) return nullptr;
    impl->textures = std::make_unique<render::TextureCache>(impl->gl);
    impl->texts = std::make_unique<render::TextCache>(impl->gl, *impl->textures);
    std::string fontError;
    if (!impl->texts->open(settings.contentRoot, settings.fontFile, &fontError) && settings.log)
        settings.log->warning("Renderer: no text will be drawn: " + fontError);
    impl->meshes = std::make_unique<render::MeshCache>(impl->gl);
    // The passes are given references into the Impl. It lives on the heap, so handing its pointer
    // to the Renderer later does not move what they refer to.
    impl->scene =
        std::make_unique<render::ScenePass>(impl->gl, settings.api, impl->meshProgram, *impl->meshes, *impl->textures);
    impl->sceneTarget = std::make_unique<render::SceneTarget>(impl->gl, settings.api);
    // Clamped in the Impl's own copy, which render() reads; the caller's settings stay as they
    // were.
    impl->settings.sceneScale = std::clamp(settings.sceneScale, 0.1f, 1.0f);
    impl->painter = std::make_unique<render::UiPainter>(impl->gl, impl->uiProgram, *impl->textures, *impl->texts);
    impl->gl.GetError();  // start clean: some drivers leave one from context creation
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

void Renderer::render(const World& world, const UiLayout& layout, const UiPointer* pointer,
                      const std::function<void(Painter&)>& overlay) {
    Impl& r = *impl_;
    const render::Gl& gl = r.gl;
    ++r.frame;
    // The counts start again each frame, so the reference that stats() returns shows the latest
    // frame.
    r.stats = RenderStats{};
    const int width = std::max(layout.width(), 1);
    const int height = std::max(layout.height(), 1);
    GLint bound = 0;  // the window's framebuffer: not always 0 (offscreen drivers)
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const auto window = static_cast<GLuint>(bound);

    const Camera* camera = render::ScenePass::activeCamera(world);
    const glm::vec3 sky = r.scene->background();
    const Color clear = camera ? Color{sky.r, sky.g, sky.b, 1.0f} : kNoCameraClear;
    // glClear obeys the depth mask: with writes off, the old depth would survive the clear.
    gl.DepthMask(GL_TRUE);
    gl.ClearColor(clear.r, clear.g, clear.b, clear.a);
    if (camera) {
        // Rounded and at least one pixel: 1280 by 720 at a scale of 0.75 gives 960 by 540.
        const int sceneWidth = std::max(static_cast<int>(std::lround(width * r.settings.sceneScale)), 1);
        const int sceneHeight = std::max(static_cast<int>(std::lround(height * r.settings.sceneScale)), 1);
        // The target is bound only when the scene is smaller than the window. If that fails, the
        // scene goes to the window at full size in this same frame.
        const bool scaled = (sceneWidth < width || sceneHeight < height) && r.bindSceneTarget(sceneWidth, sceneHeight);
        const GLuint target = scaled ? r.sceneTarget->framebuffer() : window;
        r.stats.sceneWidth = scaled ? sceneWidth : width;
        r.stats.sceneHeight = scaled ? sceneHeight : height;
        gl.Viewport(0, 0, r.stats.sceneWidth, r.stats.sceneHeight);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The scene pass is told its target because drawing shadow maps switches framebuffers on
        // the way.
        r.scene->draw(world, *camera, target, r.stats.sceneWidth, r.stats.sceneHeight, r.stats);
        if (scaled) r.sceneTarget->present(window, width, height);
    } else {
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The interface is laid out for the whole window, whatever size the scene had.
    gl.Viewport(0, 0, width, height);

    render::UiPainter& painter = *r.painter;
    painter.drawCalls = 0;
    painter.elements = 0;
    painter.begin(width, height, layout.scale(), r.frame);
    render::drawInterface(painter, layout, pointer, render::hudView(camera, width, height));
    // The overlay paints before the flush, so its shapes go out with the interface's and are
    // counted below.
    if (overlay) overlay(painter);
    painter.flush();
    r.stats.uiElements = painter.elements;
    // Added, not assigned: the scene pass has already put its own calls in this count.
    r.stats.drawCalls += painter.drawCalls;

    r.texts->collect(r.frame);
    // At 60 frames a second this comes round every two seconds.
    if (r.frame % kCollectEvery == 0) r.textures->collect();
    r.stats.textTextures = static_cast<int>(r.texts->size());
    r.reportErrors();
}

std::vector<std::uint8_t> Renderer::readPixels(int width, int height) const {
    const render::Gl& gl = impl_->gl;
    // Negative sizes count as zero, and an empty picture returns before OpenGL is asked.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4u);
    if (pixels.empty()) return pixels;
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL reads from the bottom row up.
    const std::size_t row = static_cast<std::size_t>(width) * 4u;
    std::vector<std::uint8_t> swapRow(row);
    // Swaps rows from the outside in, to put the top row first. Of three rows, 0 and 2 change
    // places and the middle one stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swapRow.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swapRow.data(), row);
    }
    return pixels;
}

void Renderer::finish() const { impl_->gl.Finish(); }

const RenderStats& Renderer::stats() const { return impl_->stats; }

void Renderer::setSceneScale(float scale) {
    // Without a working target a smaller scale could not be honoured, so after a failure the scale
    // stays at 1.
    if (!impl_->sceneTargetFailed) impl_->settings.sceneScale = std::clamp(scale, 0.1f, 1.0f);
}

float Renderer::sceneScale() const { return impl_->settings.sceneScale; }

std::string Renderer::description() const {
    auto text = [&](GLenum name) {
        const GLubyte* s = impl_->gl.GetString(name);
        // GetString may return null, which a std::string cannot be built from.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_VERSION) + " on " + text(GL_RENDERER);
}

}  // namespace engine
