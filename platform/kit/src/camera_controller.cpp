/*
 * Keeps a camera behind and beside the followed character. Each update takes the swap button,
 * moves aimBlend_ towards the hip or the aim end, writes the blended field of view, and then has
 * follow build the pose from the motor's yaw and pitch, shortened by two raycasts. The motor is
 * only read here, never changed. The camera's own field of view is captured once at creation,
 * because every later value is blended from it.
 */
#include "kit/camera_controller.h"

#include "kit/character_motor.h"

#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <algorithm>

namespace kit {

void CameraController::describe(engine::TypeBuilder<CameraController>& t) {
    t.field("target", &CameraController::target)
        .field("distance", &CameraController::distance)
        .field("aimDistance", &CameraController::aimDistance)
        .field("pivotHeight", &CameraController::pivotHeight)
        .field("shoulder", &CameraController::shoulder)
        .field("aimShoulder", &CameraController::aimShoulder)
        .field("padding", &CameraController::padding)
        .field("aimFieldOfView", &CameraController::aimFieldOfView)
        .field("aimSeconds", &CameraController::aimSeconds)
        .field("swapButton", &CameraController::swapButton);
}

void CameraController::onCreate() {
    if (auto* camera = object().getComponent<engine::Camera>()) hipFieldOfView_ = camera->fieldOfView;
}

void CameraController::onUpdate() {
    const CharacterMotor* m = target.get();
    if (!m) return;
    const float dt = static_cast<float>(world().time().delta);
    // A frame with no elapsed time does not swap shoulders.
    if (dt > 0.0f && world().input().pressedThisFrame(swapButton)) left_ = !left_;
    // The blend moves linearly: with aimSeconds 0.2 and a dt of 0.05 each update adds or takes
    // 0.25, so a full change needs four. Zero or less switches at once and avoids the division.
    const float ease = aimSeconds > 0.0f ? dt / aimSeconds : 1.0f;
    aimBlend_ = std::clamp(aimBlend_ + (m->aiming() ? ease : -ease), 0.0f, 1.0f);
    if (auto* camera = object().getComponent<engine::Camera>())
        camera->fieldOfView = hipFieldOfView_ + (aimFieldOfView - hipFieldOfView_) * aimBlend_;
    follow();
}

void CameraController::follow() {
    const CharacterMotor* m = target.get();
    if (!m) return;
    const glm::quat look = engine::fromEulerDegrees({m->pitch(), m->yaw(), 0.0f});
    const glm::vec3 forward = look * engine::kForward;
    // Out to the shoulder's side: the right, or the left once swapped.
    const glm::vec3 right = engine::fromEulerDegrees({0.0f, m->yaw(), 0.0f}) * engine::kRight * (left_ ? -1.0f : 1.0f);
    float back = distance + (aimDistance - distance) * aimBlend_;
    float side = shoulder + (aimShoulder - shoulder) * aimBlend_;

    // Nearer walls at the shoulder's side take the camera in towards the head.
    const glm::vec3 head = m->object().worldPosition() + engine::kUp * pivotHeight;
    const engine::Physics& physics = world().part<engine::Physics>();
    engine::RaycastHit hit;
    // The ray reaches past the shoulder by the padding, so a wall just beyond it counts too: a hit
    // at 0.5 with padding 0.2 leaves side at 0.3. This goes before the backward cast, which starts
    // from the resulting pivot.
    if (physics.raycast(head, right, side + padding, &hit, &m->object())) side = std::max(0.0f, hit.distance - padding);
    const glm::vec3 pivot = head + right * side;
    // Pulled in front of whatever would stand between the pivot and the camera.
    if (physics.raycast(pivot, -forward, back + padding, &hit, &m->object()))
        back = std::max(0.0f, hit.distance - padding);

    object().setWorldPosition(pivot - forward * back);
    object().setWorldRotation(look);
}

}  // namespace kit
