/*
 * Owns an offscreen colour texture and depth buffer that bind() makes at the asked size and keeps
 * until the size changes, and present() then samples to fill the window. The program is linked
 * once in the constructor; if that fails, the stored message comes back from every bind(). A frame
 * runs bind(), the scene's drawing, then present(), which reads the size and texture bind() left.
 */
#include "render/scene_target.h"

#include "render/shaders.h"

namespace engine::render {

namespace {

// One triangle over the window; each pixel reads the target where it falls.
constexpr const char* kStretchVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID & 1) == 1 ? 1.0 : -1.0, (gl_VertexID & 2) == 2 ? 1.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uScene, vUv).rgb, 1.0);
}
)";

}  // namespace

SceneTarget::SceneTarget(const Gl& gl, RenderApi api) : gl_(gl) {
    program_ = linkProgram(gl_, api, kStretchVertex, kStretchFragment, "stretch", &programError_);
    // The stretch has no vertex attributes, but a core profile still needs a vertex array bound to
    // draw.
    if (program_) gl_.GenVertexArrays(1, &vao_);
}

SceneTarget::~SceneTarget() {
    release();
    if (vao_) gl_.DeleteVertexArrays(1, &vao_);
    if (program_) gl_.DeleteProgram(program_);
}

void SceneTarget::release() {
    if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
    if (color_) gl_.DeleteTextures(1, &color_);
    if (depth_) gl_.DeleteRenderbuffers(1, &depth_);
    framebuffer_ = color_ = depth_ = 0;
    width_ = height_ = 0;
    // Neither filter constant is 0, so the next present() sets the filters on the new texture,
    // whose default minifying filter would want mipmaps it doesn't have.
    filter_ = 0;
}

bool SceneTarget::bind(int width, int height, std::string* error) {
    if (!program_) {
        *error = programError_;
        return false;
    }
    // Same size: only the binding changes, and the last frame's contents stay until the caller
    // clears them.
    if (framebuffer_ && width == width_ && height == height_) {
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    release();
    gl_.GenTextures(1, &color_);
    gl_.BindTexture(GL_TEXTURE_2D, color_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    gl_.GenRenderbuffers(1, &depth_);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_.GenFramebuffers(1, &framebuffer_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "the lower-resolution scene target is not complete";
        // Zeroes the handles too, so the next bind() builds afresh rather than reusing a half-made
        // target.
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void SceneTarget::present(GLuint window, int width, int height) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, window);
    gl_.Viewport(0, 0, width, height);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.DepthMask(GL_FALSE);
    gl_.UseProgram(program_);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, color_);
    // A stretch by a whole number keeps every scene pixel a square block
    // with the nearest texel, about a third cheaper on a software renderer
    // than blending four; any other stretch blends, so no column or row of
    // blocks comes out wider than its neighbours.
    const bool whole = width % width_ == 0 && height % height_ == 0 && width / width_ == height / height_;
    // From 640x360, a 1280x720 window is 2 times both ways and takes nearest; 1280x800 leaves 80
    // rows over and takes linear.
    const GLint filter = whole ? GL_NEAREST : GL_LINEAR;
    if (filter != filter_) {
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        filter_ = filter;
    }
    gl_.BindVertexArray(vao_);
    // Vertex ids 0 to 3 give the corners (-1,-1), (1,-1), (-1,1) and (1,1), with no buffer to
    // read.
    gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_.BindVertexArray(0);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    // Clearing depth obeys this mask, so it goes back on; depth test, blending and culling stay
    // off for the caller.
    gl_.DepthMask(GL_TRUE);
}

}  // namespace engine::render
