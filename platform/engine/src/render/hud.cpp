/*
 * Holds the state and the layout sums of the HUD components, while the drawing is done elsewhere.
 * Events such as hit(), kill() and hurt() set an age to zero, onUpdate() adds the frame's time to
 * it, and the marker and strength getters turn that age into a share fading from 1 to 0. gap(),
 * reach() and markerLabelRect() work in pixels, so the crosshair and the distance label can be
 * laid out from the same numbers.
 */
#include "engine/render/hud.h"

#include "engine/data/registry.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace engine {

namespace {
// Falls in a straight line: age 0.1 of 0.4 seconds gives 0.75. A duration of zero or less gives 0
// and avoids the division.
float fading(float age, float seconds) { return seconds > 0.0f ? std::clamp(1.0f - age / seconds, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void Crosshair::hit() {
    hitAge_ = 0.0f;
    ++hits_;
}
// A kill restarts the hit marker too and counts as one more hit.
void Crosshair::kill() {
    killAge_ = hitAge_ = 0.0f;
    ++hits_;
}
float Crosshair::hitMarker() const { return fading(hitAge_, markerSeconds); }
float Crosshair::killMarker() const { return fading(killAge_, markerSeconds * 2.0f); }

void Crosshair::onUpdate() {
    const auto dt = static_cast<float>(world().time().delta);
    hitAge_ += dt;
    killAge_ += dt;
}

void Crosshair::describe(TypeBuilder<Crosshair>& t) {
    t.field("color", &Crosshair::color)
        .field("hostileColor", &Crosshair::hostileColor)
        .field("blockedColor", &Crosshair::blockedColor)
        .field("barLength", &Crosshair::barLength)
        .field("thickness", &Crosshair::thickness)
        .field("markerSeconds", &Crosshair::markerSeconds);
}

void TargetMarker::describe(TypeBuilder<TargetMarker>& t) {
    t.field("color", &TargetMarker::color)
        .field("size", &TargetMarker::size)
        .field("topInset", &TargetMarker::topInset);
}

// Keeps the point and not a direction, so the pointer can follow the view as it turns. A later
// hurt replaces the earlier one.
void DamageIndicator::hurt(glm::vec3 from) {
    age_ = 0.0f;
    from_ = from;
}

float DamageIndicator::strength() const { return fading(age_, seconds); }

void DamageIndicator::onUpdate() { age_ += static_cast<float>(world().time().delta); }

void DamageIndicator::describe(TypeBuilder<DamageIndicator>& t) {
    t.field("color", &DamageIndicator::color)
        .field("seconds", &DamageIndicator::seconds)
        .field("edge", &DamageIndicator::edge);
}

void registerHudTypes(Registry& registry) {
    registry.component<Crosshair>("Crosshair");
    registry.component<TargetMarker>("TargetMarker");
    registry.component<DamageIndicator>("DamageIndicator");
}

float Crosshair::gap(float height, float scale, float fieldOfView) const {
    // The spread's angle in pixels: the screen's half height spans half the field of view.
    const float halfFov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f;
    // With height 1080, a 60 degree view and a spread of 3 degrees: tan 3 / tan 30 * 540 is about
    // 49 pixels. The clamps keep both tangents finite and the divisor above zero.
    const float angle = glm::radians(std::clamp(spread, 0.0f, 60.0f));
    return std::max(std::tan(angle) / std::tan(halfFov) * height * 0.5f, 3.0f * scale);
}

float Crosshair::reach(float height, float scale, float fieldOfView) const {
    const float len = barLength * scale;
    // 2.2 bar lengths is also how far out the kill cross is drawn, so a change to one needs the
    // other.
    return gap(height, scale, fieldOfView) + len * 2.2f;
}

// Tries below the marker, then above, then leaves the marker for the edge of `keepClear`.
// Rectangles that only touch do not overlap.
ScreenRect markerLabelRect(glm::vec2 marker, float radius, float scale, const ScreenRect& keepClear) {
    const float w = 120.0f * scale, h = 24.0f * scale, gap = 2.0f * scale;
    const auto overlaps = [&](const ScreenRect& r) {
        return r.x < keepClear.x + keepClear.w && keepClear.x < r.x + r.w && r.y < keepClear.y + keepClear.h &&
               keepClear.y < r.y + r.h;
    };
    const ScreenRect below{marker.x - w * 0.5f, marker.y + radius + gap, w, h};
    if (!overlaps(below)) return below;
    const ScreenRect above{marker.x - w * 0.5f, marker.y - radius - gap - h, w, h};
    if (!overlaps(above)) return above;
    // The marker is on the crosshair: the label at the square's edge nearer to it.
    const bool upper = marker.y < keepClear.y + keepClear.h * 0.5f;
    return {marker.x - w * 0.5f, upper ? keepClear.y - gap - h : keepClear.y + keepClear.h + gap, w, h};
}

}  // namespace engine
