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
    const glm::vec3 right = engine::fromEulerDegrees({0.0f, m->yaw(), 0.0f}) * engine::kRight;
    const glm::vec3 pivot = m->object().worldPosition() + engine::kUp * pivotHeight + right * shoulder;

    const float dt = static_cast<float>(world().time().delta);
    const float ease = aimSeconds > 0.0f ? dt / aimSeconds : 1.0f;
    aimBlend_ = std::clamp(aimBlend_ + (m->aiming() ? ease : -ease), 0.0f, 1.0f);
    if (auto* camera = object().getComponent<engine::Camera>())
        camera->fieldOfView = hipFieldOfView_ + (aimFieldOfView - hipFieldOfView_) * aimBlend_;

    // Pulled in front of whatever would stand between the pivot and the camera.
    float back = distance + (aimDistance - distance) * aimBlend_;
    engine::RaycastHit hit;
    if (world().part<engine::Physics>().raycast(pivot, -forward, back + padding, &hit, &m->object()))
        back = std::max(0.0f, hit.distance - padding);

    const glm::vec3 position = pivot - forward * back;
    object().setWorldPosition(position);

    engine::RaycastHit seen;
    const float along = m->lookTarget(focusRange, &seen) ? seen.distance : focusRange;
    focus_ = m->eyePosition() + forward * std::max(along, minFocus);
    const glm::vec3 toFocus = focus_ - position;
    const float reach = glm::length(toFocus);
    object().setWorldRotation(reach > 1e-3f ? glm::quatLookAtLH(toFocus / reach, engine::kUp) : look);
}

} // namespace kit
