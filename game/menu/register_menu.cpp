#include "engine/registry.h"

namespace game {

void registerMenuTypes(engine::Registry& /*registry*/) {}

} // namespace game
