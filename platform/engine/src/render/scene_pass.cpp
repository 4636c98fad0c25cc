#include "render/scene_pass.h"

#include "engine/effects.h"
#include "engine/render_components.h"
#include "engine/shot_effects.h"
#include "engine/world.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::render {

namespace {

// A sun high up behind the usual camera position, and a sky above a ground.
const glm::vec3 kTowardsSun = glm::normalize(glm::vec3(0.35f, 0.85f, -0.4f));
const glm::vec3 kSunColor{0.75f, 0.72f, 0.66f};
const glm::vec3 kSkyAmbient{0.42f, 0.46f, 0.52f};
const glm::vec3 kGroundAmbient{0.22f, 0.20f, 0.18f};

constexpr float kOpaqueAlpha = 0.999f;

glm::vec4 toVec(Color c) { return {c.r, c.g, c.b, c.a}; }

} // namespace

ScenePass::ScenePass(const Gl& gl, const MeshProgram& program, MeshCache& meshes, TextureCache& textures)
    : gl_(gl), program_(program), meshes_(meshes), textures_(textures) {
    gl_.GenBuffers(1, &instanceBuffer_);
}

ScenePass::~ScenePass() { gl_.DeleteBuffers(1, &instanceBuffer_); }

const Camera* ScenePass::activeCamera(const World& world) {
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy() || o->removalPending()) continue;
        for (const auto& c : o->components())
            if (auto* camera = dynamic_cast<const Camera*>(c.get()); camera && camera->enabled()) return camera;
    }
    return nullptr;
}

glm::mat4 ScenePass::viewProjection(const Camera& camera, int width, int height) {
    const SceneObject& eyeObject = camera.object();
    const glm::vec3 eye = eyeObject.worldPosition();
    const glm::quat turn = eyeObject.worldRotation();
    // Left-handed, like the transforms: +x right, +y up, +z forward.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float nearClip = std::max(camera.nearClip, 0.001f);
    const float farClip = std::max(camera.farClip, nearClip * 2.0f);
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
    const glm::mat4 projection = glm::perspectiveLH_NO(fov, aspect, nearClip, farClip);
    return projection * glm::lookAtLH(eye, eye + turn * kForward, turn * kUp);
}

void ScenePass::gather(const World& world, glm::vec3 eye) {
    opaque_.clear();
    blended_.clear();
    flashes_.clear();
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy() || o->removalPending()) continue;
        for (const auto& c : o->components()) {
            if (!c->enabled()) continue;
            Item item;
            glm::vec3 scale{1.0f};
            glm::vec4 color{1.0f};
            float emissive = 0.0f;
            if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
                item.mesh = &meshes_.get(mr->shapeKind(), mr->size, &scale);
                color = toVec(mr->color);
                std::shared_ptr<Sprite> baseMap;
                if (const Material* m = mr->material.get()) {
                    color *= toVec(m->baseColor);
                    baseMap = m->GetTexture("_BaseMap").shared();
                }
                item.texture = textures_.sprite(baseMap);
            } else if (auto* flash = dynamic_cast<const Flash*>(c.get()); flash && flash->burning()) {
                item.mesh = &meshes_.get(flash->shape, flash->size * flash->sizeFactor(), &scale);
                color = toVec(flash->color);
                color.a *= flash->opacity();
                item.texture = textures_.white();
                emissive = std::max(flash->intensity, 0.001f);
            } else if (auto* fx = dynamic_cast<const ShotEffects*>(c.get())) {
                gatherShotEffects(*fx, eye);
                continue;
            } else {
                continue;
            }
            const glm::mat4 model = glm::scale(o->worldMatrix(), scale);
            const glm::mat3 linear(model);
            if (!(std::abs(glm::determinant(linear)) > 1e-12f)) continue;  // flat or broken: nothing to see
            const glm::mat3 normal = glm::transpose(glm::inverse(linear));
            std::copy_n(glm::value_ptr(model), 16, item.data.model);
            std::copy_n(glm::value_ptr(normal), 9, item.data.normal);
            std::copy_n(glm::value_ptr(color), 4, item.data.color);
            item.data.emissive = emissive;
            item.distance = glm::length(glm::vec3(model[3]) - eye);
            if (emissive > 0.0f)
                flashes_.push_back(item);
            else
                (color.a < kOpaqueAlpha ? blended_ : opaque_).push_back(item);
        }
    }
    // Opaque shapes in any order: grouped, for the fewest calls. The others
    // from far to near, grouped only where that order allows.
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.texture < b.texture;
    });
    auto farFirst = [](const Item& a, const Item& b) { return a.distance > b.distance; };
    std::sort(blended_.begin(), blended_.end(), farFirst);
    std::sort(flashes_.begin(), flashes_.end(), farFirst);

    instances_.clear();
    for (const auto* list : {&opaque_, &blended_, &flashes_})
        for (const Item& item : *list) instances_.push_back(item.data);
}

