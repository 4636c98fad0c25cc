#pragma once
// The renderer's shape, flash and interface programs, written once in the GLSL that OpenGL
// 3.3 core and OpenGL ES 3.0 share; only the version line differs.
#include "engine/render/renderer.h"
#include "render/gl_api.h"

#include <string>

namespace engine::render {

// Lit shapes, and with an emissive strength above 0 bright unlit ones (the
// glow program, same vertices), drawn instanced: each shape's matrices,
// colour and emissive strength are vertex attributes from location
// kFirstInstanceAttribute on (see InstanceData).
inline constexpr GLuint kFirstInstanceAttribute = 3;
struct InstanceData {
    float model[16];
    float normal[9];
    float color[4];
    float emissive;
    float tiling = 0.0f;
};
// Models' per-vertex colour, after the instance attributes.
inline constexpr GLuint kVertexColorAttribute = 13;
struct MeshProgram {
    GLuint id = 0;
    GLint viewProjection = -1, baseMap = -1;
    GLint lightDir = -1, lightColor = -1, skyColor = -1, groundColor = -1, cameraPos = -1;
    GLint shadowMatrix = -1, shadowMap = -1, movingShadowMatrix = -1, movingShadowMap = -1;
    GLint shadowStrength = -1, fogColor = -1, fogDensity = -1;
    GLuint glow = 0;
    GLint glowViewProjection = -1, glowBaseMap = -1;
};

// Textured, coloured 2D quads in window pixels.
struct UiProgram {
    GLuint id = 0;
    GLint projection = -1, texture = -1;
};

// A program from GLSL bodies (the version line is added); 0 with *error
// holding the compiler's or linker's message.
GLuint linkProgram(const Gl& gl, RenderApi api, const char* vertex, const char* fragment, const char* name,
                   std::string* error);

// False with *error holding the compiler's or linker's message.
bool buildMeshProgram(const Gl& gl, RenderApi api, MeshProgram& out, std::string* error);
bool buildUiProgram(const Gl& gl, RenderApi api, UiProgram& out, std::string* error);

}  // namespace engine::render
