#pragma once
// The lower internal resolution: the 3D scene drawn into a smaller colour and
// depth target, then stretched over the window (each pixel a square block
// when the stretch is by a whole number, blended otherwise) before the
// interface is drawn at the window's own size (so text and icons stay
// sharp). On a software renderer or a phone's fill-bound GPU the scene's
// pixels are most of a frame's cost. The stretch is a drawn triangle, not a
// framebuffer blit: Mesa's software blit with filtering costs as much as
// drawing the scene.
#include "engine/render/renderer.h"
#include "render/gl_api.h"

#include <string>

namespace engine::render {

class SceneTarget {
public:
    SceneTarget(const Gl& gl, RenderApi api);
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Binds a target of `width` x `height` (made or resized as needed); false
    // with *error set when the driver cannot make it (draw full size then).
    bool bind(int width, int height, std::string* error);
    GLuint framebuffer() const { return framebuffer_; }
    // Stretches what was drawn over `window` (its framebuffer) of `width` x `height`, and binds it.
    void present(GLuint window, int width, int height);

private:
    void release();
    const Gl& gl_;
    GLuint program_ = 0, vao_ = 0;
    std::string programError_;
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    GLint filter_ = 0;  // the colour's filter, set when the stretch changes
};

}  // namespace engine::render
