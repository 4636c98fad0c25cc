#include "engine/registry.h"

namespace game {

void registerAdsTypes(engine::Registry& /*registry*/) {}

} // namespace game
