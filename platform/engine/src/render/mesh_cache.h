#pragma once
// The shapes on the GPU: one vertex array each for the box, sphere and plane,
// and one per capsule proportion in use (a capsule keeps round ends, so tall
// and short ones are different meshes).
#include "engine/render/render_components.h"
#include "render/gl_api.h"
#include "render/shapes.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <vector>

namespace engine::render {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;
    float radius = 0.0f;              // of a sphere about the mesh's origin holding every vertex
    glm::vec3 low{0.0f}, high{0.0f};  // the box holding every vertex
    glm::vec3 color{1.0f};            // its vertex colours, mixed by the area they cover: the mesh seen from afar
};

class MeshCache {
public:
    explicit MeshCache(const Gl& gl);
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The mesh for `shape` at `size` (box: extents; sphere: diameters; capsule:
    // diameter x, height y, depth z; plane: x and z), and in *scale what the
    // unit mesh is scaled by.
    const GpuMesh& get(Shape shape, glm::vec3 size, glm::vec3* scale);
    // The mesh of `model`'s part `part` (built on first use, again if the
    // model asset was replaced).
    const GpuMesh& part(const std::shared_ptr<const Model>& model, std::size_t part);

private:
    GpuMesh upload(const MeshData& data);
    void release(GpuMesh& m);
    struct ModelMeshes {
        std::weak_ptr<const Model> source;
        std::vector<GpuMesh> parts;
    };
    const Gl& gl_;
    GpuMesh box_, sphere_, plane_;
    std::map<int, GpuMesh> capsules_;  // by height in twentieths of the diameter
    std::map<const Model*, ModelMeshes> models_;
};

}  // namespace engine::render
