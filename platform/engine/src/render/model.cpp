#include "engine/render/model.h"

#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

// ---- the rig ----

void RigRenderer::describe(TypeBuilder<RigRenderer>& t) {
    t.field("model", &RigRenderer::model).field("weapon", &RigRenderer::weapon);
    t.op("Fire", &RigRenderer::Fire).op("Hit", &RigRenderer::Hit);
}

void RigRenderer::setStance(bool crouching, bool aiming, bool alive) {
    crouching_ = crouching;
    aiming_ = aiming;
    if (alive_ && !alive) sinceDeath_ = 0.0f;
    alive_ = alive;
    changed();
}

void RigRenderer::Fire() {
    sinceFire_ = 0.0f;
    changed();
}
void RigRenderer::Hit() {
    if (alive_) sinceHit_ = 0.0f;
    changed();
}

namespace {
float approach(float value, float target, float rate, float dt) {
    return value + (target - value) * std::min(1.0f, rate * dt);
}
constexpr float kTwoPi = 6.2831853f;
constexpr float kStride = 1.5f;    // metres per full walk cycle
constexpr float kRunSpeed = 3.5f;  // metres per second that count as a full run
}  // namespace

// The pose's scratch at its size from the start: the first ray to meet this
// character (an AI's look, a shot) then allocates nothing in the frame.
void RigRenderer::onCreate() {
    if (const Model* m = model.get()) {
        bones_.reserve(m->bones.size());
        joints_.reserve(m->bones.size());
        parts_.reserve(m->parts.size());
    }
}

void RigRenderer::onUpdate() {
    const auto dt = static_cast<float>(world().time().delta);
    if (dt <= 0.0f) return;
    const glm::vec3 position = object().worldPosition();
    glm::vec3 velocity{0.0f};
    if (moved_) velocity = (position - last_) / dt;
    moved_ = true;
    last_ = position;
    // How it moves, seen from itself: forward along +z, to its right along +x.
    const glm::vec3 local = glm::inverse(object().worldRotation()) * velocity;
    const float speed = alive_ ? std::hypot(local.x, local.z) : 0.0f;
    run_ = approach(run_, std::min(speed / kRunSpeed, 1.2f), 10.0f, dt);
    if (speed > 0.2f) {
        forward_ = approach(forward_, local.z / speed, 10.0f, dt);
        side_ = approach(side_, local.x / speed, 10.0f, dt);
    }
    phase_ = std::fmod(phase_ + speed * dt * kTwoPi / kStride, kTwoPi);
    crouch_ = approach(crouch_, crouching_ && alive_ ? 1.0f : 0.0f, 8.0f, dt);
    aim_ = approach(aim_, aiming_ && alive_ ? 1.0f : 0.0f, 12.0f, dt);
    time_ += dt;
    sinceFire_ += dt;
    sinceHit_ += dt;
    if (!alive_) sinceDeath_ += dt;
    changed();
}

