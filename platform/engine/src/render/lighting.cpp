#include "render/lighting.h"

#include "render/shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace engine::render {

const Sunlight& sunlight() {
    // A late-afternoon sun behind the usual camera's left shoulder, so the
    // faces the camera sees are lit and the shadows fall into the view.
    static const Sunlight light{
        glm::normalize(glm::vec3(-0.45f, 0.62f, -0.64f)),
        {1.0f, 0.9f, 0.74f},
        {0.38f, 0.44f, 0.54f},
        {0.24f, 0.21f, 0.17f},
        {0.78f, 0.8f, 0.78f},
        {0.27f, 0.47f, 0.75f},
        {0.46f, 0.44f, 0.4f},
        0.0085f,
    };
    return light;
}

namespace {

// Casters: only where they are, seen from the sun.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";
constexpr const char* kDepthFragment = R"(
void main() {}
)";

// One triangle over the screen at the far plane; each pixel looks along its
// own view ray. The far plane's points, before their divide, are linear over
// the screen, and so is the ray from the eye to them when scaled by the same
// w: the corners' rays interpolate exactly, and a pixel only normalises.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vRay = far.xyz - uEye * far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
constexpr const char* kSkyFragment = R"(
const float kBelowRamp = 6.0;
in vec3 vRay;
uniform vec3 uTowardsSun;
uniform vec3 uSunColor;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uBelow;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    vec3 sky = dir.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(dir.y)) : mix(uHorizon, uBelow, min(-dir.y * kBelowRamp, 1.0));
    float sun = max(dot(dir, uTowardsSun), 0.0);
    // The glow is sun^24, multiplied out: a power is a logarithm and an
    // exponential per pixel on a software renderer.
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4;
    sky += uSunColor * (smoothstep(0.9994, 0.9997, sun) * 1.5 + s8 * s8 * s8 * 0.35);
    fragColor = vec4(min(sky, vec3(1.0)), 1.0);
}
)";

// Below the horizon the sky fades to its lowest colour by a sixth of the way
// down (kBelowRamp in the shader), then stays that colour: rows seeing only
// that are the clear's. A full-screen pass costs a software renderer about
// as much per pixel covered as the shapes do, even where the depth test
// turns the pixel away.
constexpr float kFlatBelow = -1.0f / 6.0f;
// Rows and columns of view rays tried for the lowest row that sees above it.
constexpr int kSkyRows = 48;
constexpr int kSkyColumns = 9;
const glm::vec3 kPlainSky{0.55f, 0.68f, 0.80f};  // with no sky program: a clear blue

// The lowest of `rows` bands of the target whose rays reach above
// kFlatBelow, counted from the bottom: `rows` when none does.
int lowestSkyRow(const glm::mat4& inverse, glm::vec3 eye, int rows) {
    for (int row = 0; row < rows; ++row) {
        // The band's lower edge: a ray there reaching higher means the band does too.
        const float y = -1.0f + 2.0f * static_cast<float>(row + 1) / static_cast<float>(rows);
        for (int column = 0; column < kSkyColumns; ++column) {
            const float x = -1.0f + 2.0f * static_cast<float>(column) / static_cast<float>(kSkyColumns - 1);
            const glm::vec4 far = inverse * glm::vec4(x, y, 1.0f, 1.0f);
            const glm::vec3 ray = glm::vec3(far) - eye * far.w;
            const float length = glm::length(ray);
            if (length > 0.0f && ray.y / length >= kFlatBelow) return row;
        }
    }
    return rows;
}

}  // namespace

ShadowMap::ShadowMap(const Gl& gl, RenderApi api, int size) : gl_(gl), size_(size) {
    program_ = linkProgram(gl_, api, kDepthVertex, kDepthFragment, "shadow", &error_);
    if (!program_) return;
    viewProjection_ = gl_.GetUniformLocation(program_, "uViewProjection");
    gl_.GenTextures(1, &texture_);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                   nullptr);
    // One texel compared, not four: a texel is a few centimetres, finer than
    // a pixel of the scene at its usual distance, and a software renderer
    // pays for every comparison.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    gl_.GenFramebuffers(1, &framebuffer_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    gl_.DrawBuffers(1, &none);
    const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error_ = "the shadow map's depth target is not complete";
        gl_.DeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
}

ShadowMap::~ShadowMap() {
    if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
    if (texture_) gl_.DeleteTextures(1, &texture_);
    if (program_) gl_.DeleteProgram(program_);
}

