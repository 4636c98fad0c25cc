// The shots' effects in the 3D pass: flashes and puffs as spheres that fade
// (puffs grow as they go), tracers as thin boxes from muzzle to end; all
// drawn with the bright, additive flashes.
#include "engine/render/shot_effects.h"
#include "render/scene_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace engine::render {

namespace {
constexpr float kEffectGlow = 2.5f;  // brightness over the colour
glm::vec4 toVec(Color c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

// The mesh is kept by address, so it must stay in place until the queued flashes are drawn.
void ScenePass::addFlash(const GpuMesh& mesh, const glm::mat4& model, glm::vec4 color, float emissive, glm::vec3 eye) {
    Item item;
    item.mesh = &mesh;
    item.texture = textures_.white();
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, such
    // as a tracer's long thin box.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    std::copy_n(glm::value_ptr(model), 16, item.data.model);
    std::copy_n(glm::value_ptr(normal), 9, item.data.normal);
    std::copy_n(glm::value_ptr(color), 4, item.data.color);
    item.data.emissive = emissive;
    item.distance = glm::length(glm::vec3(model[3]) - eye);
    flashes_.push_back(item);
}

void ScenePass::gatherShotEffects(const ShotEffects& fx, glm::vec3 eye) {
    for (const ShotEffects::Effect& e : fx.effects()) {
        if (!e.live()) continue;
        const float t = e.progress();
        glm::vec4 color = toVec(fx.colorOf(e.kind));
        // Opacity falls in a straight line with progress: at t = 0.25 three quarters of the
        // colour's alpha remain.
        color.a *= 1.0f - t;
        glm::vec3 scale{1.0f};
        if (e.kind == ShotEffects::Kind::Tracer) {
            const glm::vec3 d = e.to - e.from;
            const float length = glm::length(d);
            // Too short to have a dependable direction; this also avoids dividing by zero below.
            if (!(length > 0.01f)) continue;
            const glm::vec3 dir = d / length;
            // The up vector must not be parallel to the direction, or the rotation is undefined,
            // so near-vertical shots use x instead.
            const glm::vec3 up = std::abs(dir.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
            const GpuMesh& mesh = meshes_.get(Shape::Box, {fx.tracerWidth, fx.tracerWidth, length}, &scale);
            // The box is centred on its origin, so it goes to the midpoint with its z axis turned
            // along the shot. From (0, 1, 0) to (0, 1, 10) the centre is (0, 1, 5) and the length
            // 10.
            const glm::mat4 model = glm::scale(
                glm::translate(glm::mat4(1.0f), e.from + d * 0.5f) * glm::mat4_cast(glm::quatLookAtLH(dir, up)), scale);
            addFlash(mesh, model, color, kEffectGlow, eye);
            continue;
        }
        const bool flash = e.kind == ShotEffects::Kind::Flash;
        // A flash keeps its size, while a puff grows to 2.5 times its own: at t = 0.5 the factor
        // is 1.75.
        const float size = (flash ? fx.flashSize : fx.impactSize) * (flash ? 1.0f : 1.0f + 1.5f * t);
        const GpuMesh& mesh = meshes_.get(Shape::Sphere, glm::vec3(size), &scale);
        addFlash(mesh, glm::scale(glm::translate(glm::mat4(1.0f), e.from), scale), color,
                 flash ? kEffectGlow * 1.5f : 1.0f, eye);
    }
}

}  // namespace engine::render
