#pragma once
// Hands a network callback to the main thread: it runs in the next frame's
// events phase as an operation of the pump on the object the ad is attached
// to, and is dropped when that object is gone by then.
#include "adnet/pump.h"

#include "engine/core/handle.h"

#include <functional>
#include <string>

namespace adnet {

void deliver(const engine::Ref<AdNetworkPump>& host, std::string what, std::function<void()> callback);

}  // namespace adnet
