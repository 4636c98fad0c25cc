/*
 * Places the third-person camera behind and beside the target character each frame and turns it to
 * the point the character looks at. The order matters: the aim blend sets field of view and
 * distance, the distance sets the sideways offset, walls then shorten first the side and next the
 * back distance, and the rotation is worked out last, from the final position. Without a target
 * the camera stays where it is.
 */
#include "kit/camera_controller.h"

#include "kit/character_motor.h"

#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace kit {

void CameraController::describe(engine::TypeBuilder<CameraController>& t) {
    t.field("target", &CameraController::target)
        .field("distance", &CameraController::distance)
        .field("aimDistance", &CameraController::aimDistance)
        .field("pivotHeight", &CameraController::pivotHeight)
        .field("shoulder", &CameraController::shoulder)
        .field("clearance", &CameraController::clearance)
        .field("padding", &CameraController::padding)
        .field("aimFieldOfView", &CameraController::aimFieldOfView)
        .field("aimSeconds", &CameraController::aimSeconds)
        .field("focusRange", &CameraController::focusRange)
        .field("minFocus", &CameraController::minFocus);
}

void CameraController::onCreate() {
    if (auto* camera = object().getComponent<engine::Camera>()) hipFieldOfView_ = camera->fieldOfView;
}

void CameraController::onUpdate() {
    CharacterMotor* m = target.get();
    if (!m) return;
    const glm::quat look = engine::fromEulerDegrees({m->pitch(), m->yaw(), 0.0f});
    const glm::vec3 forward = look * engine::kForward;
    // Built from yaw alone, so the shoulder offset stays level when the character looks up or
    // down.
    const glm::vec3 right = engine::fromEulerDegrees({0.0f, m->yaw(), 0.0f}) * engine::kRight;

    const float dt = static_cast<float>(world().time().delta);
    // The blend moves by a fixed share per frame: with aimSeconds 0.2 and a 0.05 s frame it steps
    // 0.25 and takes four frames. Zero or less switches at once.
    const float ease = aimSeconds > 0.0f ? dt / aimSeconds : 1.0f;
    aimBlend_ = std::clamp(aimBlend_ + (m->aiming() ? ease : -ease), 0.0f, 1.0f);
    if (auto* camera = object().getComponent<engine::Camera>())
        camera->fieldOfView = hipFieldOfView_ + (aimFieldOfView - hipFieldOfView_) * aimBlend_;
    float back = distance + (aimDistance - distance) * aimBlend_;

    // The line from the camera to a focus `minFocus` out (the nearest it
    // comes) passes the character at shoulder * minFocus / (back + minFocus)
    // to the side: far enough out that this is `clearance`. Nearer walls at
    // that side take the camera in.
    const float focusNear = std::max(minFocus, 0.1f);
    // With clearance 0.3, back 4 and focusNear 2, the side is at least 0.3 * 6 / 2 = 0.9.
    float side = std::max(shoulder, clearance * (back + focusNear) / focusNear);
    const glm::vec3 head = m->object().worldPosition() + engine::kUp * pivotHeight;
    engine::Physics& physics = world().part<engine::Physics>();
    engine::RaycastHit hit;
    // The ray is longer by the padding, so a wall just past the shoulder counts too; one nearer
    // than the padding puts the pivot at the head.
    if (physics.raycast(head, right, side + padding, &hit, &m->object())) side = std::max(0.0f, hit.distance - padding);
    const glm::vec3 pivot = head + right * side;

    // Pulled in front of whatever would stand between the pivot and the camera.
    if (physics.raycast(pivot, -forward, back + padding, &hit, &m->object())) back = std::max(0.0f, hit.distance - padding);

    const glm::vec3 position = pivot - forward * back;
    object().setWorldPosition(position);

    engine::RaycastHit seen;
    const float along = m->lookTarget(focusRange, &seen) ? seen.distance : focusRange;
    // The focus lies on the character's own eye ray, not the camera's, so the screen centre agrees
    // with where the character looks despite the offset.
    focus_ = m->eyePosition() + forward * std::max(along, minFocus);
    const glm::vec3 toFocus = focus_ - position;
    const float reach = glm::length(toFocus);
    // A camera almost on the focus has no direction to divide out, so it takes the character's
    // look.
    object().setWorldRotation(reach > 1e-3f ? glm::quatLookAtLH(toFocus / reach, engine::kUp) : look);
}

} // namespace kit
