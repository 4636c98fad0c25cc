#include "engine/ui/animator.h"

#include "engine/core/world.h"
#include "engine/data/registry.h"

#include <algorithm>

namespace engine {

void Animator::SetTrigger(const std::string& trigger) {
    triggers_.push_back(trigger);
    state_ = trigger;
    stateTime_ = 0.0;
}

void Animator::onUpdate() { stateTime_ += world().time().unscaledDelta; }

void Animator::describe(TypeBuilder<Animator>& t) { t.op("SetTrigger", &Animator::SetTrigger); }

float fadeOpacity(const Animator* animator) {
    if (!animator) return 1.0f;
    const float t = static_cast<float>(std::clamp(animator->stateTime() / kFadeSeconds, 0.0, 1.0));
    if (animator->state() == "fadein") return 1.0f - t;
    if (animator->state() == "fadeout") return t;
    return 1.0f;
}

} // namespace engine
