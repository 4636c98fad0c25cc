#pragma once
#include "engine/data/registry.h"

namespace game {
// Registers the engine's and the game's component, record and asset types.
void registerTypes(engine::Registry& registry);
// Puts the game's class-wide state back as an application start finds it
// (both sound flags on, the sound manager creatable again), for a new run in
// the same process. Instances recorded in class-wide references are not
// touched: they read as empty once their world is gone.
void resetRunState();
}
