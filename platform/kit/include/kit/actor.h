#pragma once
// The actor: who a character is (its team) and whether it lives, and the
// death handler the character motor calls each time the character dies.
//
// The seam for a game: derive from Actor, add fields, override onDeath (and
// onRevive), register the derived type with describeActor for the kit's
// fields. The kit only ever looks the actor up as an Actor, so a derived one
// takes its place on every character that carries it.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "kit/roster.h"

namespace kit {

class CharacterMotor;

class Actor : public engine::Component {
public:
    // Characters of one team do not hurt each other; the AI fights the others.
    int team = 0;
    // True from creation; the death handler clears it, revival sets it again.
    bool alive = true;
    RosterPlace rosterPlace;

    Actor() = default;
    Actor(const Actor& other) : Component(other), team(other.team) {}

    // The death handler: called by the character motor once each time it goes
    // from alive to dead. The kit's own handler only clears `alive`.
    virtual void onDeath();
    // Called by the motor once it has brought the character back to life;
    // `alive` is already set again.
    virtual void onRevive() {}

    // The character motor on the same object; null when there is none.
    CharacterMotor* motor() const;
    // How many AIs fire at this one now (their aim time included); kept by the AIs.
    int shooters() const { return shooters_; }

    template <class T>
    static void describeActor(engine::TypeBuilder<T>& t) {
        t.field("team", &Actor::team);
    }
    static void describe(engine::TypeBuilder<Actor>& t) { describeActor(t); }

    void onCreate() override;
    void onDestroy() override;

private:
    friend class AIFiring;
    int shooters_ = 0;
    // Looked up once: every AI asks each of its targets on every frame. Not
    // copied with the actor (a spawned copy finds its own).
    mutable engine::Ref<CharacterMotor> motor_;
};

}  // namespace kit
