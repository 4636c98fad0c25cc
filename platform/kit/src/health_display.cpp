/*
 * Fills bar images from health: HealthDisplay follows one fixed target, EnemyHealthDisplay the
 * living enemy its motor aims at. Both recompute the fill on each update and use the image on
 * their own object when none is assigned.
 */
#include "kit/health_display.h"

#include "kit/actor.h"
#include "kit/aim.h"
#include "kit/character_motor.h"
#include "kit/health.h"
#include "kit/player_controller.h"
#include "kit/weapon.h"

#include "engine/core/transform.h"

namespace kit {

namespace {

engine::Image* imageOf(const engine::Ref<engine::Image>& fill, const engine::SceneObject& self) {
    if (engine::Image* i = fill.get()) return i;
    return self.getComponent<engine::Image>();
}

}  // namespace

void HealthDisplay::describe(engine::TypeBuilder<HealthDisplay>& t) {
    t.field("target", &HealthDisplay::target).field("fill", &HealthDisplay::fill);
}

void HealthDisplay::onUpdate() {
    engine::SceneObject* t = target.get();
    engine::Image* image = imageOf(fill, object());
    if (!t || !image) return;
    // A target without Health leaves the image as it was.
    if (const Health* h = t->getComponent<Health>()) image->fillAmount = h->fraction();
}

Health* EnemyHealthDisplay::shown() const { return shown_.get(); }

void EnemyHealthDisplay::describe(engine::TypeBuilder<EnemyHealthDisplay>& t) {
    t.field("motor", &EnemyHealthDisplay::motor)
        .field("fill", &EnemyHealthDisplay::fill)
        .field("bar", &EnemyHealthDisplay::bar)
        .field("range", &EnemyHealthDisplay::range);
}

void EnemyHealthDisplay::onUpdate() {
    Health* found = nullptr;
    if (CharacterMotor* m = motor.get(); m && m->isAlive()) {
        // The player's controller asks the aim query every frame: its answer
        // (this frame's, or the last one's when this updates first), not a second cast.
        const auto* controller = m->object().getComponent<PlayerController>();
        const CharacterMotor* enemy = controller ? controller->aimedEnemy() : aimQuery(*m, range).enemy;
        // The distance is tested here as well, so that the controller's answer is held to this
        // display's own range.
        if (enemy && enemy->isAlive() && glm::distance(enemy->object().worldPosition(), m->eyePosition()) <= range)
            found = enemy->health();
    }
    shown_ = found;
    // With nobody to show, the bar is switched off and the fill set to 0, so no earlier enemy's
    // health lingers.
    if (engine::SceneObject* b = bar.get()) b->setActive(found != nullptr);
    if (engine::Image* image = imageOf(fill, object())) image->fillAmount = found ? found->fraction() : 0.0f;
}

}  // namespace kit
