#include "kit/ai_firing.h"

#include "kit/actor.h"
#include "kit/character_motor.h"
#include "kit/cover_point.h"
#include "kit/roster.h"
#include "kit/weapon.h"

#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

namespace {

// Looking again for the nearest target this often (seconds) keeps fifty AIs cheap.
constexpr float kLookAgain = 0.5f;
// A target that moved less than this (metres) since its route was asked keeps the route.
constexpr float kRouteKept = 0.5f;
// A cover point this close to the target is no cover.
constexpr float kMinCoverToTarget = 4.0f;
// Fire only when turned to within this of the target (degrees).
constexpr float kFireCone = 20.0f;
// A wait that ended with the target hidden, or with too many firing at it, goes on this long (seconds).
constexpr float kHoldFire = 0.3f;

// `hit` is `target` or one of its parts.
bool isWithin(const engine::SceneObject* hit, const engine::SceneObject& target) {
    for (; hit; hit = hit->parent())
        if (hit == &target) return true;
    return false;
}

float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

float yawTowards(glm::vec3 from, glm::vec3 to) { return glm::degrees(std::atan2(to.x - from.x, to.z - from.z)); }

}  // namespace

void AIFiring::describe(engine::TypeBuilder<AIFiring>& t) {
    t.field("burstWait", &AIFiring::burstWait)
        .field("openBurstWait", &AIFiring::openBurstWait)
        .field("burstShots", &AIFiring::burstShots)
        .field("shotInterval", &AIFiring::shotInterval)
        .field("aimTime", &AIFiring::aimTime)
        .field("damage", &AIFiring::damage)
        .field("spread", &AIFiring::spread)
        .field("distanceSpread", &AIFiring::distanceSpread)
        .field("movingSpread", &AIFiring::movingSpread)
        .field("maxShooters", &AIFiring::maxShooters)
        .field("range", &AIFiring::range)
        .field("sightRange", &AIFiring::sightRange)
        .field("coverSearchRadius", &AIFiring::coverSearchRadius)
        .field("coverTimeout", &AIFiring::coverTimeout)
        .field("approachDistance", &AIFiring::approachDistance)
        .field("turnSpeed", &AIFiring::turnSpeed);
}

Actor* AIFiring::target() const { return target_.get(); }
CoverPoint* AIFiring::cover() const { return cover_.get(); }

CharacterMotor* AIFiring::motor() const {
    if (!motor_) motor_ = object().getComponent<CharacterMotor>();
    return motor_.get();
}

Actor* AIFiring::self() const {
    if (!self_) self_ = object().getComponent<Actor>();
    return self_.get();
}

void AIFiring::onCreate() {
    // Spread the look-ups of a wave over frames.
    lookAgain_ = std::uniform_real_distribution<float>(0.0f, kLookAgain)(world().random());
}

void AIFiring::onDestroy() {
    if (Actor* at = firingAt_.at.get()) --at->shooters_;
    firingAt_.at.reset();
    releaseCover();
}

void AIFiring::countFiring() {
    Actor* now = state_ == State::Burst ? target_.get() : nullptr;
    Actor* was = firingAt_.at.get();
    if (now == was) return;
    if (was) --was->shooters_;
    if (now) ++now->shooters_;
    firingAt_.at = now;
}

void AIFiring::releaseCover() {
    if (CoverPoint* c = cover_.get())
        if (Actor* me = self()) c->release(*me);
    cover_.reset();
}

void AIFiring::enterIdle() {
    releaseCover();
    state_ = State::Idle;
    if (CharacterMotor* m = motor()) {
        m->stop();
        m->setCrouching(false);
        m->setAiming(false);
    }
}

