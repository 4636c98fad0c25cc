#pragma once
// The outdoor light of a scene seen through a camera: a sun that casts
// shadows (a depth map drawn from the sun over the ground around the view)
// and the sky behind everything (a gradient from the horizon up, the sun's
// disc and glow). Fog in the shape shader fades to the horizon's colour.
#include "engine/render/renderer.h"
#include "render/gl_api.h"

#include <glm/glm.hpp>

#include <string>

namespace engine::render {

struct Sunlight {
    glm::vec3 towardsSun;
    glm::vec3 sunColor;
    glm::vec3 skyAmbient, groundAmbient;
    glm::vec3 horizon, zenith, below;  // the sky's colours
    float fogDensity;                  // per metre
};
// The one light every scene has.
const Sunlight& sunlight();

class ShadowMap {
public:
    ShadowMap(const Gl& gl, RenderApi api, int size);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // False (and no shadows) when the driver has no depth texture target.
    bool ready() const { return framebuffer_ != 0 && program_ != 0; }
    // Binds the depth target for casters seen from the sun over a square of
    // `reach` metres around `focus`; draw the casters with program() and
    // lightViewProjection(), then end().
    void begin(glm::vec3 focus, float reach);
    // The same over the whole world box `low` to `high`, fit to it as the sun sees it.
    void begin(glm::vec3 low, glm::vec3 high);
    // Binds `target` (the framebuffer the scene is drawn into) with a viewport of `width` x `height`.
    void end(GLuint target, int width, int height);
    GLuint program() const { return program_; }
    GLint viewProjectionLocation() const { return viewProjection_; }
    const glm::mat4& lightViewProjection() const { return lightViewProjection_; }
    GLuint texture() const { return texture_; }
    const std::string& error() const { return error_; }

private:
    void bind(const glm::mat4& lightViewProjection);

    const Gl& gl_;
    int size_;
    GLuint framebuffer_ = 0, texture_ = 0, program_ = 0;
    GLint viewProjection_ = -1;
    glm::mat4 lightViewProjection_{1.0f};
    std::string error_;
};

class Sky {
public:
    Sky(const Gl& gl, RenderApi api);
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;
    // Fills every pixel still at the far plane (draw it after opaque shapes)
    // seen from `eye` through `viewProjection`, in a target of `width` x
    // `height`, down to where the sky below the horizon turns one flat
    // colour: the rows beneath are left to the clear, background().
    void draw(const glm::mat4& viewProjection, glm::vec3 eye, int width, int height);
    // The colour to clear a scene to before drawing: the sky's lowest,
    // flat part (what draw() leaves out), or a plain sky's when there is no
    // sky to draw.
    glm::vec3 background() const;

private:
    const Gl& gl_;
    GLuint program_ = 0, vao_ = 0;
    GLint inverse_ = -1, eye_ = -1, towardsSun_ = -1, sunColor_ = -1, horizon_ = -1, zenith_ = -1, below_ = -1;
};

}  // namespace engine::render
