#include "engine/registry.h"

namespace game {

void registerAudioTypes(engine::Registry& /*registry*/) {}

} // namespace game