void AIFiring::acquireTarget() {
    const Actor* me = self();
    const int team = me ? me->team : -1;
    const glm::vec3 here = object().worldPosition();
    // A seen target beats any hidden one; among alike, the nearer. Looking
    // costs a ray, so the candidates are looked at nearest first, up to the
    // first one seen.
    Roster<Actor>& roster = world().part<Roster<Actor>>();
    auto& candidates = roster.found;
    candidates.clear();
    roster.near(here, sightRange, [&](Actor* a) {
        if (a == me || a->team == team || !a->isActiveAndEnabled()) return;
        const CharacterMotor* m = a->motor();
        if (!m || !m->isAlive()) return;
        const float d = glm::distance(here, a->object().worldPosition());
        if (d <= sightRange) candidates.push_back({d, static_cast<std::uint32_t>(candidates.size()), a});
    });
    // Of two as near, the one the grid gives first: the same every run.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
    });
    target_ = candidates.empty() ? nullptr : candidates.front().member;
    seen_ = false;
    for (const auto& c : candidates)
        if (sees(*c.member)) {
            target_ = c.member;
            seen_ = true;
            break;
        }
}

bool AIFiring::sees(const Actor& target) const {
    const CharacterMotor* m = motor();
    const CharacterMotor* theirs = target.motor();
    if (!m || !theirs) return false;
    const glm::vec3 eye = m->standingEyePosition();
    const glm::vec3 to = theirs->aimPoint() - eye;
    const float distance = glm::length(to);
    if (distance < 1e-3f) return true;
    engine::RaycastHit hit;
    if (!world().part<engine::Physics>().raycast(eye, to / distance, distance, &hit, &object())) return true;
    return isWithin(hit.object, target.object());
}

float AIFiring::spreadAt(const CharacterMotor& target) const {
    const CharacterMotor* m = motor();
    const float distance = m ? glm::distance(m->eyePosition(), target.aimPoint()) : 0.0f;
    const float moving = target.moveSpeed > 0.0f ? std::min(1.0f, target.speed() / target.moveSpeed) : 0.0f;
    return spread + distanceSpread * distance + movingSpread * moving;
}

void AIFiring::tryBurst(bool fromCover) {
    Actor* target = target_.get();
    seen_ = target && sees(*target);
    // This AI is not in Burst here, so it is not among the target's shooters.
    if (seen_ && (maxShooters <= 0 || target->shooters() < maxShooters)) {
        beginBurst(fromCover);
        return;
    }
    timer_ = kHoldFire;
}

CoverPoint* AIFiring::findCover(glm::vec3 targetPosition) const {
    const glm::vec3 here = object().worldPosition();
    CoverPoint* best = nullptr;
    float bestDistance = coverSearchRadius;
    world().part<Roster<CoverPoint>>().near(here, coverSearchRadius, [&](CoverPoint* c) {
        if (!c->isActiveAndEnabled() || !c->isFree() || !c->faces(targetPosition)) return;
        const glm::vec3 p = c->object().worldPosition();
        if (flatDistance(p, targetPosition) < kMinCoverToTarget) return;
        const float d = flatDistance(here, p);
        if (d <= bestDistance) {
            best = c;
            bestDistance = d;
        }
    });
    return best;
}

void AIFiring::turnTowards(glm::vec3 point, float dt) {
    CharacterMotor& m = *motor();
    const glm::vec3 eye = m.eyePosition();
    const float wantedYaw = yawTowards(eye, point);
    const float turn = std::remainder(wantedYaw - m.yaw(), 360.0f);
    const float maxTurn = turnSpeed * dt;
    const float yaw = m.yaw() + std::clamp(turn, -maxTurn, maxTurn);
    const glm::vec3 to = point - eye;
    const float pitch = -glm::degrees(std::atan2(to.y, glm::length(glm::vec2(to.x, to.z))));
    m.setLook(yaw, pitch);
}

void AIFiring::beginBurst(bool fromCover) {
    state_ = State::Burst;
    burstFromCover_ = fromCover;
    motor()->stop();  // bursts are fired standing
    shotsLeft_ = burstShots;
    timer_ = aimTime;
    motor()->setCrouching(false);
    motor()->setAiming(true);
}

void AIFiring::fire() {
    CharacterMotor& m = *motor();
    const Actor* me = self();
    const CharacterMotor& theirs = *target_->motor();
    // From the rifle's drawn tip towards the chest it sees, as the tracer
    // shows it; from the eyes when the tip pokes through a wall or crate.
    const glm::vec3 eyes = m.eyePosition();
    glm::vec3 origin = muzzleOf(object(), eyes, theirs.aimPoint() - eyes);
    const glm::vec3 toTip = origin - eyes;
    engine::RaycastHit hit;
    if (glm::length(toTip) > 1e-4f &&
        world().part<engine::Physics>().raycast(eyes, toTip, glm::length(toTip), &hit, &object()))
        origin = eyes;
    fireShot(world(), object(), me ? me->team : -1, origin, theirs.aimPoint() - origin,
             ShotProfile{spreadAt(theirs), range, damage});
    ++shotsFired_;
}

