#include "engine/registry.h"
#include "engine/ui.h"

namespace engine {

void registerEngineTypes(Registry& registry) {
    registry.component<Text>("Text");
    registry.component<Button>("Button");
}

} // namespace engine
