/*
 * Posts a network callback to the world of its pump, or drops it at once when the host reference
 * yields no pump.
 */
#include "delivery.h"

#include "engine/core/world.h"

namespace adnet {

void deliver(const engine::Ref<AdNetworkPump>& host, std::string what, std::function<void()> callback) {
    AdNetworkPump* pump = host.get();
    if (!pump) return;
    pump->world().post(*pump, std::move(what), std::move(callback));
}

}  // namespace adnet