void ScenePass::draw(const World& world, const Camera& camera, int width, int height, RenderStats& stats) {
    const glm::vec3 eye = camera.object().worldPosition();
    gather(world, eye);
    const glm::mat4 viewProjection = ScenePass::viewProjection(camera, width, height);

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LESS);
    gl_.DepthMask(GL_TRUE);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    // The shapes wind counter-clockwise about their outward normals; in a
    // left-handed view that shows on screen as clockwise.
    gl_.FrontFace(GL_CW);
    gl_.Disable(GL_BLEND);
    gl_.UseProgram(program_.id);
    gl_.UniformMatrix4fv(program_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    gl_.Uniform3fv(program_.lightDir, 1, glm::value_ptr(kTowardsSun));
    gl_.Uniform3fv(program_.lightColor, 1, glm::value_ptr(kSunColor));
    gl_.Uniform3fv(program_.skyColor, 1, glm::value_ptr(kSkyAmbient));
    gl_.Uniform3fv(program_.groundColor, 1, glm::value_ptr(kGroundAmbient));
    gl_.Uniform3fv(program_.cameraPos, 1, glm::value_ptr(eye));
    gl_.Uniform1i(program_.baseMap, 0);
    gl_.ActiveTexture(GL_TEXTURE0);

    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    if (instances_.size() > instanceCapacity_) {
        instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(InstanceData)), nullptr,
                       GL_DYNAMIC_DRAW);
    }
    if (!instances_.empty())
        gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData)),
                          instances_.data());

    drawItems(opaque_, 0, stats);
    gl_.Enable(GL_BLEND);
    gl_.DepthMask(GL_FALSE);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawItems(blended_, opaque_.size(), stats);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    drawItems(flashes_, opaque_.size() + blended_.size(), stats);
    gl_.DepthMask(GL_TRUE);
    gl_.BindVertexArray(0);

    stats.shapes = static_cast<int>(opaque_.size() + blended_.size());
    stats.flashes = static_cast<int>(flashes_.size());
}

void ScenePass::drawItems(const std::vector<Item>& items, std::size_t firstInstance, RenderStats& stats) {
    struct Attribute {
        GLint size;
        std::size_t offset;
    };
    static const Attribute kAttributes[] = {
        {4, offsetof(InstanceData, model)},
        {4, offsetof(InstanceData, model) + 4 * sizeof(float)},
        {4, offsetof(InstanceData, model) + 8 * sizeof(float)},
        {4, offsetof(InstanceData, model) + 12 * sizeof(float)},
        {3, offsetof(InstanceData, normal)},
        {3, offsetof(InstanceData, normal) + 3 * sizeof(float)},
        {3, offsetof(InstanceData, normal) + 6 * sizeof(float)},
        {4, offsetof(InstanceData, color)},
        {1, offsetof(InstanceData, emissive)},
    };
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    for (std::size_t first = 0; first < items.size();) {
        std::size_t end = first + 1;
        while (end < items.size() && items[end].mesh == items[first].mesh && items[end].texture == items[first].texture)
            ++end;
        const GpuMesh& mesh = *items[first].mesh;
        gl_.BindVertexArray(mesh.vao);
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // No base instance in OpenGL 3.3 or ES 3.0: the attributes point at the group instead.
        const std::size_t base = (firstInstance + first) * sizeof(InstanceData);
        GLuint location = kFirstInstanceAttribute;
        for (const Attribute& a : kAttributes) {
            gl_.EnableVertexAttribArray(location);
            gl_.VertexAttribPointer(location, a.size, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(base + a.offset));
            gl_.VertexAttribDivisor(location, 1);
            ++location;
        }
        gl_.BindTexture(GL_TEXTURE_2D, items[first].texture);
        gl_.DrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr,
                                  static_cast<GLsizei>(end - first));
        ++stats.drawCalls;
        first = end;
    }
}

} // namespace engine::render
