#pragma once
// The bomb marker of a destroy mission: planting hides the marker's mesh and
// puts a bomb there, which beeps while it counts down; `timer` seconds of game
// time later the target makes way for a wreck and an explosion (seen and
// heard), and the marker and the bomb go.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class EnemyManager;

class ObjectExplosion : public engine::Component {
public:
    engine::Template bombPrefab;
    engine::Ref<engine::SceneObject> GObject;  // the target
    engine::Template destroyedObject;          // the wreck
    engine::Template ExplosionFX;
    float timer = 0.0f;                   // seconds of scaled game time to detonation
    engine::Ref<engine::Text> timerText;  // not read: the mission's news shows the countdown

    // Planted and counting down; the seconds of game time left to the blast.
    bool planted() const { return plantedAt_ >= 0.0; }
    float secondsLeft() const;

    static void describe(engine::TypeBuilder<ObjectExplosion>& t);

private:
    friend class EnemyManager;  // its destroy routine starts the bomb on this component
    engine::Routine bombTimer();
    double plantedAt_ = -1.0;  // game time of the last planting; below 0: not planted
};
