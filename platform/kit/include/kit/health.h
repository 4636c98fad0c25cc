#pragma once
// Health: a maximum and the current health. Damage lowers it (never below 0)
// and at 0 the character dies through its motor. From the frame after any
// change the current health is held between 0 and the maximum, so lowering
// the maximum lowers the health with it on the next frame.
//
// With a regenRate above 0, health comes back by itself once the character
// has gone regenDelay seconds of game time without damage: regenRate a
// second, up to the maximum. A cover shooter's rhythm: step out, take hits,
// duck back and wait, rather than hunt for pickups.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

namespace kit {

class CharacterMotor;

class Health : public engine::Component {
public:
    float maxHealth = 100.0f;
    float health = 100.0f;
    float regenDelay = 4.0f;  // seconds without damage before health comes back
    float regenRate = 0.0f;   // health a second from then on; 0: it never does

    // Nothing happens to the dead or for amounts of 0 or less.
    void takeDamage(float amount);
    // A shot's damage, remembered with where it came from (the hurt display
    // reads it); the character flinches.
    void takeHit(float amount, glm::vec3 from);
    // Shots that hurt this character so far, and where the last one came from.
    int hitsTaken() const { return hitsTaken_; }
    glm::vec3 lastHitFrom() const { return lastHitFrom_; }
    // Full health and alive again.
    void revive();
    // Straight to 0 and dead.
    void kill();
    bool isDead() const;
    // Health as a share of the maximum, 0 to 1.
    float fraction() const;
    // Seconds of game time since the last damage (since the start when none).
    float sinceDamage() const { return sinceDamage_; }

    static void describe(engine::TypeBuilder<Health>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    void settle();
    void die();
    // The motor on the same object, looked up when first needed (it may be added after this).
    CharacterMotor* motor() const;
    mutable engine::Ref<CharacterMotor> motor_;
    bool dead_ = false;  // for an object without a motor
    int hitsTaken_ = 0;
    float sinceDamage_ = 0.0f;
    glm::vec3 lastHitFrom_{0.0f};
};

}  // namespace kit
