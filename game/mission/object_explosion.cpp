#include "mission/object_explosion.h"

#include "kit/combat_sounds.h"

#include "engine/render/render_components.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/services/device.h"

#include <algorithm>

namespace {
// Bomb and blast stand upright whatever the marker's rotation.
glm::quat upright() { return engine::fromEulerDegrees({-90.0f, 0.0f, 0.0f}); }
}  // namespace

void ObjectExplosion::describe(engine::TypeBuilder<ObjectExplosion>& t) {
    t.field("bombPrefab", &ObjectExplosion::bombPrefab)
        .field("GObject", &ObjectExplosion::GObject)
        .field("destroyedObject", &ObjectExplosion::destroyedObject)
        .field("ExplosionFX", &ObjectExplosion::ExplosionFX)
        .field("timer", &ObjectExplosion::timer)
        .field("timerText", &ObjectExplosion::timerText);
}

float ObjectExplosion::secondsLeft() const {
    if (!planted()) return 0.0f;
    return std::max(0.0f, timer - static_cast<float>(world().time().time - plantedAt_));
}

engine::Routine ObjectExplosion::bombTimer() {
    plantedAt_ = world().time().time;
    object().requireComponent<engine::MeshRenderer>().setEnabled(false);
    const engine::Ref<engine::SceneObject> bomb = &world().spawn(bombPrefab, object().worldPosition(), upright());
    // It beeps each second, then quicker over the last three; even a zero
    // timer waits a frame, so the blast never comes in the frame of the press.
    float left = timer;
    do {
        if (kit::CombatSounds* sounds = kit::CombatSounds::find(world())) sounds->beepAt(object().worldPosition());
        const float wait = std::min(left, left > 3.0f ? 1.0f : 0.5f);
        co_await engine::waitSeconds(wait);
        left -= wait;
    } while (left > 0.0f);
    if (kit::CombatSounds* sounds = kit::CombatSounds::find(world())) sounds->explosionAt(GObject->worldPosition());
    world().device().askRumble(engine::RumbleCause::Blast, 1.0f, 600);  // felt in the hands as well as heard
    world().spawn(ExplosionFX, GObject->worldPosition(), upright());
    world().spawn(destroyedObject, GObject->worldPosition(), GObject->worldRotation());
    world().remove(GObject.get());
    world().remove(&object());
    world().remove(bomb.get());
}
