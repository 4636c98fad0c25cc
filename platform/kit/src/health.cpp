/*
 * Keeps a character's health and decides when it dies. Damage, kill and the per-frame settle all
 * lead to die, which tells the motor; with a motor present, its alive state is what isDead answers
 * from, and dead_ counts only without one.
 */
#include "kit/health.h"

#include "kit/character_motor.h"

#include "engine/render/model.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace kit {

void Health::describe(engine::TypeBuilder<Health>& t) {
    t.field("maxHealth", &Health::maxHealth)
        .field("health", &Health::health)
        .field("regenDelay", &Health::regenDelay)
        .field("regenRate", &Health::regenRate)
        .op("revive", &Health::revive)
        .op("kill", &Health::kill);
}

void Health::onCreate() { motor(); }

CharacterMotor* Health::motor() const {
    if (!motor_) motor_ = object().getComponent<CharacterMotor>();
    return motor_.get();
}

void Health::onStart() { settle(); }

void Health::onUpdate() {
    const float dt = static_cast<float>(world().time().delta);
    sinceDamage_ += dt;
    if (regenRate > 0.0f && sinceDamage_ >= regenDelay && !isDead() && health < maxHealth)
        health = std::min(maxHealth, health + regenRate * dt);
    settle();
}

void Health::settle() {
    // Clamping lets NaN through and it compares false with 0, so such a character could never die.
    if (std::isnan(health)) health = 0.0f;
    health = std::clamp(health, 0.0f, std::max(maxHealth, 0.0f));
    if (health <= 0.0f && !isDead()) die();
}

bool Health::isDead() const {
    if (CharacterMotor* m = motor()) return !m->isAlive();
    return dead_;
}

float Health::fraction() const {
    // Written as a negation so that a NaN maximum gives 0 too.
    if (!(maxHealth > 0.0f)) return 0.0f;
    return std::clamp(health / maxHealth, 0.0f, 1.0f);
}

void Health::takeDamage(float amount) {
    if (!(amount > 0.0f) || isDead()) return;
    if (CharacterMotor* m = motor(); m && m->rig()) m->rig()->Hit();
    sinceDamage_ = 0.0f;
    health = std::max(0.0f, health - amount);
    if (health <= 0.0f) die();
}

void Health::takeHit(float amount, glm::vec3 from) {
    if (!(amount > 0.0f) || isDead()) return;
    ++hitsTaken_;
    lastHitFrom_ = from;
    // Flinches before the damage, because a lethal hit clears the flinch in setAlive.
    if (CharacterMotor* m = motor()) m->flinch();
    takeDamage(amount);
}

void Health::kill() {
    if (isDead()) return;
    health = 0.0f;
    die();
}

void Health::die() {
    dead_ = true;
    if (CharacterMotor* m = motor()) m->setAlive(false);
}

void Health::revive() {
    // Refilled before the motor is told, so that onRevive sees full health.
    health = std::max(maxHealth, 0.0f);
    dead_ = false;
    if (CharacterMotor* m = motor()) m->setAlive(true);
}

}  // namespace kit
