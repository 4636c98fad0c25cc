#pragma once
// The character motor: moves a character on the ground plane, keeps it out of
// the level's solid colliders, turns it to where it looks, crouches it behind
// cover, and owns its alive flag.
//
// Controllers (the player's, the AI's) tell it each frame where to go and
// where to look. It moves by scaled time, so nothing moves while the game is
// paused. Its capsule (a CapsuleCollider on the same object, feet at the
// object's position) is what it collides with and what crouching lowers;
// rays (shots, sight) meet the body its RigRenderer draws, posed as drawn,
// when it has one, else the capsule. The character stays at the height it
// was placed at.
//
// Alive to dead (setAlive(false), normally by the health component) calls the
// actor's death handler, once per change; the dead fall over backwards (over
// fallSeconds of game time) and lie there, stop moving and neither block nor
// take shots. Dead to alive brings the character back. A hit makes the living
// flinch: the body rocks back for a moment.
#include "kit/navigation.h"

#include "engine/physics/physics.h"
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {
class RigRenderer;
}

namespace kit {

class Actor;
class Health;

class CharacterMotor : public engine::Component {
public:
    float moveSpeed = 3.5f;  // metres per second, standing
    float crouchSpeed = 1.5f;
    float eyeHeight = 1.5f;  // shots and sight leave from here, standing
    float crouchEyeHeight = 0.9f;
    float crouchHeight = 1.1f;    // capsule height while crouching
    float stepHeight = 0.3f;      // what is lower than this does not block
    float arriveDistance = 0.2f;  // moveTo counts as arrived this close
    float fallSeconds = 0.45f;    // from standing to lying after death
    float flinchDegrees = 12.0f;  // how far a hit rocks the body back
    float flinchSeconds = 0.18f;

    CharacterMotor() = default;
    CharacterMotor(const CharacterMotor& other);  // scene data only

    bool isAlive() const { return alive_; }
    void setAlive(bool alive);

    // Moves now by this frame's share: a direction on the ground plane,
    // length up to 1 for full speed. Call it once per frame; it ends walking
    // to a destination.
    void move(glm::vec3 direction);
    // Walks to `point` until within arriveDistance, along the level's
    // navigation mesh (around walls and crates), or straight where the level
    // has no mesh. None: no route from here (nothing is walked); Partial: the
    // point cannot be reached, the walk ends as near it as the mesh allows.
    Navigation::Route moveTo(glm::vec3 point);
    void stop();
    bool hasDestination() const { return hasDestination_; }
    bool arrived() const { return hasDestination_ && arrived_; }

    // Rocks the body back; it comes upright again over flinchSeconds.
    void flinch();
    // The body's lean back now, in degrees: the flinch, or the fall (90 when lying).
    float lean() const;

    void setCrouching(bool crouching);
    bool crouching() const { return crouching_; }
    // How fast it walked in the last frame it walked, metres per second; 0
    // once a frame has passed without a step.
    float speed() const;
    void setAiming(bool aiming) { aiming_ = aiming; }
    bool aiming() const { return aiming_; }

    // Degrees: yaw about the up axis (0 looks along +Z, positive turns
    // towards +X), pitch positive looking down. The body turns with the yaw.
    void setLook(float yawDegrees, float pitchDegrees);
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    glm::vec3 lookDirection() const;
    glm::vec3 eyePosition() const;
    // Where its eyes are when it stands: where it looks from to see whether
    // it could shoot, crouched or not (it stands up to fire).
    glm::vec3 standingEyePosition() const;
    // Where others aim at this character: its chest, three quarters up its
    // capsule, so that standing behind low cover shows it and crouching hides it.
    glm::vec3 aimPoint() const;

    Actor* actor() const;
    Health* health() const;
    engine::CapsuleCollider* capsule() const;
    // The character's look (a RigRenderer on it or a child), told its stance
    // every frame; null when it has none.
    engine::RigRenderer* rig() const;

    static void describe(engine::TypeBuilder<CharacterMotor>& t);

    void onCreate() override;
    void onUpdate() override;

private:
    void resolveCollisions(glm::vec3& position) const;
    void pose();
    // Walks `direction` (length up to 1) for `dt`, at most `limit` metres.
    void walk(glm::vec3 direction, float dt, float limit);

    bool alive_ = true;
    float fallen_ = 1.0f;  // share of the fall done; 1 when standing or lying
    float flinch_ = 0.0f;  // seconds of flinch left
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool crouching_ = false;
    bool aiming_ = false;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    float speed_ = 0.0f;
    std::uint64_t walkedFrame_ = 0;  // 1 + the frame of the last step; 0: none yet
    glm::vec3 destination_{0.0f};
    // The route's corners, the last one the destination (or as near it as
    // the mesh goes); a fixed buffer so that walking allocates nothing. A
    // route with more corners is asked again once its last kept corner is reached.
    static constexpr std::size_t kRouteCorners = 16;
    std::array<glm::vec3, kRouteCorners> route_{};
    std::size_t routeLength_ = 0;
    std::size_t routeNext_ = 0;
    bool routeCut_ = false;
    bool reachable_ = true;
    // Siblings, looked up when first needed (they may be added after the motor).
    mutable float standHeight_ = 0.0f;
    mutable glm::vec3 standCenter_{0.0f};
    mutable engine::Ref<Actor> actor_;
    mutable engine::Ref<Health> health_;
    mutable engine::Ref<engine::CapsuleCollider> capsule_;
    mutable engine::Ref<engine::RigRenderer> rig_;
    mutable bool rigSought_ = false;
};

}  // namespace kit
