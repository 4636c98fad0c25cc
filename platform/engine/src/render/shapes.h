#pragma once
// The shapes MeshRenderers draw, built once on the CPU at unit size:
// a cube of side 1, a sphere of diameter 1, capsules of diameter 1 and a
// given height, a 1x1 plane facing up. Every triangle winds the same way
// seen from outside, so back faces can be culled.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {
struct ModelPart;
}

namespace engine::render {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::vec3 color{1.0f};  // models colour their vertices; shapes are white
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
};

MeshData makeBox();
MeshData makeSphere(int segments, int rings);
// `height` in diameters (at least 1: a sphere).
MeshData makeCapsule(float height, int segments, int rings);
MeshData makePlane();
// A model's part as flat-shaded triangles (a normal per face), its texture
// coordinates projected from the side each face looks to.
MeshData modelPartMesh(const ModelPart& part);

}  // namespace engine::render
