#include "mission/object_explosion.h"

#include "engine/render_components.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace {
// Bomb and blast stand upright whatever the marker's rotation.
glm::quat upright() { return engine::fromEulerDegrees({-90.0f, 0.0f, 0.0f}); }
} // namespace

void ObjectExplosion::describe(engine::TypeBuilder<ObjectExplosion>& t) {
    t.field("bombPrefab", &ObjectExplosion::bombPrefab)
        .field("GObject", &ObjectExplosion::GObject)
        .field("destroyedObject", &ObjectExplosion::destroyedObject)
        .field("ExplosionFX", &ObjectExplosion::ExplosionFX)
        .field("timer", &ObjectExplosion::timer)
        .field("timerText", &ObjectExplosion::timerText);
}

engine::Routine ObjectExplosion::bombTimer() {
    object().requireComponent<engine::MeshRenderer>().setEnabled(false);
    const engine::Ref<engine::SceneObject> bomb = &world().spawn(bombPrefab, object().worldPosition(), upright());
    co_await engine::waitSeconds(timer);
    world().spawn(ExplosionFX, GObject->worldPosition(), upright());
    world().spawn(destroyedObject, GObject->worldPosition(), GObject->worldRotation());
    world().remove(GObject.get());
    world().remove(&object());
    world().remove(bomb.get());
}
