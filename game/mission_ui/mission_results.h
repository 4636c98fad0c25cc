#pragma once
// The figures of a finished fight, on the result panels: kills of the
// mission's total, the fight's time (game time from the briefing's close, so
// pauses and the briefing do not count) and the player's accuracy (the shots
// that hit, as the crosshair marked them, of the shots fired). Written as a
// result panel comes up, over the level frozen behind it.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

#include <string>
#include <vector>

class MissionResults : public engine::Component {
public:
    std::vector<engine::Ref<engine::Text>> figures;  // a label on each result panel

    // "Kills 5/5   Time 1:23   Accuracy 42%" for the fight as it stands.
    std::string summary() const;

    static void describe(engine::TypeBuilder<MissionResults>& t);
    void onUpdate() override;

private:
    double fightStart_ = -1.0;  // game time the briefing closed; below 0: not yet
    bool written_ = false;      // the figures of the result panel now up are written
};
