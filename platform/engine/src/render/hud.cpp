/*
 * Keeps the state behind the crosshair's markers and the damage indicator, and describes the HUD
 * components' fields. An event only zeroes an age, onUpdate adds the frame delta, and a shared
 * fade turns the age into a strength between 1 and 0 when asked. registerHudTypes enters the
 * components in the registry.
 */
#include "engine/render/hud.h"

#include "engine/data/registry.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

namespace {
// With seconds 0.5, an age of 0.125 gives 0.75. A duration of zero or less gives 0, which avoids
// the division.
float fading(float age, float seconds) { return seconds > 0.0f ? std::clamp(1.0f - age / seconds, 0.0f, 1.0f) : 0.0f; }
} // namespace

void Crosshair::hit() { hitAge_ = 0.0f; }
void Crosshair::kill() { killAge_ = hitAge_ = 0.0f; }
float Crosshair::hitMarker() const { return fading(hitAge_, markerSeconds); }
// Lasts twice as long as a hit: markerSeconds 0.25 fades a kill over 0.5.
float Crosshair::killMarker() const { return fading(killAge_, markerSeconds * 2.0f); }

void Crosshair::onUpdate() {
    const auto dt = static_cast<float>(world().time().delta);
    hitAge_ += dt;
    killAge_ += dt;
}

void Crosshair::describe(TypeBuilder<Crosshair>& t) {
    t.field("color", &Crosshair::color)
        .field("hostileColor", &Crosshair::hostileColor)
        .field("barLength", &Crosshair::barLength)
        .field("thickness", &Crosshair::thickness)
        .field("markerSeconds", &Crosshair::markerSeconds);
}

void TargetMarker::describe(TypeBuilder<TargetMarker>& t) {
    t.field("color", &TargetMarker::color).field("size", &TargetMarker::size);
}

void DamageIndicator::hurt(glm::vec3 from) {
    age_ = 0.0f;
    from_ = from;
}

float DamageIndicator::strength() const { return fading(age_, seconds); }

void DamageIndicator::onUpdate() { age_ += static_cast<float>(world().time().delta); }

void DamageIndicator::describe(TypeBuilder<DamageIndicator>& t) {
    t.field("color", &DamageIndicator::color).field("seconds", &DamageIndicator::seconds).field("edge", &DamageIndicator::edge);
}

void registerHudTypes(Registry& registry) {
    registry.component<Crosshair>("Crosshair");
    registry.component<TargetMarker>("TargetMarker");
    registry.component<DamageIndicator>("DamageIndicator");
}

} // namespace engine
