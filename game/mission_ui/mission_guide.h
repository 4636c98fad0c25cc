#pragma once
// Guidance in the fight: the TargetMarker on the same object points at what
// the live enemy manager's mission wants next, with the distance from the
// player; `kills` counts the enemies down ("Kills 3/12").
//
// What comes next: the lowest-numbered waypoint still waiting for the player,
// then the mission object while it is to be taken or destroyed, then (every
// wave being out) the nearest enemy still standing, then the character to
// protect. With none of them the marker hides.
//
// While a result panel is up the fight's display is put away: the crosshair,
// the marker and the hurt edge are switched off (a hurt just before the win
// would otherwise stay red around the panel, the game being paused), and on
// again when no result panel shows.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class EnemyManager;

class MissionGuide : public engine::Component {
public:
    engine::Ref<engine::Text> kills;
    float markerHeight = 1.2f;  // metres above the goal's position

    // The object the marker points at now, if any.
    engine::SceneObject* goal() const { return goal_.get(); }

    static void describe(engine::TypeBuilder<MissionGuide>& t);
    void onUpdate() override;

private:
    engine::SceneObject* nextGoal(const EnemyManager& manager) const;
    void showFightDisplay(bool shown);
    engine::Ref<engine::SceneObject> goal_;
    int goalCheck_ = 0;  // frames until the goal is chosen again
    int shownDead_ = -1;
    int shownTotal_ = -1;
};
