#pragma once
#include "engine/registry.h"

namespace game {
// Registers the engine's and the game's component, record and asset types.
void registerTypes(engine::Registry& registry);
}