void RigRenderer::pose(std::vector<glm::mat4>& out) const {
    const Model* m = model.get();
    out.assign(m ? m->bones.size() : 0, glm::mat4(1.0f));
    if (!m) return;
    std::vector<Joint>& joints = joints_;  // kept, so that posing allocates nothing
    joints.assign(m->bones.size(), Joint{});
    auto joint = [&](const char* name) -> Joint* {
        for (std::size_t i = 0; i < m->bones.size(); ++i)
            if (m->bones[i].name == name) return &joints[i];
        return nullptr;
    };
    auto turn = [&](const char* name, float x, float y = 0.0f, float z = 0.0f) {
        if (Joint* j = joint(name)) j->euler += glm::vec3(x, y, z);
    };
    auto shift = [&](const char* name, glm::vec3 by) {
        if (Joint* j = joint(name)) j->offset += by;
    };

    const float run = run_, crouch = crouch_, aim = aim_;
    const float swing = std::sin(phase_) * std::min(run, 1.0f);
    const float lift = std::max(0.0f, std::sin(phase_ + 1.2f)),
                liftOther = std::max(0.0f, std::sin(phase_ + 1.2f + 3.14159f));
    const float ahead = forward_, aside = side_;
    const float recoil = sinceFire_ < 0.14f ? 1.0f - sinceFire_ / 0.14f : 0.0f;
    const float hit = sinceHit_ < 0.35f ? std::sin(3.14159f * sinceHit_ / 0.35f) : 0.0f;
    const float death = alive_ ? 0.0f : std::min(sinceDeath_ / 0.6f, 1.0f);

    // Legs: swing forward and back (or out to the side when strafing), knees
    // bend on the lifting leg; crouching folds them under a lowered body.
    turn("thigh_l", -38.0f * swing * ahead - 75.0f * crouch, 0.0f, -18.0f * swing * aside);
    turn("thigh_r", 38.0f * swing * ahead - 75.0f * crouch, 0.0f, 18.0f * swing * aside);
    turn("shin_l", 55.0f * lift * std::min(run, 1.0f) + 105.0f * crouch);
    turn("shin_r", 55.0f * liftOther * std::min(run, 1.0f) + 105.0f * crouch);
    shift("hips", {0.0f, -0.36f * crouch - 0.04f * std::abs(std::cos(phase_)) * std::min(run, 1.0f), 0.0f});

    // Body: leans into a run and a crouch, breathes when still, kicks back
    // with each shot and flinches when hit.
    turn("spine", 8.0f * run * ahead + 14.0f * crouch + 1.5f * std::sin(time_ * 1.8f) - 3.0f * recoil - 18.0f * hit,
         0.0f, -6.0f * run * aside);
    turn("head", -6.0f * crouch - 14.0f * hit);

    // Arms hold the rifle: low and across the body at rest, up at the
    // shoulder when aiming. Without one they swing with the stride.
    const bool armed = std::any_of(m->parts.begin(), m->parts.end(), [](const ModelPart& p) { return p.weapon; });
    if (armed) {
        turn("arm_r", -35.0f - 45.0f * aim - 6.0f * recoil, 0.0f, 10.0f);
        turn("forearm_r", -55.0f + 25.0f * aim);
        turn("arm_l", -55.0f - 30.0f * aim, 0.0f, 30.0f - 8.0f * aim);
        turn("forearm_l", -45.0f + 30.0f * aim);
        turn("gun", 28.0f * (1.0f - aim) - 7.0f * recoil);
        // Aimed, the stock comes up into the right shoulder beside the cheek,
        // where a camera over that shoulder sees the rifle (and its skin).
        shift("gun", {-0.04f * (1.0f - aim) + 0.1f * aim, -0.16f * (1.0f - aim) + 0.2f * aim, -0.07f * recoil});
    } else {
        turn("arm_l", 30.0f * swing * ahead, 0.0f, -6.0f);
        turn("arm_r", -30.0f * swing * ahead, 0.0f, 6.0f);
        turn("forearm_l", -20.0f * run - 8.0f);
        turn("forearm_r", -20.0f * run - 8.0f);
    }

    // The dead drop their arms wide as they fall (the motor lays the body down).
    turn("arm_l", 0.0f, 0.0f, -60.0f * death);
    turn("arm_r", 0.0f, 0.0f, 60.0f * death);

    // Joints to model space, parents first (bones list parents before
    // children): each turned from its place in the model, then scaled as it is there.
    for (std::size_t i = 0; i < m->bones.size(); ++i) {
        const Joint& j = joints[i];
        const ModelBone& bone = m->bones[i];
        const glm::quat r = bone.rotation * glm::quat(glm::radians(j.euler));
        glm::mat4 local = glm::translate(glm::mat4(1.0f), bone.position + j.offset) * glm::mat4_cast(r);
        if (bone.scale != glm::vec3(1.0f)) local = glm::scale(local, bone.scale);
        out[i] = bone.parent >= 0 ? out[static_cast<std::size_t>(bone.parent)] * local : local;
    }
}

const std::vector<glm::mat4>& RigRenderer::posedParts() const {
    const Model* m = model.get();
    const glm::mat4& at = object().worldMatrix();
    if (m == partsModel_ && version_ == partsVersion_ && at == partsAt_) return parts_;
    partsModel_ = m;
    partsVersion_ = version_;
    partsAt_ = at;
    parts_.clear();
    if (!m) return parts_;
    pose(bones_);
    for (std::size_t i = 0; i < m->parts.size(); ++i) {
        const int bone = m->parts[i].bone;
        parts_.push_back(bone >= 0 ? at * bones_[static_cast<std::size_t>(bone)] : at);
    }
    return parts_;
}

