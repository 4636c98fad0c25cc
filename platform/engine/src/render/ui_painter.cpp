/*
 * Collects 2D quads into one vertex list and draws them in as few calls as their order allows. A
 * frame starts with begin, which sets the GL state and the projection; the drawing methods all end
 * in quad, which queues six vertices. Changing texture sends the waiting batch to flush, so later
 * elements still cover earlier ones. The last batch is drawn only by one more flush after the
 * final element.
 */
#include "render/ui_painter.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::render {

UiPainter::UiPainter(const Gl& gl, const UiProgram& program, TextureCache& textures, TextCache& texts)
    : gl_(gl), program_(program), textures_(textures), texts_(texts) {
    gl_.GenVertexArrays(1, &vao_);
    gl_.GenBuffers(1, &vbo_);
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    gl_.EnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so vbo_ has to be bound before the
    // attributes are described.
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, x)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, u)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, r)));
    gl_.BindVertexArray(0);
}

UiPainter::~UiPainter() {
    gl_.DeleteBuffers(1, &vbo_);
    gl_.DeleteVertexArrays(1, &vao_);
}

void UiPainter::begin(int width, int height, float scale, std::uint64_t frame) {
    width_ = width;
    height_ = height;
    scale_ = scale;
    frame_ = frame;
    vertices_.clear();
    texture_ = 0;
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.DepthMask(GL_FALSE);
    gl_.Enable(GL_BLEND);
    // Alpha gets its own factors so that drawing over an opaque target leaves it opaque: 0.5 over
    // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.UseProgram(program_.id);
    // Bottom and top are swapped, which puts (0, 0) at the top left with y growing downwards.
    const glm::mat4 projection = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
    gl_.UniformMatrix4fv(program_.projection, 1, GL_FALSE, glm::value_ptr(projection));
    gl_.Uniform1i(program_.texture, 0);
    gl_.ActiveTexture(GL_TEXTURE0);
}

void UiPainter::flush() {
    if (vertices_.empty()) return;
    gl_.UseProgram(program_.id);
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex));
    if (vertices_.size() > capacity_) {
        // At least doubling keeps reallocations rare: from 600, a batch of 700 vertices makes room
        // for 1200 and one of 1500 for 1500.
        capacity_ = std::max(vertices_.size(), capacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(UiVertex)), nullptr,
                       GL_DYNAMIC_DRAW);
    }
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    // Bound only now, because creating label or sprite textures while quads are queued changes the
    // binding.
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    gl_.BindVertexArray(0);
    ++drawCalls;
    vertices_.clear();
}

void UiPainter::quad(GLuint texture, const ScreenRect& r, glm::vec4 uv, Color c) {
    if (r.w <= 0.0f || r.h <= 0.0f || c.a <= 0.0f) return;
    if (texture != texture_) {
        // The waiting quads belong to the old texture, so they must be drawn before texture_
        // changes.
        flush();
        texture_ = texture;
    }
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    const UiVertex a{x0, y0, uv.x, uv.y, c.r, c.g, c.b, c.a};
    const UiVertex b{x1, y0, uv.z, uv.y, c.r, c.g, c.b, c.a};
    const UiVertex d{x1, y1, uv.z, uv.w, c.r, c.g, c.b, c.a};
    const UiVertex e{x0, y1, uv.x, uv.w, c.r, c.g, c.b, c.a};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    ++elements;
}

void UiPainter::fillRect(const ScreenRect& rect, Color color) { quad(textures_.white(), rect, {0, 0, 1, 1}, color); }

void UiPainter::frameRect(const ScreenRect& r, Color color, float t) {
    // The border is at most half the shorter side: a 100 x 20 box with t = 30 gets 10, and its
    // side strips, then 0 high, are skipped by quad.
    t = std::min({t, r.w * 0.5f, r.h * 0.5f});
    if (t <= 0.0f) return;
    fillRect({r.x, r.y, r.w, t}, color);
    fillRect({r.x, r.y + r.h - t, r.w, t}, color);
    // The sides stop short of the top and bottom strips, so a translucent colour is not blended
    // twice at the corners.
    fillRect({r.x, r.y + t, t, r.h - 2 * t}, color);
    fillRect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, color);
}

void UiPainter::fillCircle(glm::vec2 centre, float radius, Color color) {
    quad(textures_.disc(), {centre.x - radius, centre.y - radius, radius * 2, radius * 2}, {0, 0, 1, 1}, color);
}

void UiPainter::sprite(const ScreenRect& rect, const std::shared_ptr<Sprite>& sprite, Color color, float fill) {
    // std::clamp would let NaN through, so it is turned into 0 first.
    fill = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    // Width and texture are cut together, so the image is cropped rather than squeezed: 200 wide
    // at fill 0.25 shows its left quarter, 50 wide.
    quad(textures_.sprite(sprite), {rect.x, rect.y, rect.w * fill, rect.h}, {0, 0, fill, 1}, color);
}

void UiPainter::text(const ScreenRect& rect, std::string_view text, float pixelSize, Color color, TextAlign align) {
    // Written as a negation so that a NaN size is refused too.
    if (!(pixelSize >= 1.0f) || color.a <= 0.0f) return;
    // A rectangle narrower than one pixel asks for wrap width 0, with which SDL2_ttf breaks lines
    // only at newlines.
    const int wrap = rect.w >= 1.0f ? static_cast<int>(rect.w) : 0;
    const TextTexture* label = texts_.get(text, static_cast<int>(std::lround(pixelSize)), wrap, align, frame_);
    if (!label) return;
    const auto w = static_cast<float>(label->width);
    const auto h = static_cast<float>(label->height);
    // A centred label wider than the rectangle sticks out equally on both sides.
    float x = rect.x + (rect.w - w) * 0.5f;
    if (align == TextAlign::Left) x = rect.x;
    if (align == TextAlign::Right) x = rect.x + rect.w - w;
    const float y = rect.y + (rect.h - h) * 0.5f;
    // Whole pixels keep the glyphs sharp.
    quad(label->texture, {std::round(x), std::round(y), w, h}, {0, 0, 1, 1}, color);
}

}  // namespace engine::render
