/*
 * Draws the world's shapes, figures and flashes as seen by one camera, with sun shadows. draw()
 * first works out the eye, the frustum, the shadows' centre and the distance for simple figures,
 * because gather() and add() read them while sorting what they find into five lists. The lists'
 * instance data then goes into one buffer, one list after another, and drawItems() finds a list
 * there by the index of its first instance. Shadow maps come first, then opaque shapes, the sky,
 * blended shapes and flashes. The still shapes' map is kept between frames and drawn again when
 * its casters change.
 */
#include "render/scene_pass.h"

#include "engine/render/effects.h"
#include "engine/render/model.h"
#include "engine/render/render_components.h"
#include "engine/render/shot_effects.h"
#include "engine/core/world.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace engine::render {

namespace {

// From this alpha up a shape is drawn as opaque and may cast a shadow; below it, it is blended and
// casts none.
constexpr float kOpaqueAlpha = 0.999f;
constexpr int kShadowMapSize = 2048;
// The moving figures' map: a small square about the view. The still shapes'
// map holds the whole level's, so moving the view never draws it again.
constexpr int kMovingShadowMapSize = 512;
constexpr float kMovingShadowReach = 12.0f;
// Nothing lower casts a shadow: the ground and what lies flat on it would
// only shade themselves, and the ground is most of the shadow map's pixels.
constexpr float kCastsAbove = 0.1f;
// Shapes reaching farther than this (the land, long walls) are drawn after
// the others, smaller ones first: most of them lies behind something.
constexpr float kWideReach = 20.0f;
// Added to a wide shape's reach to form its sorting key, far above ordinary distances: a reach of
// 50 sorts as 1000050.
constexpr float kWideOrder = 1e6f;
constexpr float kShadowAhead = 16.0f;  // the shadows' centre, this far in front of the camera
// A shape that moved casts into the moving map until it has stood still this
// many frames, so a rolling barrel or a swinging door does not draw the large
// still map again every frame.
constexpr std::uint64_t kSettleFrames = 30;
constexpr float kFigureHeight = 2.0f;                         // what kFigureDetailPixels measures
const glm::vec4 kUnskinnedWeapon{0.24f, 0.24f, 0.25f, 1.0f};  // a rifle with no skin: gunmetal

glm::vec4 toVec(Color c) { return {c.r, c.g, c.b, c.a}; }

// The six planes of a view-projection's frustum (Gribb and Hartmann), each
// with its normal pointing inwards.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
    // glm stores columns, so the transpose gives the rows. A point is inside where -w <= x <= w,
    // hence row 3 plus or minus another row; y and z go the same way.
    const glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> planes{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // With normals of length one, the plane equation gives a distance in world units, which
    // outside() can compare with a radius.
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
    return planes;
}

// The world box about `mesh`'s box placed by `model`.
struct Box {
    glm::vec3 low, high;
};
Box boxOf(const GpuMesh& mesh, const glm::mat4& model) {
    // Starts as a point at the placement's origin and grows by each axis in turn. An axis of
    // length 2 with mesh bounds from -0.5 to 0.5 adds -1 and +1; taking min and max keeps this
    // right for mirrored or turned axes.
    Box box{glm::vec3(model[3]), glm::vec3(model[3])};
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 a = glm::vec3(model[i]) * mesh.low[i], b = glm::vec3(model[i]) * mesh.high[i];
        box.low += glm::min(a, b);
        box.high += glm::max(a, b);
    }
    return box;
}

// True when the sphere lies wholly behind one plane. A sphere just past a corner can pass all six
// tests and be drawn for nothing, but one that touches the view is never dropped.
bool outside(const std::array<glm::vec4, 6>& planes, glm::vec3 center, float radius) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), center) + p.w < -radius) return true;
    return false;
}

}  // namespace

ScenePass::ScenePass(const Gl& gl, RenderApi api, const MeshProgram& program, MeshCache& meshes, TextureCache& textures)
    : gl_(gl), program_(program), meshes_(meshes), textures_(textures), shadows_(gl, api, kShadowMapSize),
      movingShadows_(gl, api, kMovingShadowMapSize), sky_(gl, api) {
    gl_.GenBuffers(1, &instanceBuffer_);
}