void ShadowMap::begin(glm::vec3 focus, float reach) {
    const glm::vec3 towards = sunlight().towardsSun;
    // Snapped to whole texels, so shadow edges do not crawl as the view moves.
    const float texel = 2.0f * reach / static_cast<float>(size_);
    glm::mat4 view = glm::lookAtLH(focus + towards * 60.0f, focus, glm::vec3(0, 1, 0));
    glm::vec4 origin = view * glm::vec4(focus, 1.0f);
    const glm::vec2 snap = glm::vec2(origin) - glm::floor(glm::vec2(origin) / texel) * texel;
    view = glm::translate(glm::mat4(1.0f), glm::vec3(-snap, 0.0f)) * view;
    bind(glm::orthoLH_NO(-reach, reach, -reach, reach, 1.0f, 140.0f) * view);
}

void ShadowMap::begin(glm::vec3 low, glm::vec3 high) {
    const glm::vec3 towards = sunlight().towardsSun;
    const glm::vec3 middle = (low + high) * 0.5f;
    const float away = glm::length(high - low) * 0.5f + 1.0f;
    const glm::mat4 view = glm::lookAtLH(middle + towards * away, middle, glm::vec3(0, 1, 0));
    // The box's corners seen from the sun: a square about its middle holds
    // them all, and so every shadow they throw.
    float reach = 0.01f, nearest = away, farthest = away;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner{i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z};
        const glm::vec3 seen(view * glm::vec4(corner, 1.0f));
        reach = std::max({reach, std::abs(seen.x), std::abs(seen.y)});
        nearest = std::min(nearest, seen.z);
        farthest = std::max(farthest, seen.z);
    }
    // One texel more each way: the outermost stay clear.
    reach *= static_cast<float>(size_) / static_cast<float>(size_ - 4);
    bind(glm::orthoLH_NO(-reach, reach, -reach, reach, std::max(nearest - 1.0f, 0.01f), farthest + 1.0f) * view);
}

void ShadowMap::bind(const glm::mat4& lightViewProjection) {
    lightViewProjection_ = lightViewProjection;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.Viewport(0, 0, size_, size_);
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
    // The outermost texels stay clear: looked up beyond the square, the
    // clamped edge says lit.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(1, 1, size_ - 2, size_ - 2);
    gl_.Enable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(2.0f, 4.0f);
    gl_.UseProgram(program_);
    gl_.UniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(lightViewProjection_));
}

void ShadowMap::end(GLuint target, int width, int height) {
    gl_.Disable(GL_POLYGON_OFFSET_FILL);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, target);
    gl_.Viewport(0, 0, width, height);
}

Sky::Sky(const Gl& gl, RenderApi api) : gl_(gl) {
    std::string error;
    program_ = linkProgram(gl_, api, kSkyVertex, kSkyFragment, "sky", &error);
    if (!program_) return;
    gl_.GenVertexArrays(1, &vao_);
    auto at = [&](const char* name) { return gl_.GetUniformLocation(program_, name); };
    inverse_ = at("uInverseViewProjection");
    eye_ = at("uEye");
    towardsSun_ = at("uTowardsSun");
    sunColor_ = at("uSunColor");
    horizon_ = at("uHorizon");
    zenith_ = at("uZenith");
    below_ = at("uBelow");
}

Sky::~Sky() {
    if (vao_) gl_.DeleteVertexArrays(1, &vao_);
    if (program_) gl_.DeleteProgram(program_);
}

glm::vec3 Sky::background() const { return program_ ? sunlight().below : kPlainSky; }

void Sky::draw(const glm::mat4& viewProjection, glm::vec3 eye, int width, int height) {
    if (!program_) return;
    const Sunlight& s = sunlight();
    const glm::mat4 inverse = glm::inverse(viewProjection);
    const int row = lowestSkyRow(inverse, eye, kSkyRows);
    if (row >= kSkyRows) return;  // looking down: the flat colour fills the view
    const int bottom = height * row / kSkyRows;
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(0, bottom, width, height - bottom);
    gl_.UseProgram(program_);
    gl_.UniformMatrix4fv(inverse_, 1, GL_FALSE, glm::value_ptr(inverse));
    gl_.Uniform3fv(eye_, 1, glm::value_ptr(eye));
    gl_.Uniform3fv(towardsSun_, 1, glm::value_ptr(s.towardsSun));
    gl_.Uniform3fv(sunColor_, 1, glm::value_ptr(s.sunColor));
    gl_.Uniform3fv(horizon_, 1, glm::value_ptr(s.horizon));
    gl_.Uniform3fv(zenith_, 1, glm::value_ptr(s.zenith));
    gl_.Uniform3fv(below_, 1, glm::value_ptr(s.below));
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_FALSE);
    gl_.Disable(GL_CULL_FACE);
    gl_.BindVertexArray(vao_);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    gl_.BindVertexArray(0);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Enable(GL_CULL_FACE);
    gl_.DepthMask(GL_TRUE);
    gl_.DepthFunc(GL_LESS);
}

}  // namespace engine::render
