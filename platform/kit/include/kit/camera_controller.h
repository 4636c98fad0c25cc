#pragma once
// Third-person camera: sits behind and over the shoulder of its target
// motor, looks where the target looks, comes closer while the target aims,
// and is pulled in front of walls that would come between.
#include "engine/registry.h"
#include "engine/scene_object.h"

namespace kit {

class CharacterMotor;

class CameraController : public engine::Component {
public:
    engine::Ref<CharacterMotor> target;
    float distance = 3.5f;      // behind the pivot
    float aimDistance = 1.8f;   // behind the pivot while aiming
    float pivotHeight = 1.6f;   // above the target's feet
    float shoulder = 0.5f;      // to the target's right
    float padding = 0.2f;       // kept between the camera and a wall

    static void describe(engine::TypeBuilder<CameraController>& t);

    void onUpdate() override;
};

} // namespace kit
