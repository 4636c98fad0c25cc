/*
 * Turns mesh data into GPU buffers and shares them between draws. Box, sphere and plane are
 * uploaded at construction, while capsules and model parts are uploaded when first asked for.
 * get() returns a shared mesh together with the scale that gives it the wanted size, and part()
 * returns one piece of a model. The cache owns the buffers and frees them in its destructor, so
 * the GL context must be current both when it is built and when it is destroyed.
 */
#include "render/mesh_cache.h"

#include "engine/render/model.h"
#include "render/shaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::render {

namespace {
constexpr int kSegments = 18;
constexpr int kRings = 12;
constexpr float kCapsuleSteps = 20.0f;  // proportions closer than 1/20 share a mesh
constexpr float kTallestCapsule = 20.0f;
}  // namespace

MeshCache::MeshCache(const Gl& gl) : gl_(gl) {
    box_ = upload(makeBox());
    sphere_ = upload(makeSphere(kSegments, kRings));
    plane_ = upload(makePlane());
}

MeshCache::~MeshCache() {
    release(box_);
    release(sphere_);
    release(plane_);
    for (auto& [key, mesh] : capsules_) release(mesh);
    for (auto& [key, meshes] : models_)
        for (GpuMesh& m : meshes.parts) release(m);
}

void MeshCache::release(GpuMesh& m) {
    gl_.DeleteVertexArrays(1, &m.vao);
    gl_.DeleteBuffers(1, &m.vbo);
    gl_.DeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
}

const GpuMesh& MeshCache::part(const std::shared_ptr<const Model>& model, std::size_t part) {
    ModelMeshes& entry = models_[model.get()];
    // The map's key is a bare address, which a new model can reuse after the old one is gone.
    // Comparing the remembered source catches that, and the stale parts are freed and uploaded
    // afresh. A new entry has no source and takes the same path.
    if (entry.source.lock() != model) {
        for (GpuMesh& m : entry.parts) release(m);
        entry.parts.clear();
        entry.source = model;
        for (const ModelPart& p : model->parts) entry.parts.push_back(upload(modelPartMesh(p)));
    }
    // Throws when `part` is out of range.
    return entry.parts.at(part);
}

GpuMesh MeshCache::upload(const MeshData& data) {
    GpuMesh m;
    gl_.GenVertexArrays(1, &m.vao);
    gl_.GenBuffers(1, &m.vbo);
    gl_.GenBuffers(1, &m.ibo);
    gl_.BindVertexArray(m.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it has to be made while `m.vao` is bound.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, position)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    gl_.EnableVertexAttribArray(kVertexColorAttribute);
    gl_.VertexAttribPointer(kVertexColorAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, color)));
    gl_.BindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    // Starts at a real vertex, so the bounds do not take in the origin when the mesh lies away
    // from it.
    if (!data.vertices.empty()) m.low = m.high = data.vertices.front().position;
    for (const Vertex& v : data.vertices) {
        // Measured from the mesh's own origin, not from the middle of its bounds.
        m.radius = std::max(m.radius, glm::length(v.position));
        m.low = glm::min(m.low, v.position);
        m.high = glm::max(m.high, v.position);
    }
    glm::vec3 painted{0.0f};
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        const Vertex& a = data.vertices[data.indices[i]];
        const Vertex& b = data.vertices[data.indices[i + 1]];
        const Vertex& c = data.vertices[data.indices[i + 2]];
        // Twice the triangle's area; the factor cancels in the division at the end. A red face of
        // weight 3 and a blue one of weight 1 average to (0.75, 0, 0.25).
        const float face = glm::length(glm::cross(b.position - a.position, c.position - a.position));
        painted += (a.color + b.color + c.color) * (face / 3.0f);
        area += face;
    }
    // A mesh with no area keeps the default colour rather than dividing by zero.
    if (area > 0.0f) m.color = painted / area;
    return m;
}

// `scale` is written for each shape, so it must not be null.
const GpuMesh& MeshCache::get(Shape shape, glm::vec3 size, glm::vec3* scale) {
    switch (shape) {
    case Shape::Sphere:
        *scale = size;
        return sphere_;
    case Shape::Plane:
        *scale = {size.x, 1.0f, size.z};
        return plane_;
    case Shape::Capsule: {
        const float diameter = size.x;
        const float proportion = diameter > 0.0f ? std::clamp(size.y / diameter, 1.0f, kTallestCapsule) : 1.0f;
        // Proportions 3.6 and 3.62 both round to key 72 and share one mesh. The clamp to 1..20
        // keeps the keys within 20..400, which bounds how many capsules are ever built. The mesh
        // is made from the key, not the exact proportion, so it does not depend on which size came
        // first.
        const int key = static_cast<int>(std::lround(proportion * kCapsuleSteps));
        auto it = capsules_.find(key);
        if (it == capsules_.end())
            it = capsules_.emplace(key, upload(makeCapsule(static_cast<float>(key) / kCapsuleSteps, kSegments, kRings)))
                     .first;
        *scale = {diameter, diameter, size.z};
        return it->second;
    }
    case Shape::Box:
        break;
    }
    *scale = size;
    return box_;
}

}  // namespace engine::render
