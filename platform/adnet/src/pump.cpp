/*
 * Gives a scene object one AdNetworkPump, reusing any already there, and on each update passes it
 * to the installed networks.
 */
#include "adnet/pump.h"

#include "adnet/networks.h"

#include "engine/core/scene_object.h"

namespace adnet {

AdNetworkPump& AdNetworkPump::on(engine::SceneObject& object) {
    if (auto* pump = object.getComponent<AdNetworkPump>()) return *pump;
    return object.addComponent<AdNetworkPump>();
}

void AdNetworkPump::onUpdate() {
    if (Networks* n = installedNetworks()) n->pump(*this);
}

}  // namespace adnet
