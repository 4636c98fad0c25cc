/*
 * Keeps the short-lived visuals of gunshots in a fixed ring of slots. A call to shot fills two or
 * three slots through add, and onUpdate ages the live ones until their life runs out. Nothing is
 * drawn here; the render pass reads the slots and asks colorOf for their colours.
 */
#include "engine/render/shot_effects.h"

#include "engine/data/registry.h"
#include "engine/core/world.h"

namespace engine {

// Once the ring is full, the oldest slot is overwritten even if its effect is still live. A life
// of zero or less becomes 0.001, so it stays positive.
void ShotEffects::add(Kind kind, glm::vec3 from, glm::vec3 to) {
    float life = impactSeconds;
    if (kind == Kind::Flash) life = flashSeconds;
    if (kind == Kind::Tracer) life = tracerSeconds;
    effects_[next_] = Effect{kind, from, to, 0.0f, life > 0.0f ? life : 0.001f};
    next_ = (next_ + 1) % kCapacity;
}

// The flash and the impact stay in one place, so both their ends are the same point.
void ShotEffects::shot(glm::vec3 muzzle, glm::vec3 end, bool hitSomething, bool onCharacter) {
    add(Kind::Flash, muzzle, muzzle);
    add(Kind::Tracer, muzzle, end);
    if (hitSomething) add(onCharacter ? Kind::Blood : Kind::Dust, end, end);
}

Color ShotEffects::colorOf(Kind kind) const {
    switch (kind) {
    case Kind::Flash:
        return flashColor;
    case Kind::Tracer:
        return tracerColor;
    case Kind::Dust:
        return dustColor;
    case Kind::Blood:
        return bloodColor;
    }
    return flashColor;
}

void ShotEffects::onUpdate() {
    const auto dt = static_cast<float>(world().time().delta);
    for (Effect& e : effects_)
        if (e.live()) e.age += dt;
}

void ShotEffects::describe(TypeBuilder<ShotEffects>& t) {
    t.field("flashSeconds", &ShotEffects::flashSeconds)
        .field("flashSize", &ShotEffects::flashSize)
        .field("flashColor", &ShotEffects::flashColor)
        .field("tracerSeconds", &ShotEffects::tracerSeconds)
        .field("tracerWidth", &ShotEffects::tracerWidth)
        .field("tracerColor", &ShotEffects::tracerColor)
        .field("impactSeconds", &ShotEffects::impactSeconds)
        .field("impactSize", &ShotEffects::impactSize)
        .field("dustColor", &ShotEffects::dustColor)
        .field("bloodColor", &ShotEffects::bloodColor);
}

}  // namespace engine
