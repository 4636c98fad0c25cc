#include "render/scene_target.h"

namespace engine::render {

SceneTarget::~SceneTarget() { release(); }

void SceneTarget::release() {
    if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
    if (color_) gl_.DeleteRenderbuffers(1, &color_);
    if (depth_) gl_.DeleteRenderbuffers(1, &depth_);
    framebuffer_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

bool SceneTarget::bind(int width, int height, std::string* error) {
    if (framebuffer_ && width == width_ && height == height_) {
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    release();
    gl_.GenFramebuffers(1, &framebuffer_);
    gl_.GenRenderbuffers(1, &color_);
    gl_.GenRenderbuffers(1, &depth_);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, color_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "the lower-resolution scene target is not complete";
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void SceneTarget::present(GLuint window, int width, int height) const {
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    gl_.BlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, window);
}

} // namespace engine::render
