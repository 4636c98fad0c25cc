#include "kit/camera_controller.h"

#include "kit/character_motor.h"

#include "engine/physics.h"
#include "engine/transform.h"
#include "engine/world.h"

#include <algorithm>

namespace kit {

void CameraController::describe(engine::TypeBuilder<CameraController>& t) {
    t.field("target", &CameraController::target)
        .field("distance", &CameraController::distance)
        .field("aimDistance", &CameraController::aimDistance)
        .field("pivotHeight", &CameraController::pivotHeight)
        .field("shoulder", &CameraController::shoulder)
        .field("padding", &CameraController::padding);
}

void CameraController::onUpdate() {
    CharacterMotor* m = target.get();
    if (!m) return;
    const glm::quat look = engine::fromEulerDegrees({m->pitch(), m->yaw(), 0.0f});
    const glm::vec3 forward = look * engine::kForward;
    const glm::vec3 right = engine::fromEulerDegrees({0.0f, m->yaw(), 0.0f}) * engine::kRight;
    const glm::vec3 pivot = m->object().worldPosition() + engine::kUp * pivotHeight + right * shoulder;

    // Pulled in front of whatever would stand between the pivot and the camera.
    float back = m->aiming() ? aimDistance : distance;
    engine::RaycastHit hit;
    if (world().physics().raycast(pivot, -forward, back + padding, &hit, &m->object()))
        back = std::max(0.0f, hit.distance - padding);

    object().setWorldPosition(pivot - forward * back);
    object().setWorldRotation(look);
}

} // namespace kit
