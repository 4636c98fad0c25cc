#pragma once
// The Painter the renderer hands out: coloured, textured quads in window
// pixels, gathered into one vertex buffer and drawn in as few calls as the
// texture changes allow.
#include "engine/render/renderer.h"
#include "render/shaders.h"
#include "render/text_cache.h"
#include "render/texture_cache.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine::render {

class UiPainter : public Painter {
public:
    UiPainter(const Gl& gl, const UiProgram& program, TextureCache& textures, TextCache& texts);
    ~UiPainter() override;
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Starts 2D drawing over the frame (no depth, blending on).
    void begin(int width, int height, float scale, std::uint64_t frame);
    // Draws what is gathered.
    void flush();

    int width() const override { return width_; }
    int height() const override { return height_; }
    float scale() const override { return scale_; }
    void fillRect(const ScreenRect& rect, Color color) override;
    void frameRect(const ScreenRect& rect, Color color, float thickness) override;
    void fillCircle(glm::vec2 centre, float radius, Color color) override;
    void sprite(const ScreenRect& rect, const std::shared_ptr<Sprite>& sprite, Color color, float fill) override;
    void text(const ScreenRect& rect, std::string_view text, float pixelSize, Color color, TextAlign align) override;

    // The quad `rect` showing the part `uv` (u0, v0, u1, v1) of `texture`.
    void quad(GLuint texture, const ScreenRect& rect, glm::vec4 uv, Color color);

    int drawCalls = 0;
    int elements = 0;

private:
    struct UiVertex {
        float x, y, u, v, r, g, b, a;
    };
    const Gl& gl_;
    const UiProgram& program_;
    TextureCache& textures_;
    TextCache& texts_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::size_t capacity_ = 0;  // vertices the buffer holds
    std::vector<UiVertex> vertices_;
    GLuint texture_ = 0;
    int width_ = 0;
    int height_ = 0;
    float scale_ = 1.0f;
    std::uint64_t frame_ = 0;
};

}  // namespace engine::render
