/*
 * Builds triangle meshes on the CPU, with no graphics calls. Spheres and capsules are reduced to a
 * list of rings that sweep turns into vertices and quads, while the box and the plane place their
 * corners directly; these shapes then pass through orientOutward, so their builders need not care
 * which way a quad winds. Model parts take another path: modelPartMesh keeps the winding of the
 * part's own indices and gives each triangle three vertices of its own. Indices are 16 bits wide,
 * which limits how many vertices one mesh can hold.
 */
#include "render/shapes.h"

#include "engine/render/model.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::render {

namespace {

// Makes every triangle wind counter-clockwise about its outward normal (the
// vertex normals say which way is out).
void orientOutward(MeshData& mesh) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[i]];
        const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // A negative dot product means the winding's normal points inward, and swapping two
        // corners reverses it. A triangle without area gives 0 and stays as it is.
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

// Corners go round the edge in order; the diagonal from a to c splits them into two triangles of
// equal winding.
void addQuad(MeshData& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// The offset shifts a ring's positions but not its normals, which is how a capsule's caps are
// pulled apart.
struct Ring {
    float latitude;  // radians, +pi/2 at the top
    float offset;    // added to y
};

// Rings of a sphere of radius 0.5 from the top down, joined by quads.
MeshData sweep(const std::vector<Ring>& rings, int segments, float height) {
    MeshData mesh;
    const float pi = glm::pi<float>();
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const float lat = rings[r].latitude;
        // The last column repeats the first one's positions with u = 1 instead of 0; shared
        // vertices would run the whole texture backwards across the last segment.
        for (int s = 0; s <= segments; ++s) {
            const float lon = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            const glm::vec3 p = n * 0.5f + glm::vec3(0.0f, rings[r].offset, 0.0f);
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            // With height 2, y = 1 gives v = 0 and y = -1 gives v = 1; the clamp absorbs rounding.
            const float v = std::clamp(0.5f - p.y / height, 0.0f, 1.0f);
            mesh.vertices.push_back({p, n, {u, v}});
        }
    }
    const auto row = static_cast<std::uint16_t>(segments + 1);
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            // With 8 segments a row holds 9 vertices, so r = 2, s = 3 gives a = 21, and 30 is the
            // vertex below it.
            const auto a = static_cast<std::uint16_t>(r * row + static_cast<std::size_t>(s));
            addQuad(mesh, a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + row + 1),
                    static_cast<std::uint16_t>(a + row));
        }
    orientOutward(mesh);
    return mesh;
}

}  // namespace

MeshData makeBox() {
    MeshData mesh;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Faces share no vertices, because a cube corner needs a different normal on each of its three
    // faces.
    for (const glm::vec3& n : normals) {
        // Two axes across the face; "down" on the face is -y, or -z on the top and bottom.
        const glm::vec3 down = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, -1) : glm::vec3(0, -1, 0);
        const glm::vec3 across = glm::cross(down, n);
        const auto first = static_cast<std::uint16_t>(mesh.vertices.size());
        const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const glm::vec2& c : corners) {
            const glm::vec3 p = n * 0.5f + across * (c.x - 0.5f) + down * (c.y - 0.5f);
            mesh.vertices.push_back({p, n, c});
        }
        addQuad(mesh, first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                static_cast<std::uint16_t>(first + 3));
    }
    orientOutward(mesh);
    return mesh;
}

// Divides by `rings`, so it must be at least 1. With 4, the latitudes are 90, 45, 0, -45 and -90
// degrees.
MeshData makeSphere(int segments, int rings) {
    std::vector<Ring> list;
    const float pi = glm::pi<float>();
    for (int r = 0; r <= rings; ++r)
        list.push_back({pi * 0.5f - pi * static_cast<float>(r) / static_cast<float>(rings), 0.0f});
    return sweep(list, segments, 1.0f);
}

MeshData makeCapsule(float height, int segments, int rings) {
    height = std::max(height, 1.0f);
    const float half = (height - 1.0f) * 0.5f;  // half the straight part
    const int halfRings = std::max(1, rings / 2);
    const float pi = glm::pi<float>();
    std::vector<Ring> list;
    for (int r = 0; r <= halfRings; ++r)
        list.push_back({pi * 0.5f * (1.0f - static_cast<float>(r) / static_cast<float>(halfRings)), half});
    // The equator is listed a second time with the opposite offset, and the quads between the two
    // equators form the straight side. At height 1 they coincide and those quads have no area.
    for (int r = 0; r <= halfRings; ++r)
        list.push_back({-pi * 0.5f * static_cast<float>(r) / static_cast<float>(halfRings), -half});
    return sweep(list, segments, height);
}

MeshData makePlane() {
    MeshData mesh;
    const glm::vec3 up{0, 1, 0};
    mesh.vertices = {{{-0.5f, 0, 0.5f}, up, {0, 0}},
                     {{0.5f, 0, 0.5f}, up, {1, 0}},
                     {{0.5f, 0, -0.5f}, up, {1, 1}},
                     {{-0.5f, 0, -0.5f}, up, {0, 1}}};
    addQuad(mesh, 0, 1, 2, 3);
    orientOutward(mesh);
    return mesh;
}

MeshData modelPartMesh(const ModelPart& part) {
    // Texture coordinates in quarter metres, so a skin repeats at the same
    // size on every part.
    constexpr float kRepeatsPerMetre = 3.0f;
    MeshData mesh;
    auto at = [&](int i) {
        const auto k = static_cast<std::size_t>(i) * 3;
        return std::pair{glm::vec3(part.positions[k], part.positions[k + 1], part.positions[k + 2]),
                         glm::vec3(part.colors[k], part.colors[k + 1], part.colors[k + 2])};
    };
    // Stops at 21,845 triangles, whose 65,535 vertices still fit 16-bit indices; triangles past
    // that are left out.
    for (std::size_t i = 0; i + 2 < part.indices.size() && mesh.vertices.size() + 3 <= 65535; i += 3) {
        const auto [a, ca] = at(part.indices[i]);
        const auto [b, cb] = at(part.indices[i + 1]);
        const auto [c, cc] = at(part.indices[i + 2]);
        const glm::vec3 face = glm::cross(b - a, c - a);
        if (!(glm::length(face) > 1e-12f)) continue;  // degenerate: nothing to see
        const glm::vec3 n = glm::normalize(face);
        const glm::vec3 m = glm::abs(n);
        // Drops the axis the face looks along most: a floor with normal (0, 1, 0) is mapped by x
        // and z. On a tie x wins, then y.
        auto uv = [&](glm::vec3 p) {
            const glm::vec2 flat = m.x >= m.y && m.x >= m.z ? glm::vec2(p.z, p.y)
                                   : m.y >= m.z             ? glm::vec2(p.x, p.z)
                                                            : glm::vec2(p.x, p.y);
            return flat * kRepeatsPerMetre;
        };
        for (const auto& [p, color] : {std::pair{a, ca}, std::pair{b, cb}, std::pair{c, cc}}) {
            mesh.indices.push_back(static_cast<std::uint16_t>(mesh.vertices.size()));
            mesh.vertices.push_back({p, n, uv(p), color});
        }
    }
    return mesh;
}

}  // namespace engine::render
