#pragma once
// Third-person camera: sits behind and over the shoulder of its target
// motor, looks where the target looks, comes closer and narrows the field of
// view of the Camera beside it while the target aims (both eased over
// aimSeconds), and is pulled in front of walls that would come between. It
// turns a little inwards to look at what the target's look ray meets (or a
// point far along it), so the screen's centre is where the shots go; that
// point is at least minFocus metres out, and the camera sits far enough to
// the shoulder's side that the line to it passes `clearance` metres clear of
// the character's middle where it stands: the screen's centre, where the
// shots land, never lies on the character itself. A wall at the shoulder's
// side brings the camera in towards the head rather than through the wall.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

namespace kit {

class CharacterMotor;

class CameraController : public engine::Component {
public:
    engine::Ref<CharacterMotor> target;
    float distance = 3.5f;      // behind the pivot
    float aimDistance = 1.8f;   // behind the pivot while aiming
    float pivotHeight = 1.6f;   // above the target's feet
    float shoulder = 0.5f;      // to the target's right, at the least
    float clearance = 0.8f;     // metres between the character's middle and the line to the focus
    float padding = 0.2f;       // kept between the camera and a wall
    float aimFieldOfView = 40.0f;  // degrees, while aiming; the Camera's own otherwise
    float aimSeconds = 0.15f;      // to ease into and out of aiming
    float focusRange = 80.0f;      // how far along the look ray the camera looks for its focus
    float minFocus = 8.0f;         // metres from the eyes, at the least

    // Where the camera looks: the point at the centre of the screen.
    glm::vec3 focus() const { return focus_; }

    static void describe(engine::TypeBuilder<CameraController>& t);

    void onCreate() override;
    void onUpdate() override;

private:
    float hipFieldOfView_ = 60.0f;  // the Camera's, read at creation
    float aimBlend_ = 0.0f;         // 0 at the hip, 1 fully aimed
    glm::vec3 focus_{0.0f};
};

} // namespace kit
