/*
 * Turns shots, impacts, steps, beeps and blasts into one-shot clips on the AudioSource of the same
 * object. For a sound with a place in the world, heard works out volume, low-pass and pan from the
 * listener; the event methods adjust the result and hand it to play. play is the one gate: a
 * disabled component, a missing clip or zero volume makes no sound.
 */
#include "kit/combat_sounds.h"

#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace kit {

void CombatSounds::describe(engine::TypeBuilder<CombatSounds>& t) {
    t.field("playerShot", &CombatSounds::playerShot)
        .field("enemyShot", &CombatSounds::enemyShot)
        .field("impact", &CombatSounds::impact)
        .field("hitMarker", &CombatSounds::hitMarker)
        .field("footstep", &CombatSounds::footstep)
        .field("bombBeep", &CombatSounds::bombBeep)
        .field("explosion", &CombatSounds::explosion)
        .field("nearDistance", &CombatSounds::nearDistance)
        .field("farDistance", &CombatSounds::farDistance)
        .field("farLowpass", &CombatSounds::farLowpass)
        .field("shotVolume", &CombatSounds::shotVolume)
        .field("impactVolume", &CombatSounds::impactVolume)
        .field("footstepVolume", &CombatSounds::footstepVolume)
        .field("hitMarkerVolume", &CombatSounds::hitMarkerVolume);
}

CombatSounds* CombatSounds::find(engine::World& world) { return world.findFirst<CombatSounds>(); }

engine::AudioSource* CombatSounds::source() {
    if (!source_) source_ = object().getComponent<engine::AudioSource>();
    return source_.get();
}

CombatSounds::Heard CombatSounds::heard(glm::vec3 at) const {
    // Without an enabled listener, this object's own place and rotation serve as the ear.
    const engine::SceneObject* ear = &object();
    if (const auto* listener = world().findFirst<engine::AudioListener>(); listener && listener->enabled())
        ear = &listener->object();
    const glm::vec3 to = at - ear->worldPosition();
    const float d = glm::length(to);
    Heard h;
    // The floor keeps the division valid when farDistance is not beyond nearDistance.
    const float span = std::max(farDistance - nearDistance, 0.001f);
    // With near 10 and far 50, a sound at 30 has closeness 0.5 and so volume 0.25.
    const float closeness = std::clamp((farDistance - d) / span, 0.0f, 1.0f);
    h.volume = closeness * closeness;  // falls off faster than straight with distance, as a voice does
    // Air and whatever stands between take the highs first: the cut-off falls
    // evenly in octaves from where the full sound ends to farDistance.
    constexpr float kOpenLowpass = 10000.0f;
    if (d > nearDistance && farLowpass > 0.0f && farLowpass < kOpenLowpass)
        h.lowpassHz = kOpenLowpass * std::pow(farLowpass / kOpenLowpass, 1.0f - closeness);
    // A sound at the ear itself has no direction, and dividing by its distance would spoil the
    // pan.
    if (d > 0.01f) {
        // The listener's right is +x turned with it: the renderer's screen right.
        const glm::vec3 right = ear->worldRotation() * engine::kRight;
        h.pan = std::clamp(glm::dot(to / d, right), -1.0f, 1.0f);
    }
    return h;
}

void CombatSounds::play(const engine::AssetRef<engine::AudioClip>& clip, Heard heard) {
    if (!isActiveAndEnabled() || !clip || heard.volume <= 0.0f) return;
    if (engine::AudioSource* s = source()) s->playOneShot(clip, heard.volume, heard.pan, heard.lowpassHz);
}

void CombatSounds::shot(glm::vec3 at, bool byPlayer) {
    // The player's own shot is centred at full volume, wherever the listener is.
    Heard h = byPlayer ? Heard{1.0f, 0.0f} : heard(at);
    h.volume *= shotVolume;
    // Enemies borrow the player's clip when they have none of their own.
    play(byPlayer || !enemyShot ? playerShot : enemyShot, h);
}

void CombatSounds::impactAt(glm::vec3 at) {
    Heard h = heard(at);
    h.volume *= impactVolume;
    play(impact, h);
}

void CombatSounds::hitConfirmed() { play(hitMarker, {hitMarkerVolume, 0.0f}); }

void CombatSounds::step(glm::vec3 at, bool byPlayer) {
    Heard h = byPlayer ? Heard{1.0f, 0.0f} : heard(at);
    h.volume *= footstepVolume;
    play(footstep, h);
}

void CombatSounds::beepAt(glm::vec3 at) { play(bombBeep, heard(at)); }

void CombatSounds::explosionAt(glm::vec3 at) {
    // A blast is heard much further than a shot: never quieter than half.
    Heard h = heard(at);
    // The floor also holds past farDistance, where the volume is 0 and play would drop the blast.
    // Pan and low-pass still tell where it was.
    h.volume = std::max(h.volume, 0.5f);
    play(explosion, h);
}

}  // namespace kit
