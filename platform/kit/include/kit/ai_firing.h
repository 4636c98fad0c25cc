#pragma once
// The AI's fight: find the nearest living character of another team, take the
// nearest free cover point and fire bursts from it, crouching between bursts
// for `burstWait` seconds. Before a burst's first shot it stands with the
// rifle raised for `aimTime` seconds, so whoever watches sees it coming and
// can answer. With no cover in reach it fires from the open,
// closing in while it waits. It walks along the level's navigation mesh:
// to cover round the crates, and towards its target by a route asked again as
// the target moves. Shots are hit-scan with a spread, which widens with the
// distance to the target and with how fast the target moves.
//
// It fires only at what it sees: a target is seen when nothing stands
// between its eyes (standing, as it stands to fire) and the target's chest,
// so a player crouched behind a crate is hidden from an AI at the same
// height. Among the targets in sight range it takes the nearest seen one,
// else the nearest (to go and find: from the open it closes in until it
// sees it). A wait that ends with the target hidden, or with maxShooters
// others already firing at that target (aim time included), waits a little
// longer, so a wave does not fire all at once; a target lost from view
// during a burst ends it.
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
    float burstWait = 2.0f;      // seconds between bursts fired from cover
    float openBurstWait = 1.5f;  // seconds between bursts fired from the open
    int burstShots = 3;
    float shotInterval = 0.15f;  // seconds between the shots of a burst
    float aimTime = 0.4f;        // seconds standing with the rifle raised before a burst's first shot
    float damage = 6.0f;
    float spread = 4.0f;           // degrees, at a standing target next to it
    float distanceSpread = 0.03f;  // degrees more per metre to the target
    float movingSpread = 2.0f;     // degrees more at a target walking at its full speed
    int maxShooters = 2;           // AIs firing at one target at a time (0: no limit)
    float range = 60.0f;
    float sightRange = 40.0f;  // targets further away are not seen
    float coverSearchRadius = 15.0f;
    float coverTimeout = 6.0f;       // a cover point not reached by then is given up
    float approachDistance = 12.0f;  // from the open, close in to this distance
    float turnSpeed = 360.0f;        // degrees per second

    enum class State { Idle, MovingToCover, InCover, Burst, Open };

    State state() const { return state_; }
    // Whether the target was in view when last looked at.
    bool seesTarget() const { return seen_; }
    // The spread of a shot at `target` fired now, in degrees.
    float spreadAt(const CharacterMotor& target) const;
    int shotsFired() const { return shotsFired_; }
    Actor* target() const;
    CoverPoint* cover() const;

    static void describe(engine::TypeBuilder<AIFiring>& t);

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void acquireTarget();
    // Nothing between this AI's standing eyes and `target`'s chest.
    bool sees(const Actor& target) const;
    // Keeps the target's count of shooters (Actor::shooters) to this AI's state.
    void countFiring();
    // A wait ended: the burst starts if the target is in view and few enough fire at it.
    void tryBurst(bool fromCover);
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
    bool seen_ = false;
    CharacterMotor* motor() const;
    Actor* self() const;
    // Siblings, looked up when first needed (they may be added after this).
    mutable engine::Ref<CharacterMotor> motor_;
    mutable engine::Ref<Actor> self_;
    engine::Ref<Actor> target_;
    // The actor whose count of shooters holds this AI; a copy holds none.
    struct FiringAt {
        engine::Ref<Actor> at;
        FiringAt() = default;
        FiringAt(const FiringAt&) {}
        FiringAt& operator=(const FiringAt&) { return *this; }
    } firingAt_;
    engine::Ref<CoverPoint> cover_;
};

}  // namespace kit
