#pragma once
#include "engine/data/registry.h"

namespace kit {
// Registers the character kit's component types.
void registerKitTypes(engine::Registry& registry);
}