ScenePass::~ScenePass() { gl_.DeleteBuffers(1, &instanceBuffer_); }

// The first enabled camera in the world's object order wins. Null means there is no scene to draw.
const Camera* ScenePass::activeCamera(const World& world) {
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy() || o->removalPending()) continue;
        for (const auto& c : o->components())
            if (auto* camera = dynamic_cast<const Camera*>(c.get()); camera && camera->enabled()) return camera;
    }
    return nullptr;
}

glm::mat4 ScenePass::viewProjection(const Camera& camera, int width, int height) {
    return camera.viewProjection(height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f);
}

// Decides whether a shape is seen, casts a shadow, both or neither, and files it accordingly. It
// relies on the eye, planes, focus and shadow flag that draw() set for this frame.
void ScenePass::add(const GpuMesh& mesh, GLuint texture, const glm::mat4& model, glm::vec4 color, float emissive,
                    float tiling, bool moving) {
    const glm::mat3 linear(model);
    // Written as a negated comparison so that a NaN determinant is dropped too. What passes can be
    // inverted for the normals below.
    if (!(std::abs(glm::determinant(linear)) > 1e-12f)) return;  // flat or broken: nothing to see
    const glm::vec3 center(model[3]);
    // The mesh's radius stretched by the longest axis: radius 1 with scales 1, 2 and 3 reaches 3,
    // enough for any rotation.
    const float reach =
        mesh.radius * std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
    const bool opaque = emissive <= 0.0f && color.a >= kOpaqueAlpha;
    // A moving shape casts only within 18 units plus its own reach of the focus, measured on the
    // ground. A still one casts wherever it stands, so turning the camera does not change the
    // still map's list.
    const bool casts = opaque && shadowsOn_ && boxOf(mesh, model).high.y > kCastsAbove &&
                       (!moving || glm::length(glm::vec2(center.x - focus_.x, center.z - focus_.z)) <
                                       kMovingShadowReach * 1.5f + reach);
    const bool seen = !outside(planes_, center, reach);
    // A shape out of view is still kept if it casts, as its shadow may fall into view.
    if (!seen && !casts) {
        ++culled_;
        return;
    }
    Item item;
    // Kept by address until the lists are cleared, so the mesh must stay where it is until the
    // frame is drawn. Equal addresses also mark shapes that can share a call.
    item.mesh = &mesh;
    item.texture = texture;
    // The inverse transpose keeps normals perpendicular to their surface when the axes are scaled
    // unevenly.
    const glm::mat3 normal = glm::transpose(glm::inverse(linear));
    std::copy_n(glm::value_ptr(model), 16, item.data.model);
    std::copy_n(glm::value_ptr(normal), 9, item.data.normal);
    std::copy_n(glm::value_ptr(color), 4, item.data.color);
    item.data.emissive = emissive;
    item.data.tiling = tiling;
    item.distance = glm::length(center - eye_);
    // Wide shapes by their size: the ground before the land it lies on.
    item.depthOrder = reach > kWideReach ? kWideOrder + reach : item.distance;
    // One shape can enter both a caster list and a drawing list; each entry gets its own place in
    // the instance buffer.
    if (casts) (moving ? movingCasters_ : casters_).push_back(item);
    if (!seen) return;
    if (emissive > 0.0f) flashes_.push_back(item);
    else (opaque ? opaque_ : blended_).push_back(item);
}

