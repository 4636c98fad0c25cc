#pragma once
// The engine side of the ad networks: a component on every scene object that
// ad callbacks are delivered through. Each frame the first of them to run
// advances the installed networks by the frame's real time; callbacks that
// come due are posted to the pumps of their own objects and run in the next
// frame's events phase.
#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

namespace adnet {

class AdNetworkPump : public engine::Component {
public:
    // The pump on `object`, added if it has none.
    static AdNetworkPump& on(engine::SceneObject& object);

    void onUpdate() override;
};

}  // namespace adnet
