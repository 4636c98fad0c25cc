#pragma once
// The AI's fight: find the nearest living character of another team, take the
// nearest free cover point and fire bursts from it, crouching between bursts
// for `burstWait` seconds. Before a burst's first shot it stands with the
// rifle raised for `aimTime` seconds, so whoever watches sees it coming and
// can answer. With no cover in reach it fires from the open,
// closing in while it waits. It walks along the level's navigation mesh:
// to cover round the crates, and towards its target by a route asked again as
// the target moves. Shots are hit-scan with a spread.
//
// States: Idle (no target) -> MovingToCover -> InCover <-> Burst; or Idle ->
// Open <-> Burst; the aim time is the start of Burst. A dead target sends it
// back to Idle; a dead AI does nothing.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

namespace kit {

class Actor;
class CharacterMotor;
class CoverPoint;

class AIFiring : public engine::Component {
public:
    float burstWait = 2.0f;          // seconds between bursts fired from cover
    float openBurstWait = 1.5f;      // seconds between bursts fired from the open
    int burstShots = 3;
    float shotInterval = 0.15f;      // seconds between the shots of a burst
    float aimTime = 0.4f;            // seconds standing with the rifle raised before a burst's first shot
    float damage = 6.0f;
    float spread = 4.0f;             // degrees
    float range = 60.0f;
    float sightRange = 40.0f;        // targets further away are not seen
    float coverSearchRadius = 15.0f;
    float coverTimeout = 6.0f;       // a cover point not reached by then is given up
    float approachDistance = 12.0f;  // from the open, close in to this distance
    float turnSpeed = 360.0f;        // degrees per second

    enum class State { Idle, MovingToCover, InCover, Burst, Open };

    State state() const { return state_; }
    int shotsFired() const { return shotsFired_; }
    Actor* target() const;
    CoverPoint* cover() const;

    static void describe(engine::TypeBuilder<AIFiring>& t);

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void acquireTarget();
    CoverPoint* findCover(glm::vec3 targetPosition) const;
    void turnTowards(glm::vec3 point, float dt);
    void beginBurst(bool fromCover);
    void fire();
    void releaseCover();
    void enterIdle();

    State state_ = State::Idle;
    float timer_ = 0.0f;
    float lookAgain_ = 0.0f;
    float reroute_ = 0.0f;
    glm::vec3 routedTo_{0.0f};  // where the target was when the route towards it was asked
    int shotsLeft_ = 0;
    bool burstFromCover_ = false;
    int shotsFired_ = 0;
    CharacterMotor* motor() const;
    Actor* self() const;
    // Siblings, looked up when first needed (they may be added after this).
    mutable engine::Ref<CharacterMotor> motor_;
    mutable engine::Ref<Actor> self_;
    engine::Ref<Actor> target_;
    engine::Ref<CoverPoint> cover_;
};

} // namespace kit