void ScenePass::gather(const World& world) {
    opaque_.clear();
    blended_.clear();
    flashes_.clear();
    casters_.clear();
    movingCasters_.clear();
    culled_ = blockFigures_ = 0;
    const GLuint white = textures_.white();
    // Counted up before the first moved() call, which stamps placements with this number.
    ++frame_;
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy() || o->removalPending()) continue;
        for (const auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
                glm::vec4 color = toVec(mr->color);
                std::shared_ptr<Sprite> baseMap;
                float tiling = 0.0f;
                if (const Material* m = mr->material.get()) {
                    color *= toVec(m->baseColor);
                    baseMap = m->GetTexture("_BaseMap").shared();
                    tiling = m->tiling;
                }
                const GLuint texture = textures_.sprite(baseMap);
                // Asked for models and plain shapes alike, since this call also marks the
                // placement as still in use.
                const bool moving = moved(mr, o->worldMatrix());
                if (auto model = mr->model.shared()) {
                    const glm::mat4 at = glm::scale(o->worldMatrix(), mr->size);
                    for (std::size_t i = 0; i < model->parts.size(); ++i)
                        add(meshes_.part(model, i), texture, at * model->partRest[i], color, 0.0f, tiling, moving);
                } else {
                    glm::vec3 scale{1.0f};
                    // The cache returns a mesh and the scale still to be applied to it, which
                    // stands in for the size in the matrix below.
                    const GpuMesh& mesh = meshes_.get(mr->shapeKind(), mr->size, &scale);
                    add(mesh, texture, glm::scale(o->worldMatrix(), scale), color, 0.0f, tiling, moving);
                }
            } else if (auto* rig = dynamic_cast<const RigRenderer*>(c.get())) {
                auto model = rig->model.shared();
                if (!model) continue;
                // The same posed parts that rays meet: what is drawn is what is hit.
                const std::vector<glm::mat4>& parts = rig->posedParts();
                const glm::mat4& at = o->worldMatrix();
                const Material* skin = rig->weapon.get();
                const GLuint skinTexture = skin ? textures_.sprite(skin->GetTexture("_BaseMap").shared()) : white;
                // Far off, every figure's boxes share one mesh, so they all go in one call.
                const bool blocks = glm::length(glm::vec3(at[3]) - eye_) > blockDistance_;
                blockFigures_ += blocks;
                // Stops at the shorter list, so a pose with fewer parts than the model is not read
                // past its end.
                for (std::size_t i = 0; i < model->parts.size() && i < parts.size(); ++i) {
                    const glm::mat4& part = parts[i];
                    const bool weapon = model->parts[i].weapon;
                    const glm::vec4 color = !weapon ? glm::vec4(1.0f)
                                            : skin  ? toVec(skin->baseColor)
                                                    : kUnskinnedWeapon;
                    const GpuMesh& mesh = meshes_.part(model, i);
                    if (mesh.count == 0) continue;  // nothing to draw, not even its box
                    if (!blocks) {
                        add(mesh, weapon ? skinTexture : white, part, color, 0.0f, 0.0f, true);
                        continue;
                    }
                    glm::vec3 scale{1.0f};
                    // Keeps a paper-thin part at least 0.01 thick; with no thickness its matrix
                    // would be flat and add() would drop it.
                    const GpuMesh& box =
                        meshes_.get(Shape::Box, glm::max(mesh.high - mesh.low, glm::vec3(0.01f)), &scale);
                    // The box is centred on the part's bounds, not its origin: bounds from 0 to 1
                    // move it by 0.5. The mesh's own colour is multiplied in because the shared
                    // box does not carry it.
                    add(box, white, glm::scale(glm::translate(part, (mesh.low + mesh.high) * 0.5f), scale),
                        color * glm::vec4(mesh.color, 1.0f), 0.0f, 0.0f, true);
                }
            } else if (auto* flash = dynamic_cast<const Flash*>(c.get()); flash && flash->burning()) {
                glm::vec3 scale{1.0f};
                const GpuMesh& mesh = meshes_.get(flash->shape, flash->size * flash->sizeFactor(), &scale);
                glm::vec4 color = toVec(flash->color);
                color.a *= flash->opacity();
                // add() tells flashes from other shapes by an emissive value above zero. At 0 a
                // flash would be filed as an ordinary shape and could even cast a shadow.
                add(mesh, white, glm::scale(o->worldMatrix(), scale), color, std::max(flash->intensity, 0.001f), 0.0f);
            } else if (auto* fx = dynamic_cast<const ShotEffects*>(c.get())) {
                gatherShotEffects(*fx, eye_);
            }
        }
    }
    // Placements are keyed by component address. Forgetting the ones not met this frame keeps a
    // new component at a reused address from inheriting an old placement.
    std::erase_if(placements_, [&](const auto& p) { return p.second.seen != frame_; });
    // Opaque shapes grouped by mesh and texture, for the fewest calls; the
    // groups from near to far, the land and other wide shapes last, so the
    // depth test spares hidden pixels their shading. The others from far to
    // near, grouped only where that order allows.
    auto byMaterial = [](const Item& a, const Item& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.texture < b.texture;
    };
    std::sort(opaque_.begin(), opaque_.end(), byMaterial);
    // Gives a whole group the order of its nearest member. With group A at 3 and 40 and group B at
    // 10, both shapes of A get 3 and go before B, still side by side.
    for (std::size_t first = 0, end = 0; first < opaque_.size(); first = end) {
        float nearest = opaque_[first].depthOrder;
        for (end = first + 1; end < opaque_.size() && !byMaterial(opaque_[first], opaque_[end]); ++end)
            nearest = std::min(nearest, opaque_[end].depthOrder);
        for (std::size_t i = first; i < end; ++i) opaque_[i].depthOrder = nearest;
    }
    // Must be stable: groups with equal order would otherwise mix and break into more calls.
    std::stable_sort(opaque_.begin(), opaque_.end(),
                     [](const Item& a, const Item& b) { return a.depthOrder < b.depthOrder; });
    std::sort(casters_.begin(), casters_.end(), byMaterial);
    std::sort(movingCasters_.begin(), movingCasters_.end(), byMaterial);
    auto farFirst = [](const Item& a, const Item& b) { return a.distance > b.distance; };
    std::sort(blended_.begin(), blended_.end(), farFirst);
    std::sort(flashes_.begin(), flashes_.end(), farFirst);

    instances_.clear();
    // draw() works out each list's first instance from this order, so the two must change
    // together. The lists must not be sorted again after this.
    for (const auto* list : {&opaque_, &blended_, &flashes_, &casters_, &movingCasters_})
        for (const Item& item : *list) instances_.push_back(item.data);
}

