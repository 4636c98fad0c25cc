#include "render/shaders.h"

#include <algorithm>
#include <vector>

namespace engine::render {

namespace {

const char* versionLine(RenderApi api) {
    return api == RenderApi::GLES30 ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

// Per shape (instanced): its model matrix, the matrix for its normals, its
// colour, above 0 its brightness as an unlit flash, and above 0 the metres
// its texture repeats over, laid on it in world space (ground, walls). Per
// vertex: models carry a colour.
//
// One sun casting shadows plus a sky/ground ambient and a soft highlight,
// fading into the horizon's colour with distance: enough to read shapes
// without any light set up in the scene. The shapes are faceted, so the light
// of a face is worked out at its corners: a software renderer spends most of a
// frame per pixel, where only the texture, the shadow look-ups and the fog are
// left. The shadow maps are orthographic, so their coordinates need no divide.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
layout(location = 10) in vec4 aColor;
layout(location = 11) in float aEmissive;
layout(location = 12) in float aTiling;
layout(location = 13) in vec3 aVertexColor;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform mat4 uMovingShadowMatrix;
uniform vec3 uLightDir;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCameraPos;
out vec2 vUv;
out vec4 vColor;
out float vEmissive;
out vec3 vAmbient;
out vec2 vLight;  // the sun's diffuse share, the highlight's
out vec3 vToEye;
out vec3 vShadow;
out vec3 vMovingShadow;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vUv = aUv;
    if (aTiling > 0.0) {
        vec3 m = abs(n);
        vUv = (m.y >= m.x && m.y >= m.z ? world.xz : (m.x >= m.z ? world.zy : world.xy)) / aTiling;
    }
    vColor = aColor * vec4(aVertexColor, 1.0);
    vEmissive = aEmissive;
    vToEye = uCameraPos - world.xyz;
    float diffuse = max(dot(n, uLightDir), 0.0);
    // The highlight's power of 32 as five squarings, cheaper than pow.
    float h = max(dot(n, normalize(uLightDir + normalize(vToEye))), 0.0);
    h *= h;
    h *= h;
    h *= h;
    h *= h;
    float highlight = diffuse > 0.0 ? h * h * 0.15 : 0.0;
    vLight = vec2(diffuse, highlight);
    vAmbient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vShadow = (uShadowMatrix * world).xyz * 0.5 + 0.5;
    vMovingShadow = (uMovingShadowMatrix * world).xyz * 0.5 + 0.5;
    gl_Position = uViewProjection * world;
}
)";

// The sun's share is the lower of the still casters' map and the moving
// figures' one; beyond either map's square its edge (kept clear) says lit.
constexpr const char* kMeshFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vAmbient;
in vec2 vLight;
in vec3 vToEye;
in vec3 vShadow;
in vec3 vMovingShadow;
uniform sampler2D uBaseMap;
uniform highp sampler2DShadow uShadowMap;
uniform highp sampler2DShadow uMovingShadowMap;
uniform float uShadowStrength;
uniform vec3 uLightColor;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    vec4 base = texture(uBaseMap, vUv) * vColor;
    float sun = mix(1.0, min(texture(uShadowMap, vShadow), texture(uMovingShadowMap, vMovingShadow)), uShadowStrength);
    vec3 lit = base.rgb * (vAmbient + uLightColor * (vLight.x * sun)) + uLightColor * (vLight.y * sun);
    float clear = exp(-dot(vToEye, vToEye) * (uFogDensity * uFogDensity));
    fragColor = vec4(mix(uFogColor, lit, clear), base.a);
}
)";

// Flashes: as bright as the colour goes without losing its hue.
constexpr const char* kGlowFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vEmissive;
uniform sampler2D uBaseMap;
out vec4 fragColor;
void main() {
    vec4 base = texture(uBaseMap, vUv) * vColor;
    vec3 glow = base.rgb * vEmissive;
    fragColor = vec4(glow / max(1.0, max(glow.r, max(glow.g, glow.b))), base.a);
}
)";

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

GLuint compile(const Gl& gl, GLenum type, RenderApi api, const char* body, std::string* error) {
    const GLuint shader = gl.CreateShader(type);
    const GLchar* parts[2] = {versionLine(api), body};
    gl.ShaderSource(shader, 2, parts, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<GLchar> log(static_cast<std::size_t>(std::max(length, 1)));
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader does not compile for " +
             toString(api) + ": " + log.data();
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace

GLuint linkProgram(const Gl& gl, RenderApi api, const char* vertex, const char* fragment, const char* name,
                   std::string* error) {
    const GLuint vs = compile(gl, GL_VERTEX_SHADER, api, vertex, error);
    if (!vs) return 0;
    const GLuint fs = compile(gl, GL_FRAGMENT_SHADER, api, fragment, error);
    if (!fs) {
        gl.DeleteShader(vs);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<GLchar> log(static_cast<std::size_t>(std::max(length, 1)));
    gl.GetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    *error = std::string(name) + " program does not link: " + log.data();
    gl.DeleteProgram(program);
    return 0;
}

bool buildMeshProgram(const Gl& gl, RenderApi api, MeshProgram& out, std::string* error) {
    out.id = linkProgram(gl, api, kMeshVertex, kMeshFragment, "shape", error);
    if (!out.id) return false;
    out.glow = linkProgram(gl, api, kMeshVertex, kGlowFragment, "flash", error);
    if (!out.glow) return false;
    out.glowViewProjection = gl.GetUniformLocation(out.glow, "uViewProjection");
    out.glowBaseMap = gl.GetUniformLocation(out.glow, "uBaseMap");
    auto at = [&](const char* name) { return gl.GetUniformLocation(out.id, name); };
    out.viewProjection = at("uViewProjection");
    out.baseMap = at("uBaseMap");
    out.lightDir = at("uLightDir");
    out.lightColor = at("uLightColor");
    out.skyColor = at("uSkyColor");
    out.groundColor = at("uGroundColor");
    out.cameraPos = at("uCameraPos");
    out.shadowMatrix = at("uShadowMatrix");
    out.shadowMap = at("uShadowMap");
    out.movingShadowMatrix = at("uMovingShadowMatrix");
    out.movingShadowMap = at("uMovingShadowMap");
    out.shadowStrength = at("uShadowStrength");
    out.fogColor = at("uFogColor");
    out.fogDensity = at("uFogDensity");
    return true;
}

bool buildUiProgram(const Gl& gl, RenderApi api, UiProgram& out, std::string* error) {
    out.id = linkProgram(gl, api, kUiVertex, kUiFragment, "interface", error);
    if (!out.id) return false;
    out.projection = gl.GetUniformLocation(out.id, "uProjection");
    out.texture = gl.GetUniformLocation(out.id, "uTexture");
    return true;
}

}  // namespace engine::render