bool RigRenderer::weaponTip(glm::vec3& at) const {
    const Model* m = model.get();
    if (!m) return false;
    const std::vector<glm::mat4>& parts = posedParts();
    for (std::size_t i = 0; i < m->parts.size() && i < parts.size(); ++i) {
        if (!m->parts[i].weapon) continue;
        const glm::vec3 low = m->partLow[i], high = m->partHigh[i];
        at = glm::vec3(parts[i] * glm::vec4((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, high.z, 1.0f));
        return true;
    }
    return false;
}

namespace {

// Where the ray (in a part's frame: lo + t ld) enters the box [low, high]: its t, within [0, maxT].
bool rayEntersBox(glm::vec3 lo, glm::vec3 ld, glm::vec3 low, glm::vec3 high, float maxT) {
    float near = 0.0f, far = maxT;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(ld[k]) < 1e-9f) {
            if (lo[k] < low[k] || lo[k] > high[k]) return false;
            continue;
        }
        float a = (low[k] - lo[k]) / ld[k], b = (high[k] - lo[k]) / ld[k];
        if (a > b) std::swap(a, b);
        near = std::max(near, a);
        far = std::min(far, b);
        if (near > far) return false;
    }
    return true;
}

// The ray's t where it crosses triangle (a, b, c) from either side, or -1.
float rayMeetsTriangle(glm::vec3 lo, glm::vec3 ld, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(ld, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) return -1.0f;
    const float inv = 1.0f / det;
    const glm::vec3 s = lo - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(ld, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    return glm::dot(e2, q) * inv;
}

}  // namespace

bool RigRenderer::rayHit(glm::vec3 origin, glm::vec3 dir, float maxDistance, RaycastHit& hit) const {
    const Model* m = model.get();
    if (!m || !isActiveAndEnabled()) return false;
    // Nowhere near the figure: no posing at all.
    const glm::mat4& at = object().worldMatrix();
    const float scale =
        std::max({glm::length(glm::vec3(at[0])), glm::length(glm::vec3(at[1])), glm::length(glm::vec3(at[2]))});
    const float reach = m->reach * scale;
    const glm::vec3 toCentre = glm::vec3(at[3]) - origin;
    const float along = glm::dot(toCentre, dir);
    if (along < -reach || along > maxDistance + reach || glm::dot(toCentre, toCentre) - along * along > reach * reach)
        return false;
    const std::vector<glm::mat4>& parts = posedParts();
    float best = maxDistance;
    int bestPart = -1;
    glm::vec3 bestNormal{0.0f};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ModelPart& part = m->parts[i];
        if (part.indices.empty()) continue;
        // In the part's frame the ray is lo + t ld with the same t as in the world.
        const glm::mat4 inverse = glm::inverse(parts[i]);
        const glm::vec3 lo(inverse * glm::vec4(origin, 1.0f));
        const glm::vec3 ld(inverse * glm::vec4(dir, 0.0f));
        if (!rayEntersBox(lo, ld, m->partLow[i], m->partHigh[i], best)) continue;
        const std::vector<float>& p = part.positions;
        auto corner = [&](int index) {
            const std::size_t k = static_cast<std::size_t>(index) * 3u;
            return glm::vec3(p[k], p[k + 1], p[k + 2]);
        };
        for (std::size_t k = 0; k + 2 < part.indices.size(); k += 3) {
            const glm::vec3 a = corner(part.indices[k]), b = corner(part.indices[k + 1]),
                            c = corner(part.indices[k + 2]);
            const float t = rayMeetsTriangle(lo, ld, a, b, c);
            if (t < 0.0f || t >= best) continue;
            best = t;
            bestPart = static_cast<int>(i);
            const glm::vec3 n = glm::transpose(glm::mat3(inverse)) * glm::cross(b - a, c - a);
            bestNormal = glm::length(n) > 1e-12f ? glm::normalize(n) : -dir;
        }
    }
    if (bestPart < 0) return false;
    hit.distance = best;
    hit.point = origin + dir * best;
    hit.normal = glm::dot(bestNormal, dir) > 0.0f ? -bestNormal : bestNormal;  // facing the ray
    hit.part = bestPart;
    return true;
}

void registerModelTypes(Registry& registry) {
    registry.asset<Model>("Model", [](const std::filesystem::path& root, const std::string& path, LoadContext&) {
        return std::make_shared<Model>(readModel(root, path));
    });
    registry.component<RigRenderer>("RigRenderer");
}

}  // namespace engine
