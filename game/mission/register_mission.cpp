#include "engine/registry.h"

namespace game {

void registerMissionTypes(engine::Registry& /*registry*/) {}

} // namespace game
