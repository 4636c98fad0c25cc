#pragma once
// What the renderer draws, as scene data: shapes with materials, and cameras
// (the animators for simple effects are the interface's: engine/ui/animator.h).
// These hold state only; drawing is the renderer's job, so everything here
// works headless too.
#include "engine/core/component.h"
#include "engine/data/field_codec.h"
#include "engine/ui/image.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;
template <class R>
class RecordBuilder;

// One named texture of a material ("_BaseMap").
struct TextureSlot {
    std::string name;
    AssetRef<Sprite> texture;
    static void describe(RecordBuilder<TextureSlot>& r);
};

// A material shared by everything drawn with it: an asset, so a change made
// through any reference is seen by every object that uses it, in every scene,
// for the rest of the run. File: {"type": "Material", "baseColor": {...},
// "textures": [{"name": "_BaseMap", "texture": "textures/skin.png"}]}.
struct Material {
    Color baseColor;
    std::vector<TextureSlot> textures;
    // Above 0: the texture is laid in world space, repeating every `tiling`
    // metres, whatever the size of the shape (ground, walls).
    float tiling = 0.0f;

    // Sets (or adds) the texture property `name`.
    void SetTexture(const std::string& name, const AssetRef<Sprite>& texture);
    // The texture under `name`, empty when there is none.
    AssetRef<Sprite> GetTexture(const std::string& name) const;
    static void describe(RecordBuilder<Material>& r);
};

struct Model;  // engine/render/model.h

enum class Shape { Box, Sphere, Capsule, Plane };
// "box", "sphere", "capsule" or "plane"; anything else reads as a box.
Shape shapeFromName(std::string_view name);
const char* shapeName(Shape shape);

// Scene data for a Shape field: one of the four names; anything else is an error.
template <>
struct FieldCodec<Shape> {
    static std::string name() { return "shape"; }
    static void decode(const Json& j, Shape& v, LoadContext& ctx);
    static void encode(Shape v, Json& out);
    static void remap(Shape&, const Remap&) {}
};

// Draws a shape of `size` (box extents, sphere/capsule diameter and height), or
// the model when one is set, scaled by `size`, in the material's look, tinted
// by `color`. Disabled: not drawn.
class MeshRenderer : public Component {
public:
    std::string shape = "box";  // "box", "sphere", "capsule" or "plane"
    glm::vec3 size{1.0f};
    Color color;
    AssetRef<Material> material;
    AssetRef<Model> model;

    Shape shapeKind() const;
    static void describe(TypeBuilder<MeshRenderer>& t);
};

// The view the renderer uses: the first active, enabled camera.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 500.0f;

    // The view and projection the renderer draws with, for a picture
    // `aspect` (width / height) wide; left-handed like the transforms.
    glm::mat4 viewProjection(float aspect) const;
    // The unit ray from the camera through a point of the picture, given in
    // fractions of its width and height from the top-left corner (the centre,
    // where the crosshair is, is 0.5, 0.5).
    struct Ray {
        glm::vec3 origin{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f};
    };
    Ray rayThrough(glm::vec2 at, float aspect) const;
    // Where `point` shows in the picture, in the same fractions; false when
    // it lies behind the camera.
    bool toScreen(glm::vec3 point, float aspect, glm::vec2& at) const;
    static void describe(TypeBuilder<Camera>& t);
};

// The render-facing types: materials, shapes, cameras and flashes (effects.h).
void registerRenderTypes(Registry& registry);

}  // namespace engine
