/*
 * Runs a timed flash: Fire resets the age, updates add the frame's delta to it, and opacity and
 * size are worked out from age over lifetime when asked for.
 */
#include "engine/render/effects.h"

#include "engine/data/registry.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

void Flash::Fire() {
    age_ = 0.0f;
    burning_ = true;
}

float Flash::progress() const {
    if (!burning_) return 1.0f;
    // A lifetime of zero counts as finished, which also avoids dividing by it.
    return lifetime > 0.0f ? std::clamp(age_ / lifetime, 0.0f, 1.0f) : 1.0f;
}

float Flash::opacity() const { return burning_ ? 1.0f - progress() : 0.0f; }

// With growth 2, an age of 0.25 in a lifetime of 0.5 gives progress 0.5 and a factor of 2; when
// not burning it is 1 + growth.
float Flash::sizeFactor() const { return 1.0f + growth * progress(); }

void Flash::onCreate() {
    if (playOnStart) Fire();
}

void Flash::onUpdate() {
    if (!burning_) return;
    age_ += static_cast<float>(world().time().delta);
    if (age_ < lifetime) return;
    burning_ = false;
    if (removeWhenDone) world().remove(&object());
}

void Flash::describe(TypeBuilder<Flash>& t) {
    t.field("shape", &Flash::shape)
        .field("size", &Flash::size)
        .field("color", &Flash::color)
        .field("intensity", &Flash::intensity)
        .field("lifetime", &Flash::lifetime)
        .field("growth", &Flash::growth)
        .field("playOnStart", &Flash::playOnStart)
        .field("removeWhenDone", &Flash::removeWhenDone)
        .op("Fire", &Flash::Fire);
}

}  // namespace engine
