#pragma once
// Models: low-poly meshes in glTF 2.0 (content/models/*.glb, made by
// scripts/make-models; content/README says what the game reads of them), and
// the rig that poses a character's model from what the character does.
#include "engine/core/component.h"
#include "engine/data/field_codec.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// A joint of a model: a node of its glTF file, placed relative to its
// parent (translation, rotation, scale), which the pose turns by name.
struct ModelBone {
    std::string name;
    int parent = -1;  // an index into the model's bones, always before this one; -1: the model's origin
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// One mesh of a model, in its bone's frame: triangles given by `indices`
// into `positions` (x, y, z) with a colour (r, g, b) per position (the
// vertex colours times the material's base colour). A weapon part (its
// material is named "weapon") shows the rig's weapon material.
struct ModelPart {
    std::string name;  // the mesh's name, or its node's when the mesh has none
    int bone = -1;     // an index into the model's bones
    bool weapon = false;
    std::vector<float> positions;
    std::vector<float> colors;
    std::vector<int> indices;
};

// An asset: a glTF 2.0 file (content/models/*.glb, or a .gltf with its
// buffers beside it or inside it as data). Every node of the default scene
// is a bone, parents first; every node with a mesh is also a part.
struct Model {
    std::vector<ModelBone> bones;
    std::vector<ModelPart> parts;
    // Each part's box in its bone's frame, and how far from the model's
    // origin any pose can carry a vertex (metres).
    std::vector<glm::vec3> partLow, partHigh;
    float reach = 0.0f;
    // Each part's place in the model as the file has it (its bone's chain,
    // unposed): where a MeshRenderer draws it.
    std::vector<glm::mat4> partRest;
};

// Reads the model `file` (a content path) from the content folder `root`,
// and the buffers it names beside it; throws DataError naming the file and
// the glTF field (`accessors[3].count`).
Model readModel(const std::filesystem::path& root, const std::string& file);

// A character's look: its model posed every frame from how it moves (idle,
// run forward, back and sideways), whether it crouches and aims, and the
// shots it fires, the hits it takes and its death, each blended in and out.
// The rifle parts show `weapon` (its _BaseMap and colour) when it is set.
// Disabled: not drawn. Works headless (it only keeps the pose's inputs).
//
// It is also the character's body for rays (a RayBody, which the kit hangs
// on the character's capsule): a ray meets the posed parts' triangles, the
// same pose the renderer draws, so what shows on screen is what is hit.
class RigRenderer : public RayBody {
public:
    AssetRef<Model> model;
    AssetRef<Material> weapon;

    // The character's stance, told by whatever moves it each frame.
    void setStance(bool crouching, bool aiming, bool alive);
    void Fire();
    void Hit();

    // Each bone's transform relative to the object, for the current pose
    // (out has one entry per bone of the model).
    void pose(std::vector<glm::mat4>& out) const;
    // Each part's world transform as drawn now (one per part of the model;
    // empty without one), kept until the pose or the object moves. A part's
    // box in that frame is the model's partLow and partHigh.
    const std::vector<glm::mat4>& posedParts() const;
    // The front of the first weapon part as drawn now; false when the model has none.
    bool weaponTip(glm::vec3& at) const;

    // The posed triangles (disabled or inactive: nothing); `hit.part` is the model's part index.
    bool rayHit(glm::vec3 origin, glm::vec3 dir, float maxDistance, RaycastHit& hit) const override;

    static void describe(TypeBuilder<RigRenderer>& t);
    void onCreate() override;
    void onUpdate() override;

    // What the pose is made of; tests read them.
    float runWeight() const { return run_; }
    float crouchWeight() const { return crouch_; }
    float aimWeight() const { return aim_; }
    bool dead() const { return !alive_; }

private:
    bool crouching_ = false, aiming_ = false, alive_ = true;
    bool moved_ = false;
    glm::vec3 last_{0.0f};
    float time_ = 0.0f, phase_ = 0.0f;
    float run_ = 0.0f, forward_ = 1.0f, side_ = 0.0f, crouch_ = 0.0f, aim_ = 0.0f;
    float sinceFire_ = 10.0f, sinceHit_ = 10.0f, sinceDeath_ = 0.0f;
    // The pose's inputs change: what posedParts() kept is out of date.
    void changed() { ++version_; }
    std::uint64_t version_ = 0;
    // posedParts()' answer and what it was made from; scratch for pose().
    mutable std::vector<glm::mat4> bones_, parts_;
    mutable std::uint64_t partsVersion_ = ~std::uint64_t(0);
    mutable glm::mat4 partsAt_{0.0f};
    mutable const Model* partsModel_ = nullptr;
    struct Joint {
        glm::vec3 euler{0.0f};  // degrees about x (positive: forward end down), y, z
        glm::vec3 offset{0.0f};
    };
    mutable std::vector<Joint> joints_;
};

void registerModelTypes(Registry& registry);

}  // namespace engine
