#pragma once
// The shapes MeshRenderers draw, built once on the CPU at unit size:
// a cube of side 1, a sphere of diameter 1, capsules of diameter 1 and a
// given height, a 1x1 plane facing up. Every triangle winds the same way
// seen from outside, so back faces can be culled.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine::render {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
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

} // namespace engine::render
