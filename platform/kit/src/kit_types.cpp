#include "kit/kit_types.h"

namespace kit {

void registerKitTypes(engine::Registry& /*registry*/) {}

} // namespace kit
