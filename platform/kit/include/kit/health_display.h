#pragma once
// On-screen health bars. Both show a health as the fill amount of an image
// (the `fill` image, or the image on the display's own object).
//
// HealthDisplay: the health of one target object (the player's bar).
// EnemyHealthDisplay: bound to a motor, the health of the living enemy within
// `range` a shot of that motor's would hit now (the aim query, as its player
// controller asked it this frame or the last); `bar` (if set) is shown only then.
// Put it on a parent of `bar`: hiding its own object would stop it.
#include "engine/ui/image.h"
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

namespace kit {

class CharacterMotor;
class Health;

class HealthDisplay : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::Image> fill;

    static void describe(engine::TypeBuilder<HealthDisplay>& t);
    void onUpdate() override;
};

class EnemyHealthDisplay : public engine::Component {
public:
    engine::Ref<CharacterMotor> motor;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::SceneObject> bar;
    float range = 80.0f;

    // The health shown now; null when none.
    Health* shown() const;

    static void describe(engine::TypeBuilder<EnemyHealthDisplay>& t);
    void onUpdate() override;

private:
    engine::Ref<Health> shown_;
};

}  // namespace kit
