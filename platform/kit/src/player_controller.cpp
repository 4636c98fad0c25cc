#include "kit/player_controller.h"

#include "kit/actor.h"
#include "kit/character_motor.h"
#include "kit/weapon.h"

#include "engine/world.h"

#include <algorithm>

namespace kit {

void PlayerController::describe(engine::TypeBuilder<PlayerController>& t) {
    t.field("moveAxisX", &PlayerController::moveAxisX)
        .field("moveAxisY", &PlayerController::moveAxisY)
        .field("lookAxisX", &PlayerController::lookAxisX)
        .field("lookAxisY", &PlayerController::lookAxisY)
        .field("fireButton", &PlayerController::fireButton)
        .field("aimButton", &PlayerController::aimButton)
        .field("lookSensitivity", &PlayerController::lookSensitivity)
        .field("aimLookFactor", &PlayerController::aimLookFactor)
        .field("minPitch", &PlayerController::minPitch)
        .field("maxPitch", &PlayerController::maxPitch)
        .field("fireInterval", &PlayerController::fireInterval)
        .field("damage", &PlayerController::damage)
        .field("hipSpread", &PlayerController::hipSpread)
        .field("aimSpread", &PlayerController::aimSpread)
        .field("range", &PlayerController::range)
        .field("scope", &PlayerController::scope);
}

void PlayerController::onCreate() { motor(); }

CharacterMotor* PlayerController::motor() const {
    if (!motor_) motor_ = object().getComponent<CharacterMotor>();
    return motor_.get();
}

void PlayerController::showScope(bool shown) {
    if (engine::Image* s = scope.get()) s->setEnabled(shown);
}

void PlayerController::onUpdate() {
    const float dt = static_cast<float>(world().time().delta);
    CharacterMotor* m = motor();
    cooldown_ = std::max(0.0f, cooldown_ - dt);
    if (!m || !m->isAlive()) {
        aiming_ = false;
        showScope(false);
        return;
    }
    if (dt <= 0.0f) return;  // paused: no look, no shots
    engine::Input& input = world().input();

    aiming_ = input.held(aimButton);
    m->setAiming(aiming_);
    showScope(aiming_);

    // Look: this frame's turn. Turning right (towards kRight on screen) raises
    // the yaw; up looks up.
    const float turn = lookSensitivity * (aiming_ ? aimLookFactor : 1.0f);
    const float yaw = m->yaw() + input.axis(lookAxisX) * turn;
    const float pitch = std::clamp(m->pitch() - input.axis(lookAxisY) * turn, minPitch, maxPitch);
    m->setLook(yaw, pitch);

    const glm::quat heading = engine::fromEulerDegrees({0.0f, yaw, 0.0f});
    const glm::vec3 forward = heading * engine::kForward;
    const glm::vec3 right = heading * engine::kRight;
    m->move(right * input.axis(moveAxisX) + forward * input.axis(moveAxisY));

    const bool firing = input.held(fireButton) || input.pressedThisFrame(fireButton);
    if (firing && cooldown_ <= 0.0f) {
        const Actor* me = m->actor();
        fireShot(world(), object(), me ? me->team : -1, m->eyePosition(), m->lookDirection(),
                 ShotProfile{aiming_ ? aimSpread : hipSpread, range, damage});
        ++shotsFired_;
        cooldown_ = fireInterval;
    }
}

} // namespace kit