void AIFiring::onUpdate() {
    // Whatever way the step ends, the target's count of shooters follows the state.
    struct Count {
        AIFiring& ai;
        ~Count() { ai.countFiring(); }
    } count{*this};
    const float dt = static_cast<float>(world().time().delta);
    CharacterMotor* m = motor();
    if (!m || dt <= 0.0f) return;
    if (!m->isAlive()) {
        if (state_ != State::Idle) enterIdle();
        return;
    }

    lookAgain_ -= dt;
    const CharacterMotor* targetMotor = target_ ? target_->motor() : nullptr;
    if (!targetMotor || !targetMotor->isAlive() || lookAgain_ <= 0.0f) {
        lookAgain_ = kLookAgain;
        acquireTarget();
        targetMotor = target_ ? target_->motor() : nullptr;
    }
    if (!targetMotor) {
        if (state_ != State::Idle) enterIdle();
        return;
    }
    const glm::vec3 targetPosition = target_->object().worldPosition();
    turnTowards(targetMotor->aimPoint(), dt);

    // One state may lead into the next within the frame: a wait that ends
    // stands the AI up and starts its aim time in the same frame.
    if (state_ == State::Idle) {
        CoverPoint* c = findCover(targetPosition);
        // A cover point with no walking route to it (behind a wall with no
        // gap, on a crate) is no cover for this AI.
        if (c && m->moveTo(c->object().worldPosition()) == Navigation::Route::Full) {
            if (Actor* me = self()) c->claim(*me);
            cover_ = c;
            state_ = State::MovingToCover;
            timer_ = coverTimeout;
        } else {
            m->stop();
            state_ = State::Open;
            timer_ = openBurstWait;
            reroute_ = 0.0f;
        }
    }
    if (state_ == State::MovingToCover) {
        timer_ -= dt;
        if (m->arrived()) {
            m->stop();
            m->setCrouching(true);
            state_ = State::InCover;
            timer_ = burstWait;
        } else if (timer_ <= 0.0f) {
            releaseCover();
            m->stop();
            state_ = State::Open;
            timer_ = openBurstWait;
        }
        return;
    }
    if (state_ == State::InCover) {
        timer_ -= dt;
        if (timer_ <= 0.0f) tryBurst(true);
    } else if (state_ == State::Open) {
        const glm::vec3 here = object().worldPosition();
        // Close in along a route (round the crates, not into them), asked
        // again as the target moves: a target still where the route goes
        // keeps it, which spares a crowd's routes while the player stands.
        reroute_ -= dt;
        if (flatDistance(here, targetPosition) > approachDistance || !seen_) {
            if (!m->hasDestination() || (reroute_ <= 0.0f && flatDistance(targetPosition, routedTo_) > kRouteKept)) {
                m->moveTo(targetPosition);
                routedTo_ = targetPosition;
                reroute_ = kLookAgain;
            }
        } else if (m->hasDestination()) {
            m->stop();
        }
        timer_ -= dt;
        if (timer_ <= 0.0f) tryBurst(false);
    }
    if (state_ != State::Burst) return;
    timer_ -= dt;
    const glm::vec3 want = glm::normalize(targetMotor->aimPoint() - m->eyePosition());
    const bool facing = glm::dot(m->lookDirection(), want) >= std::cos(glm::radians(kFireCone));
    if (timer_ <= 0.0f && facing) {
        seen_ = sees(*target_);
        if (seen_) {
            fire();
            --shotsLeft_;
            timer_ = shotInterval;
        } else {
            shotsLeft_ = 0;  // gone from view: the burst ends
        }
    }
    if (shotsLeft_ > 0) return;
    m->setAiming(false);
    if (burstFromCover_ && cover_) {
        m->setCrouching(true);
        state_ = State::InCover;
        timer_ = burstWait;
    } else {
        state_ = State::Open;
        timer_ = openBurstWait;
    }
}

}  // namespace kit
