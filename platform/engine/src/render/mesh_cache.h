#pragma once
// The shapes on the GPU: one vertex array each for the box, sphere and plane,
// and one per capsule proportion in use (a capsule keeps round ends, so tall
// and short ones are different meshes).
#include "engine/render_components.h"
#include "render/gl_api.h"
#include "render/shapes.h"

#include <glm/glm.hpp>

#include <map>

namespace engine::render {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;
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

private:
    GpuMesh upload(const MeshData& data);
    const Gl& gl_;
    GpuMesh box_, sphere_, plane_;
    std::map<int, GpuMesh> capsules_;  // by height in twentieths of the diameter
};

} // namespace engine::render
