#pragma once
// Third-person camera: sits behind its target motor's head and out over its
// shoulder, and looks the way the target looks, so the crosshair's ray (the
// screen's centre) runs beside the character, never through it: the aim
// query (aim.h) shoots where that ray meets the world. While the target aims
// it comes closer, sits farther out to the side (aimShoulder, so the
// character stays out of the middle of the screen) and narrows the view of
// the Camera beside it, all eased over aimSeconds. It is pulled in front of
// walls that would come between; a wall at the shoulder's side brings it in
// towards the head rather than through the wall. The swap button (pressed)
// moves it over the other shoulder, for a corner on the right.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

#include <string>

namespace kit {

class CharacterMotor;

class CameraController : public engine::Component {
public:
    engine::Ref<CharacterMotor> target;
    float distance = 3.5f;         // behind the pivot
    float aimDistance = 1.8f;      // behind the pivot while aiming
    float pivotHeight = 1.6f;      // above the target's feet
    float shoulder = 0.5f;         // to the target's right
    float aimShoulder = 1.0f;      // to the target's right while aiming
    float padding = 0.2f;          // kept between the camera and a wall
    float aimFieldOfView = 40.0f;  // degrees, while aiming; the Camera's own otherwise
    float aimSeconds = 0.15f;      // to ease into and out of aiming
    std::string swapButton = "Shoulder";

    // True while it sits over the left shoulder.
    bool leftShoulder() const { return left_; }

    // Puts the camera where the target's look places it now. The player's
    // controls call it after turning, before they ask what the crosshair
    // covers; the camera's own frame step calls it too.
    void follow();

    static void describe(engine::TypeBuilder<CameraController>& t);

    void onCreate() override;
    void onUpdate() override;

private:
    float hipFieldOfView_ = 60.0f;  // the Camera's, read at creation
    float aimBlend_ = 0.0f;         // 0 at the hip, 1 fully aimed
    bool left_ = false;
};

}  // namespace kit
