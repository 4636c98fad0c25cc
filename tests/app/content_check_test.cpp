// The content check passes on the game's content and catches each kind of
// fault on a broken copy of it.
#include "content_check.h"
#include "harness.h"

#include "engine/scene_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using engine::Json;

namespace {

Json& object(Json& scene, const std::string& name) {
    for (Json& o : scene["objects"])
        if (o["name"] == name) return o;
    throw std::runtime_error("no object " + name);
}
Json& child(Json& o, const std::string& name) {
    for (Json& c : o["children"])
        if (c["name"] == name) return c;
    throw std::runtime_error("no child " + name);
}
Json& component(Json& o, const std::string& type) {
    for (Json& c : o["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
}

// A copy of content/ whose scenes can be changed; everything else is shared by links.
struct BrokenCopy {
    test::TempDir dir;
    BrokenCopy() {
        for (const auto& entry : std::filesystem::directory_iterator(test::contentDir()))
            if (entry.path().filename() != "scenes")
                std::filesystem::create_symlink(entry.path(), dir.path() / entry.path().filename());
        std::filesystem::create_directories(dir.path() / "scenes");
    }
    Json scene(const std::string& name) {
        const std::string label = "scenes/" + name + ".json";
        return engine::parseJsonText(engine::readTextFile(test::contentDir() / label, label), label);
    }
    void write(const std::string& name, const Json& doc) { std::ofstream(dir.path() / "scenes" / (name + ".json")) << doc.dump(1); }
    std::vector<std::string> check() {
        for (const char* s : {"Consent", "MainMenu", "Mission"})
            if (!std::filesystem::exists(dir.path() / "scenes" / (std::string(s) + ".json"))) write(s, scene(s));
        return app::checkContent(dir.path());
    }
};

} // namespace

TEST(ContentCheck, TheGamesContentIsSound) {
    const auto findings = app::checkContent(test::contentDir());
    for (const auto& f : findings) ADD_FAILURE() << f;
}

TEST(ContentCheck, CatchesEachKindOfFault) {
    struct Case {
        const char* fault;
        const char* scene;
        std::function<void(Json&)> breakIt;
        const char* expected;
    };
    const Case cases[] = {
        {"an objective text short", "Mission", [](Json& s) {
             component(child(object(s, "Canvas"), "ObjectivePanel"), "ObjectiveHandler")["ObjectiveDescriptions"].erase(9);
         }, "field 'ObjectiveDescriptions': 9 texts"},
        {"a mission short", "Mission", [](Json& s) { component(object(s, "Setup"), "PlayerBehaviourController")["levels"].erase(9); },
         "field 'levels': 9 entries"},
        {"spawn points short", "Mission", [](Json& s) {
             component(child(object(s, "Mission0"), "EnemyManager"), "EnemyManager")["waypoints"][0]["SpawnPoints"].erase(0);
         }, "waypoints[0].SpawnPoints'"},
        {"a trigger without its wave", "Mission", [](Json& s) {
             for (Json& c : child(object(s, "Mission2"), "Level")["children"])
                 if (c.contains("components"))
                     for (Json& comp : c["components"])
                         if (comp["type"] == "WaypointTrigger") comp["WaypointNumber"] = 7;
         }, "field 'WaypointNumber': wave 7"},
        {"a wrong enemy total", "Mission", [](Json& s) {
             Json& m = component(child(object(s, "Mission5"), "EnemyManager"), "EnemyManager");
             m["TotalEnemies"] = m["TotalEnemies"].get<int>() + 1;
         }, "field 'TotalEnemies'"},
        {"a player template without the tag", "Mission", [](Json& s) {
             component(object(s, "Setup"), "PlayerBehaviourController")["playerObject"] = "templates/wreck.json";
         }, "must be tagged \"Player\""},
        {"a pickup without its object", "Mission", [](Json& s) {
             component(child(object(s, "Mission1"), "EnemyManager"), "EnemyManager")["missionObject"] = nullptr;
         }, "field 'missionObject': must be set for win condition 1"},
        {"a protect mission without its character", "Mission", [](Json& s) {
             component(child(object(s, "Mission4"), "EnemyManager"), "EnemyManager")["playerToProtect"] = nullptr;
         }, "field 'playerToProtect'"},
        {"two enemy managers active", "Mission", [](Json& s) {
             child(object(s, "Mission0"), "EnemyManager")["active"] = true;
             child(object(s, "Mission1"), "EnemyManager")["active"] = true;
         }, "2 enemy-manager objects are active at load"},
        {"lock markers short", "MainMenu", [](Json& s) {
             Json& locks = component(child(object(s, "Canvas"), "LevelSelection"), "LevelSelectionHandler")["LockObjs"];
             locks.erase(9);
             locks.erase(8);
         }, "field 'LockObjs': 8 entries"},
        {"a mission scene that is not there", "MainMenu", [](Json& s) { component(object(s, "Menu"), "MenuMaster")["gameSceneName"] = "Mision"; },
         "field 'gameSceneName': 'Mision' is not a scene"},
        {"a button bound to an operation that does not exist", "MainMenu", [](Json& s) {
             component(child(child(object(s, "Canvas"), "StartMenu"), "Play"), "Button")["onClick"][1]["op"] = "SelectLevelPannel";
         }, "unknown operation 'SelectLevelPannel' of MenuMaster"},
        {"a mission button pushed off a wide screen", "MainMenu", [](Json& s) {
             component(child(child(object(s, "Canvas"), "LevelSelection"), "Mission9"), "UiRect")["anchorMax"] = {1.2, 0.8};
         }, "object 'Canvas/LevelSelection/Mission9', component 'UiRect': the control lies (partly) off the screen at 4:3"},
        {"a skin button over Back", "MainMenu", [](Json& s) {
             Json& r = component(child(child(object(s, "Canvas"), "WeaponSkins"), "Skin0"), "UiRect");
             r["anchorMin"] = {0.05, 0.86};
             r["anchorMax"] = {0.25, 0.95};
         }, "the control overlaps 'Canvas/WeaponSkins/Back' at 21:9"},
        {"the fire button over the aim button", "Mission", [](Json& s) {
             component(child(child(object(s, "Canvas"), "Controls"), "Fire"), "UiRect")["offsetMin"] = {-400, -170};
         }, "overlaps 'Canvas/Controls/Aim'"},
    };
    for (const Case& c : cases) {
        BrokenCopy copy;
        Json scene = copy.scene(c.scene);
        c.breakIt(scene);
        copy.write(c.scene, scene);
        const auto findings = copy.check();
        bool found = false;
        for (const auto& f : findings) found = found || f.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.fault << ": no finding with \"" << c.expected << "\" in " << findings.size() << " findings"
                           << (findings.empty() ? "" : ", first: " + findings.front());
    }
}