// Tells whether a shape changed its matrix within the last 30 frames. One that last moved in frame
// 100 counts as moving up to frame 129 and joins the still casters in frame 130.
bool ScenePass::moved(const void* shape, const glm::mat4& at) {
    auto [it, first] = placements_.try_emplace(shape);
    Placement& p = it->second;
    // A shape seen for the first time counts as standing: the level as it loads.
    if (!first && p.at != at) p.moved = frame_;
    p.at = at;
    p.seen = frame_;
    return p.moved != 0 && frame_ - p.moved < kSettleFrames;
}

void ScenePass::draw(const World& world, const Camera& camera, GLuint target, int width, int height,
                     RenderStats& stats) {
    const SceneObject& eyeObject = camera.object();
    const glm::vec3 eye = eyeObject.worldPosition();
    const glm::quat turn = eyeObject.worldRotation();
    const glm::mat4 viewProjection = ScenePass::viewProjection(camera, width, height);
    eye_ = eye;
    planes_ = frustumPlanes(viewProjection);
    // The two maps work as a pair: if either is not ready, the frame has no shadows.
    shadowsOn_ = shadows_.ready() && movingShadows_.ready();
    glm::vec3 ahead = turn * kForward;
    ahead.y = 0.0f;
    // The view direction is flattened to the ground; looking straight up or down leaves nothing of
    // it, so +Z stands in. An eye at (5, 2, 0) looking along +Z puts the focus at (5, 0, 16).
    focus_ = eye + (glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0, 0, 1)) * kShadowAhead;
    focus_.y = 0.0f;
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
    // The distance at which a figure's height covers kFigureDetailPixels on screen. At 1080 pixels
    // and 90 degrees the tangent is 1, which leaves 1080 / kFigureDetailPixels. The angle is
    // clamped as in Camera, to match the picture.
    blockDistance_ = kFigureHeight * static_cast<float>(height) / (kFigureDetailPixels * 2.0f * std::tan(fov * 0.5f));
    gather(world);
    const Sunlight& light = sunlight();

    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    if (instances_.size() > instanceCapacity_) {
        // At least doubles, so a slowly growing scene does not allocate every frame: needing 101
        // with room for 100 makes room for 200. It never shrinks.
        instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(InstanceData)), nullptr,
                       GL_DYNAMIC_DRAW);
    }
    if (!instances_.empty())
        gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData)),
                          instances_.data());

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LESS);
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    // The shapes wind counter-clockwise about their outward normals; in a
    // left-handed view that shows on screen as clockwise.
    gl_.FrontFace(GL_CW);
    if (shadowsOn_) {
        // Both faces cast, so thin and open parts still throw a shadow.
        gl_.Disable(GL_CULL_FACE);
        // Index of the first still caster: after 100 opaque, 5 blended and 2 flashes it is 107.
        // The moving casters follow the still ones.
        const std::size_t first = opaque_.size() + blended_.size() + flashes_.size();
        drawStillShadows(first, stats);
        // Unlike the still map this one is drawn every frame, even with no casters, so old shadows
        // do not linger.
        movingShadows_.begin(focus_, kMovingShadowReach);
        drawItems(movingCasters_, first + casters_.size(), stats);
        movingShadows_.end(target, width, height);
    }
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);

    const glm::mat4 shadowMatrix = shadows_.lightViewProjection();
    const glm::mat4 movingShadowMatrix = movingShadows_.lightViewProjection();
    gl_.UseProgram(program_.id);
    gl_.UniformMatrix4fv(program_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    gl_.UniformMatrix4fv(program_.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    gl_.UniformMatrix4fv(program_.movingShadowMatrix, 1, GL_FALSE, glm::value_ptr(movingShadowMatrix));
    // Strength 0 turns the shadows off in the same shader.
    gl_.Uniform1f(program_.shadowStrength, shadowsOn_ ? 0.72f : 0.0f);
    gl_.Uniform3fv(program_.lightDir, 1, glm::value_ptr(light.towardsSun));
    gl_.Uniform3fv(program_.lightColor, 1, glm::value_ptr(light.sunColor));
    gl_.Uniform3fv(program_.skyColor, 1, glm::value_ptr(light.skyAmbient));
    gl_.Uniform3fv(program_.groundColor, 1, glm::value_ptr(light.groundAmbient));
    gl_.Uniform3fv(program_.fogColor, 1, glm::value_ptr(light.horizon));
    gl_.Uniform1f(program_.fogDensity, light.fogDensity);
    gl_.Uniform3fv(program_.cameraPos, 1, glm::value_ptr(eye));
    gl_.Uniform1i(program_.baseMap, 0);
    gl_.Uniform1i(program_.shadowMap, 1);
    gl_.Uniform1i(program_.movingShadowMap, 2);
    gl_.ActiveTexture(GL_TEXTURE1);
    gl_.BindTexture(GL_TEXTURE_2D, shadows_.texture());
    gl_.ActiveTexture(GL_TEXTURE2);
    gl_.BindTexture(GL_TEXTURE_2D, movingShadows_.texture());
    // drawItems() binds its textures to the active unit. With unit 2 left active it would replace
    // the moving shadow map.
    gl_.ActiveTexture(GL_TEXTURE0);

    drawItems(opaque_, 0, stats);
    sky_.draw(viewProjection, eye, width, height);
    // The sky draws between two uses of the mesh program, so the program is bound again for the
    // blended shapes.
    gl_.UseProgram(program_.id);
    gl_.Enable(GL_BLEND);
    // Blended shapes are still tested against the opaque depth but write none, so they do not cut
    // holes in one another.
    gl_.DepthMask(GL_FALSE);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawItems(blended_, opaque_.size(), stats);
    // Flashes add their light to the colour and leave the target's alpha as it is.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    if (!flashes_.empty()) {
        gl_.UseProgram(program_.glow);
        // Uniforms belong to a program, so the glow program needs the view matrix set on it as
        // well.
        gl_.UniformMatrix4fv(program_.glowViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        gl_.Uniform1i(program_.glowBaseMap, 0);
        drawItems(flashes_, opaque_.size() + blended_.size(), stats);
    }
    gl_.DepthMask(GL_TRUE);
    gl_.BindVertexArray(0);
    // Releases the shadow maps, so that next frame they are not bound for reading while being
    // drawn into.
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1}) {
        gl_.ActiveTexture(unit);
        gl_.BindTexture(GL_TEXTURE_2D, 0);
    }
    gl_.ActiveTexture(GL_TEXTURE0);

    // Counts shapes in view, not calls. One that only casts a shadow is neither here nor among the
    // culled.
    stats.shapes = static_cast<int>(opaque_.size() + blended_.size());
    stats.flashes = static_cast<int>(flashes_.size());
    stats.culled = culled_;
    stats.blockFigures = blockFigures_;
}

