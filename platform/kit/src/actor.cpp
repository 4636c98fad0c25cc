/*
 * Keeps an actor listed in its world's roster from creation to destruction, looks up its motor on
 * first use and clears alive on death.
 */
#include "kit/actor.h"

#include "kit/character_motor.h"
#include "kit/roster.h"

namespace kit {

void Actor::onDeath() { alive = false; }

CharacterMotor* Actor::motor() const {
    if (!motor_) motor_ = object().getComponent<CharacterMotor>();
    return motor_.get();
}

void Actor::onCreate() {
    alive = true;
    world().part<Roster<Actor>>().add(this);
}

void Actor::onDestroy() { world().part<Roster<Actor>>().remove(this); }

}  // namespace kit
