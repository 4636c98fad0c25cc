#pragma once
// The 3D part of a frame: every enabled MeshRenderer, RigRenderer and burning
// Flash of the active objects, through the first active, enabled Camera.
// Shadows from the sun first (two maps: the whole level's still shapes, drawn
// again only when they change, and the moving ones about the view, every
// frame: the figures, and any other shape for a while after it last moved),
// then opaque shapes (those outside the view
// left out; a rigged figure too far off to show its parts' detail drawn as
// one box per part), the sky behind them, see-through ones from far to near, then
// flashes (and the shots' flashes, tracers and puffs) added on top.
#include "engine/render/renderer.h"
#include "render/lighting.h"
#include "render/mesh_cache.h"
#include "render/shaders.h"
#include "render/texture_cache.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class ShotEffects;
}

namespace engine::render {

class ScenePass {
public:
    ScenePass(const Gl& gl, RenderApi api, const MeshProgram& program, MeshCache& meshes, TextureCache& textures);
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    // The camera the frame is drawn through, or null.
    static const Camera* activeCamera(const World& world);
    // World to clip space through `camera` for a frame of `width` x `height`.
    static glm::mat4 viewProjection(const Camera& camera, int width, int height);
    // What the scene's target is cleared to before draw(): the sky's flat lowest colour.
    glm::vec3 background() const { return sky_.background(); }
    // Draws the shapes through `camera` into `target`, a framebuffer of `width` x `height`.
    void draw(const World& world, const Camera& camera, GLuint target, int width, int height, RenderStats& stats);

private:
    struct Item {
        const GpuMesh* mesh = nullptr;
        GLuint texture = 0;
        float distance = 0.0f;    // from the camera, for ordering see-through shapes
        float depthOrder = 0.0f;  // opaque shapes: their group's place, near to far
        InstanceData data;
    };
    void gather(const World& world);
    // One instance: kept when seen or when it casts a shadow into the view;
    // `moving` (a figure's part) casts into the moving figures' map.
    void add(const GpuMesh& mesh, GLuint texture, const glm::mat4& model, glm::vec4 color, float emissive, float tiling,
             bool moving = false);
    // Draws the still casters' map, fit to their bounds, unless it already holds them.
    void drawStillShadows(std::size_t firstInstance, RenderStats& stats);
    // The live flashes, tracers and puffs of `effects`, added to the flashes (shot_effects_pass.cpp).
    void gatherShotEffects(const ShotEffects& effects, glm::vec3 eye);
    void addFlash(const GpuMesh& mesh, const glm::mat4& model, glm::vec4 color, float emissive, glm::vec3 eye);
    // Shapes of the same mesh and texture next to each other in `items` go in one instanced call.
    void drawItems(const std::vector<Item>& items, std::size_t firstInstance, RenderStats& stats);

    const Gl& gl_;
    const MeshProgram& program_;
    MeshCache& meshes_;
    TextureCache& textures_;
    ShadowMap shadows_, movingShadows_;
    Sky sky_;
    std::vector<Item> opaque_, blended_, flashes_, casters_, movingCasters_;
    std::uint64_t stillKey_ = 0;  // what the still casters' map was drawn from (0: nothing yet)
    // Where each plain shape stood last frame, to tell the moving ones.
    struct Placement {
        glm::mat4 at{1.0f};
        std::uint64_t seen = 0;   // frame last drawn
        std::uint64_t moved = 0;  // frame it last stood somewhere new
    };
    bool moved(const void* shape, const glm::mat4& at);
    std::unordered_map<const void*, Placement> placements_;
    std::uint64_t frame_ = 0;
    std::array<glm::vec4, 6> planes_{};
    glm::vec3 eye_{0.0f}, focus_{0.0f};
    bool shadowsOn_ = false;
    float blockDistance_ = 0.0f;  // figures farther from the eye are drawn a box a part
    int culled_ = 0, blockFigures_ = 0;
    std::vector<InstanceData> instances_;
    GLuint instanceBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;
};

}  // namespace engine::render