void ScenePass::drawStillShadows(std::size_t firstInstance, RenderStats& stats) {
    // FNV-1a over every still caster: equal keys, equal maps.
    std::uint64_t key = 14695981039346656037ull;
    auto mix = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) key = (key ^ bytes[i]) * 1099511628211ull;
    };
    // Placement and mesh decide a shadow, so colour and texture stay out of the key: repainting a
    // still shape does not draw the map again.
    for (const Item& item : casters_) {
        mix(&item.mesh, sizeof item.mesh);
        mix(&item.mesh->vao, sizeof item.mesh->vao);  // a model's parts made again
        mix(&item.mesh->count, sizeof item.mesh->count);
        mix(item.data.model, sizeof item.data.model);
    }
    key |= 1;  // never the "nothing yet" key
    if (key == stillKey_) return;
    stillKey_ = key;
    stats.stillShadowsDrawn = true;
    // Stands in when there are no casters. The map is then drawn once, empty, which clears the
    // shadows of shapes that have gone.
    Box level{glm::vec3(-1.0f), glm::vec3(1.0f)};
    for (std::size_t i = 0; i < casters_.size(); ++i) {
        const Box box = boxOf(*casters_[i].mesh, glm::make_mat4(casters_[i].data.model));
        level = i == 0 ? box : Box{glm::min(level.low, box.low), glm::max(level.high, box.high)};
    }
    shadows_.begin(level.low, level.high);
    drawItems(casters_, firstInstance, stats);
    shadows_.end(0, 0, 0);  // the moving map binds next
}

