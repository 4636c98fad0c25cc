/*
 * Builds a mission scene as JSON text around the missions a test supplies, runs it, and reads the
 * outcome back from the world. Both ways of starting keep one order: load the scene, write the
 * chosen mission into the player data, note levelUnlocked, then step the first frame, in which the
 * set-up acts on that choice. The readers work from what the run leaves behind: top-level objects,
 * fade triggers and captured log entries.
 */
#include "engine/ui/animator.h"
#include "mission_fixture.h"

namespace test {

// The extra text is pasted straight after the bracket that closes the levels, so it has to begin
// with its own comma.
std::string missionScreens(const std::string& levels, const std::string& setupExtra) {
    std::string objectives;
    // The separator goes before every entry but the first, since JSON allows no trailing comma.
    for (int i = 0; i < 10; ++i) objectives += std::string(i ? ", " : "") + "\"Objective " + std::to_string(i) + "\"";
    return R"(
  {"name": "Setup", "components": [{"type": "PlayerBehaviourController", "fadeScreen": "Canvas/Fade",
    "PlayerHealthBar": "Canvas/PlayerHealth", "EnemyHealthBar": "Canvas/EnemyHealth",
    "playerObject": "templates/player.json", "playerCamera": "templates/camera_rig.json",
    "playerData": "assets/player_data.json", "scopeUI": "Canvas/Scope", "levels": [)" +
           levels + "]" + setupExtra + R"(}]},
  {"name": "Canvas", "children": [
    {"name": "Fade", "components": [{"type": "Image"}, {"type": "Animator"}]},
    {"name": "PlayerHealth", "components": [{"type": "Image"}, {"type": "HealthDisplay"}]},
    {"name": "EnemyHealth", "components": [{"type": "EnemyHealthDisplay", "fill": "Canvas/EnemyHealth/Bar",
      "bar": "Canvas/EnemyHealth/Bar"}], "children": [{"name": "Bar", "active": false, "components": [{"type": "Image"}]}]},
    {"name": "Scope", "components": [{"type": "Image"}]},
    {"name": "Controls", "children": [{"name": "Use"}]},
    {"name": "ObjectivePanel", "children": [{"name": "Title"}, {"name": "Objective", "components": [{"type": "Text"}]},
      {"name": "OK", "active": false}]},
    {"name": "LevelComplete", "active": false},
    {"name": "LevelFailed", "active": false},
    {"name": "Pause", "active": false}]},
  {"name": "Briefing", "components": [{"type": "ObjectiveHandler", "playerdata": "assets/player_data.json",
    "_text": "Canvas/ObjectivePanel/Objective", "OkButton": "Canvas/ObjectivePanel/OK", "letterPause": 0.01,
    "ObjectiveDescriptions": [)" +
           objectives + R"(]}]},
  {"name": "Screens", "components": [{"type": "UIManager", "playerData": "assets/player_data.json",
    "ObjectivePannel": "Canvas/ObjectivePanel", "LevelCompletePannel": "Canvas/LevelComplete",
    "LevelFailedPannel": "Canvas/LevelFailed", "PausePannel": "Canvas/Pause", "cf": "Canvas/Controls"}]},
  {"name": "Ads", "components": [{"type": "MorlendAds", "vidraAdsId": "game-1", "bundleId": "com.example.nightjar"}]})";
}

void MissionWorld::start(const std::string& levels, const std::string& objects, int levelChosen,
                         const std::string& setupExtra) {
    // Without extra objects the comma is left out too, or the list would end in one.
    h.loadText("{\"objects\": [" + missionScreens(levels, setupExtra) + (objects.empty() ? "" : ",\n") + objects + "]}",
               "mission.json");
    // The record is reached through the Setup object, so this cannot come before the load, and it
    // must come before the step.
    playerData().levelChosen = levelChosen;
    // Completions are counted as the rise above this value, so a record already raised by an
    // earlier scene does no harm.
    unlockedAtStart_ = playerData().levelUnlocked;
    h.step();
}

void MissionWorld::startTestScene(int levelChosen) {
    h.loadScene("MissionTest");
    playerData().levelChosen = levelChosen;
    unlockedAtStart_ = playerData().levelUnlocked;
    h.step();
}

std::vector<engine::SceneObject*> MissionWorld::spawned(const std::string& name) {
    std::vector<engine::SceneObject*> out;
    // Objects placed under a parent, such as those inside a mission's level, are left out even if
    // the name matches.
    for (const auto& o : h.world().objects())
        if (o->name == name && !o->parent() && !o->removalPending()) out.push_back(o.get());
    return out;
}

// Wins and failures both fade out, so three fadeouts with one completion mean two failures.
int MissionWorld::fadeouts() {
    const auto& triggers = h.object("Canvas/Fade").requireComponent<engine::Animator>().triggers();
    return static_cast<int>(std::count(triggers.begin(), triggers.end(), "fadeout"));
}

std::vector<std::string> MissionWorld::messages(engine::LogLevel level) {
    std::vector<std::string> out;
    for (const auto& e : h.captured().entries())
        if (e.level == level) out.push_back(e.message);
    return out;
}

int MissionWorld::count(const std::string& message) {
    int n = 0;
    // The whole message has to match; a comparison adds 1 or 0.
    for (const auto& e : h.captured().entries()) n += e.message == message;
    return n;
}

}  // namespace test
