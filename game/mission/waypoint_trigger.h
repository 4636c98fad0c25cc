#pragma once
// A trigger volume that releases one wave of the live enemy manager when the
// player walks in, then hides itself for good.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

class WaypointTrigger : public engine::Component {
public:
    int WaypointNumber = 0;  // index into the enemy manager's waypoints

    static void describe(engine::TypeBuilder<WaypointTrigger>& t);

    void onTriggerEnter(engine::SceneObject& other) override;
};
