/*
 * Keeps the clocks behind UI fades and turns them into opacities. Both components count unscaled
 * time. An Animator restarts its clock on each trigger, while PanelFade takes a gap in the frame
 * numbers to mean that its panel was hidden and is shown again.
 */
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

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("fadeOutTo", &Animator::fadeOutTo).op("SetTrigger", &Animator::SetTrigger);
}

void PanelFade::onUpdate() {
    const Time& t = world().time();
    // Last updated in frame 10, an update in frame 11 continues the fade and one in frame 12
    // restarts it.
    if (lastFrame_ == 0 || t.frame > lastFrame_ + 1) shownAt_ = t.unscaledTime;  // shown again
    lastFrame_ = t.frame;
}

float PanelFade::opacity() const {
    const Time& t = world().time();
    // Covers a query made before this frame's onUpdate, when shownAt_ still belongs to the
    // previous showing.
    if (lastFrame_ == 0 || t.frame > lastFrame_ + 1) return seconds > 0.0f ? 0.0f : 1.0f;  // just shown
    if (seconds <= 0.0f) return 1.0f;
    const float x = static_cast<float>(std::clamp((t.unscaledTime - shownAt_) / seconds, 0.0, 1.0));
    return x * x * (3.0f - 2.0f * x);  // eased at both ends
}

void PanelFade::describe(TypeBuilder<PanelFade>& t) { t.field("seconds", &PanelFade::seconds); }

float fadeOpacity(const Animator* animator) {
    if (!animator) return 1.0f;
    const float t = static_cast<float>(std::clamp(animator->stateTime() / kFadeSeconds, 0.0, 1.0));
    // Halfway through, "fadein" gives 0.5, and "fadeout" with fadeOutTo at 0.8 gives 0.4.
    if (animator->state() == "fadein") return 1.0f - t;
    if (animator->state() == "fadeout") return t * std::clamp(animator->fadeOutTo, 0.0f, 1.0f);
    return 1.0f;
}

}  // namespace engine
