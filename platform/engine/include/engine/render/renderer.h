#pragma once
// The render room: the renderer and its passes, the render components
// (meshes, materials, cameras), effects, the window and screenshots. It uses
// every room below it; nothing in the engine uses it.
//
// Drawing the world with OpenGL: the scene through its first active camera
// (lit, textured boxes, spheres, capsules and planes of MeshRenderers, bright
// Flashes), then the user interface of a UiLayout on top (Images, Texts,
// Buttons, with the Animator fades), then whatever the caller paints over it
// (ad screens, debug). One renderer drives an OpenGL 3.3 core context or an
// OpenGL ES 3.0 one from the same shaders; it needs the context current on
// the calling thread for its whole life.
#include "engine/ui/image.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;
class UiPointer;
class World;

enum class RenderApi { OpenGL33, GLES30 };
// "OpenGL 3.3 core", "OpenGL ES 3.0".
const char* toString(RenderApi api);
// OpenGL ES 3.0 in a build for the phone port (NIGHTJAR_GLES), OpenGL 3.3 core otherwise.
RenderApi defaultRenderApi();

// The game's font, shipped in its content folder (a phone has no system path to rely on).
inline constexpr const char* kFontFile = "fonts/LeagueSpartan-SemiBold.otf";

// Half the window's width and height: a quarter of its pixels, where
// a software renderer spends most of a frame, and still sharp on a phone's
// dense screen.
inline constexpr float kDefaultSceneScale = 0.5f;
// A rigged figure whose 2 m would stand fewer scene pixels tall than this is
// drawn as one box per part, in the part's colour seen from afar: a few
// pixels each, where the full parts cost a software renderer dearly.
inline constexpr float kFigureDetailPixels = 32.0f;

// 2D drawing in window pixels from the top-left corner, on top of the frame.
class Painter {
public:
    virtual ~Painter() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The layout's reference-pixel scale (see ui_layout.h).
    virtual float scale() const = 0;

    virtual void fillRect(const ScreenRect& rect, Color color) = 0;
    virtual void frameRect(const ScreenRect& rect, Color color, float thickness) = 0;
    virtual void fillCircle(glm::vec2 centre, float radius, Color color) = 0;
    // The sprite stretched over `rect`, tinted; `fill` (0..1) draws only its left part.
    virtual void sprite(const ScreenRect& rect, const std::shared_ptr<Sprite>& sprite, Color color,
                        float fill = 1.0f) = 0;
    // Text of `pixelSize` wrapped to the rectangle's width, centred vertically.
    virtual void text(const ScreenRect& rect, std::string_view text, float pixelSize, Color color,
                      TextAlign align = TextAlign::Center) = 0;
};

struct RendererSettings {
    RenderApi api = defaultRenderApi();
    // The font: a content path, read from the content folder `contentRoot`
    // through the same checks as every content file (a link leading out of
    // the folder is refused). An empty root: no text drawn.
    std::filesystem::path contentRoot;
    std::string fontFile = kFontFile;
    Log* log = nullptr;  // where a missing font or a GL error is reported; may be null
    // The share of the window's width and height the 3D scene is drawn at,
    // then stretched to the window (0.1 to 1; 1 draws it at full size). The
    // interface is always drawn at the window's own size.
    float sceneScale = kDefaultSceneScale;
};

// What the last frame drew.
struct RenderStats {
    int sceneWidth = 0, sceneHeight = 0;  // pixels the 3D scene was drawn at (0: no camera)
    int shapes = 0;                       // meshes drawn (a model counts each of its parts)
    int culled = 0;                       // meshes outside the view and casting no shadow into it
    int flashes = 0;
    int uiElements = 0;  // images, texts and button frames
    int drawCalls = 0;
    int textTextures = 0;            // text labels kept rendered
    bool stillShadowsDrawn = false;  // the still shapes' shadow map was drawn again (else kept from before)
    int blockFigures = 0;            // rigged figures far enough to be drawn a box a part
};

class Renderer {
public:
    // Makes the shaders, shapes and font on the current context; null with
    // *error set when the context lacks something (a missing font only warns:
    // text is then not drawn).
    static std::unique_ptr<Renderer> create(const RendererSettings& settings, std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws one frame of layout.width() x layout.height() pixels into the
    // current framebuffer. `pointer` (may be null) shows held buttons pressed;
    // `overlay` paints last.
    void render(const World& world, const UiLayout& layout, const UiPointer* pointer = nullptr,
                const std::function<void(Painter&)>& overlay = {});
    // The frame just drawn (before the buffers are swapped): RGBA 8-bit, rows from the top.
    std::vector<std::uint8_t> readPixels(int width, int height) const;
    // Waits until the GPU has drawn everything (benchmarks).
    void finish() const;
    const RenderStats& stats() const;
    // The share of the window the next frames draw the scene at (clamped to
    // 0.1 to 1): dynamic resolution moves it between frames.
    void setSceneScale(float scale);
    float sceneScale() const;
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe (...)".
    std::string description() const;

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
