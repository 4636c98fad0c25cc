/*
 * Marks a place that one actor at a time can hold against a threat. Points enter the world's
 * roster on creation and leave it on destruction.
 */
#include "kit/cover_point.h"

#include "kit/actor.h"
#include "kit/character_motor.h"
#include "kit/roster.h"

namespace kit {

namespace {
// A point shields against threats within about 70 degrees of where it faces.
constexpr float kFacing = 0.35f;
}  // namespace

bool CoverPoint::isFree() const {
    const Actor* h = holder_.get();
    if (!h) return true;
    const CharacterMotor* m = h->motor();
    // A dead holder frees the point without releasing it; one without a motor keeps it.
    return m && !m->isAlive();
}

bool CoverPoint::faces(glm::vec3 threat) const {
    const engine::SceneObject& o = object();
    glm::vec3 forward = o.worldRotation() * engine::kForward;
    glm::vec3 to = threat - o.worldPosition();
    forward.y = to.y = 0.0f;
    const float lf = glm::length(forward), lt = glm::length(to);
    if (lf < 1e-6f || lt < 1e-6f) return true;
    return glm::dot(forward / lf, to / lt) > kFacing;
}

void CoverPoint::claim(Actor& holder) { holder_ = &holder; }

void CoverPoint::release(const Actor& holder) {
    // A late release from an earlier holder must not evict the present one.
    if (holder_.get() == &holder) holder_.reset();
}

void CoverPoint::onCreate() { world().part<Roster<CoverPoint>>().add(this); }

void CoverPoint::onDestroy() { world().part<Roster<CoverPoint>>().remove(this); }

}  // namespace kit
