/*
 * Puts the render components' data to work: textures found by slot name, shape names turned into
 * kinds and back, and a camera's lens and placement turned into a matrix. The camera's ray and
 * screen methods go through that same matrix, so for one aspect ratio picking and projecting agree
 * with the picture. Screen points run from 0 to 1, with (0, 0) at the top left. The describe()
 * methods tie data names to fields, and registerRenderTypes() hands the types to the registry.
 */
#include "engine/render/render_components.h"

#include "engine/render/hud.h"
#include "engine/render/shot_effects.h"

#include "engine/render/effects.h"
#include "engine/render/model.h"
#include "engine/data/registry.h"
#include "engine/ui/ui_rect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <nlohmann/json.hpp>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

void TextureSlot::describe(RecordBuilder<TextureSlot>& r) {
    r.field("name", &TextureSlot::name).field("texture", &TextureSlot::texture);
}

// Replaces the texture of the first slot with this name or adds a slot at the end, so setting a
// name twice leaves one slot.
void Material::SetTexture(const std::string& name, const AssetRef<Sprite>& texture) {
    for (auto& slot : textures)
        if (slot.name == name) {
            slot.texture = texture;
            return;
        }
    textures.push_back({name, texture});
}

AssetRef<Sprite> Material::GetTexture(const std::string& name) const {
    for (const auto& slot : textures)
        if (slot.name == name) return slot.texture;
    return {};
}

void Material::describe(RecordBuilder<Material>& r) {
    r.field("baseColor", &Material::baseColor)
        .field("textures", &Material::textures)
        .field("tiling", &Material::tiling);
}

Shape shapeFromName(std::string_view name) {
    if (name == "sphere") return Shape::Sphere;
    if (name == "capsule") return Shape::Capsule;
    if (name == "plane") return Shape::Plane;
    return Shape::Box;
}

// Stricter than shapeFromName(), which turns an unknown name into a box: a misspelt shape in the
// data throws here, and v keeps its old value.
void FieldCodec<Shape>::decode(const Json& j, Shape& v, LoadContext& ctx) {
    std::string name;
    FieldCodec<std::string>::decode(j, name, ctx);
    if (name != "box" && name != "sphere" && name != "capsule" && name != "plane")
        throw DataError("expected \"box\", \"sphere\", \"capsule\" or \"plane\", got \"" + name + "\"");
    v = shapeFromName(name);
}

void FieldCodec<Shape>::encode(Shape v, Json& out) { out = shapeName(v); }

const char* shapeName(Shape v) {
    switch (v) {
    case Shape::Sphere:
        return "sphere";
    case Shape::Capsule:
        return "capsule";
    case Shape::Plane:
        return "plane";
    case Shape::Box:
        // Leaves the switch to share the last return with values outside the enum.
        break;
    }
    return "box";
}

Shape MeshRenderer::shapeKind() const { return shapeFromName(shape); }

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("shape", &MeshRenderer::shape)
        .field("size", &MeshRenderer::size)
        .field("color", &MeshRenderer::color)
        .field("material", &MeshRenderer::material)
        .field("model", &MeshRenderer::model);
}

glm::mat4 Camera::viewProjection(float aspect) const {
    const SceneObject& eyeObject = object();
    const glm::vec3 eye = eyeObject.worldPosition();
    const glm::quat turn = eyeObject.worldRotation();
    // Near must stay above zero and far beyond near, or the projection divides by zero: 0 and 0
    // become 0.001 and 0.002.
    const float nearPlane = std::max(nearClip, 0.001f);
    const float farPlane = std::max(farClip, nearPlane * 2.0f);
    const float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
    const glm::mat4 projection = glm::perspectiveLH_NO(fov, aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
    return projection * glm::lookAtLH(eye, eye + turn * kForward, turn * kUp);
}

Camera::Ray Camera::rayThrough(glm::vec2 at, float aspect) const {
    const glm::mat4 inverse = glm::inverse(viewProjection(aspect));
    // From 0..1 with y down to -1..1 with y up: (0.25, 0.25) becomes (-0.5, 0.5).
    const glm::vec2 ndc(at.x * 2.0f - 1.0f, 1.0f - at.y * 2.0f);
    const glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    const glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    Ray r;
    r.origin = object().worldPosition();
    // Unprojected points must be divided by their w before they can be subtracted. If the two
    // nearly coincide, the ray keeps its initial direction.
    const glm::vec3 d = glm::vec3(farPoint) / farPoint.w - glm::vec3(nearPoint) / nearPoint.w;
    if (glm::length(d) > 1e-9f) r.direction = glm::normalize(d);
    return r;
}

bool Camera::toScreen(glm::vec3 point, float aspect, glm::vec2& at) const {
    const glm::vec4 clip = viewProjection(aspect) * glm::vec4(point, 1.0f);
    // w is the depth in front of the eye; at or behind it the division would blow up or mirror the
    // point, so at is left untouched. A point ahead but off to the side still returns true, with
    // coordinates outside 0 to 1.
    if (clip.w <= 1e-6f) return false;
    at = {(clip.x / clip.w) * 0.5f + 0.5f, 0.5f - (clip.y / clip.w) * 0.5f};
    return true;
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip);
}

void registerRenderTypes(Registry& registry) {
    registry.record<TextureSlot>("TextureSlot");
    registry.recordAsset<Material>("Material");
    registry.component<MeshRenderer>("MeshRenderer");
    registry.component<Camera>("Camera");
    registry.component<Flash>("Flash");
    registry.component<ShotEffects>("ShotEffects");
    registerHudTypes(registry);
    registerModelTypes(registry);
}

}  // namespace engine