// Draws a list with one instanced call per run of equal mesh and texture. firstInstance is where
// the list starts in the instance buffer, so the list must be in the order it was uploaded in.
void ScenePass::drawItems(const std::vector<Item>& items, std::size_t firstInstance, RenderStats& stats) {
    struct Attribute {
        GLint size;
        std::size_t offset;
    };
    // A matrix attribute takes one location per column: four for the model, three for the normal.
    // The rows fill consecutive locations from kFirstInstanceAttribute, so their order must match
    // the shader's.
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
        {1, offsetof(InstanceData, tiling)},
    };
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    for (std::size_t first = 0; first < items.size();) {
        std::size_t end = first + 1;
        // Only neighbours are joined: A, A, B, A makes three calls. That keeps the far-to-near
        // order of the blended shapes.
        while (end < items.size() && items[end].mesh == items[first].mesh && items[end].texture == items[first].texture)
            ++end;
        const GpuMesh& mesh = *items[first].mesh;
        gl_.BindVertexArray(mesh.vao);
        // Must be bound before the pointers are set, as each pointer remembers the buffer bound at
        // that moment.
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // No base instance in OpenGL 3.3 or ES 3.0: the attributes point at the group instead.
        const std::size_t base = (firstInstance + first) * sizeof(InstanceData);
        GLuint location = kFirstInstanceAttribute;
        for (const Attribute& a : kAttributes) {
            gl_.EnableVertexAttribArray(location);
            gl_.VertexAttribPointer(location, a.size, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(base + a.offset));
            // Moves on once per instance rather than once per vertex.
            gl_.VertexAttribDivisor(location, 1);
            ++location;
        }
        gl_.BindTexture(GL_TEXTURE_2D, items[first].texture);
        // Indices are 16 bits wide, so a mesh can address at most 65536 vertices.
        gl_.DrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr,
                                  static_cast<GLsizei>(end - first));
        ++stats.drawCalls;
        first = end;
    }
}

}  // namespace engine::render
