#pragma once
// The mission object's trigger volume: shows the on-screen Use button while
// the player is inside and says which interaction the object offers.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

class useBtnEnabler : public engine::Component {
public:
    engine::Ref<engine::SceneObject> useBtn;  // the on-screen control that raises "Use"
    int objectInfo = 0;                       // 0 pickup, 1 destroy; anything else offers nothing

    static void describe(engine::TypeBuilder<useBtnEnabler>& t);

    void onStart() override;
    void onTriggerEnter(engine::SceneObject& other) override;
    // The engine's exit event, handed to the handler under the name the game gave it.
    void onTriggerExit(engine::SceneObject& other) override { onTiggerExit(other); }

private:
    void onTiggerExit(engine::SceneObject& other);
};
