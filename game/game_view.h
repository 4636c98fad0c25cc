#pragma once
// What the app may read of the game while it runs: the screen shown, the
// mission's outcome and kills, and who fights on the enemies' side. The bot,
// the run summary and the screenshots read the game through this view alone,
// so the game can rename a panel or a counter without breaking them. Read
// only: it changes nothing.
#include <vector>

namespace engine {
class SceneObject;
class World;
}

namespace game {

struct MissionView {
    bool inMission = false;  // mission screens are loaded and live
    bool briefing = false;   // the objective panel is up
    bool paused = false;
    bool won = false;   // the level-complete panel is up
    bool lost = false;  // the level-failed panel is up
    int kills = 0;      // enemies dead since the mission's scene was built
};

MissionView missionView(const engine::World& world);

// The mission the menu chose last (0 for the first), from the player's record.
int chosenMission(const engine::World& world);

// The live, active characters on the enemies' side (neither the player nor a
// companion): those a person tells by their uniform.
std::vector<engine::SceneObject*> enemyFighters(const engine::World& world);

}  // namespace game
