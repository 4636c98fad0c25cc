// The content check passes on the game's content and catches each kind of
// fault on a broken copy of it.
#include "content_check.h"
#include "engine/data/registry.h"
#include "register.h"
#include "engine/headless/headless_world.h"
#include "harness.h"

#include "engine/data/content_file.h"
#include "engine/data/scene_loader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <set>

using engine::Json;

namespace {

// Returns a reference into the document, so the cases edit the scene in place. A missing name
// throws, so a case whose target was renamed in the content stops the test instead of breaking
// nothing.
Json& object(Json& scene, const std::string& name) {
    for (Json& o : scene["objects"])
        if (o["name"] == name) return o;
    throw std::runtime_error("no object " + name);
}
// Looks one level down only; deeper objects are reached by chaining calls, one for each step of
// the path.
Json& child(Json& o, const std::string& name) {
    for (Json& c : o["children"])
        if (c["name"] == name) return c;
    throw std::runtime_error("no child " + name);
}
// Takes the first component of that type. An object that carries several of one type needs its own
// loop, as the WaypointTrigger case has.
Json& component(Json& o, const std::string& type) {
    for (Json& c : o["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
}

// A copy of content/ whose scenes and files can be changed. (A copy, not
// links: the readers refuse files that lie outside the folder.)
struct BrokenCopy {
    test::TempDir dir;
    BrokenCopy() {
        // Everything but the scenes is copied. The scenes folder starts empty, so that check() can
        // tell which scenes a case has already put there.
        for (const auto& entry : std::filesystem::directory_iterator(test::contentDir()))
            if (entry.path().filename() != "scenes")
                std::filesystem::copy(entry.path(), dir.path() / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(dir.path() / "scenes");
    }
    // Reads from the real content, not from this copy, so each case starts from an intact scene.
    Json scene(const std::string& name) {
        const std::string label = "scenes/" + name + ".json";
        return engine::parseJsonText(engine::readContentFile(test::contentDir(), label, engine::ContentKind::Scene),
                                     label);
    }
    void write(const std::string& name, const Json& doc) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the check opens it.
        std::ofstream(dir.path() / "scenes" / (name + ".json")) << doc.dump(1);
    }
    // Adds the scenes that the case did not write, unchanged, so that the only fault is the
    // intended one. exists() follows links, so a scene replaced by a link to an existing target
    // counts as present and is not written through.
    std::vector<std::string> check() {
        for (const char* s : {"Consent", "MainMenu", "Mission"})
            if (!std::filesystem::exists(dir.path() / "scenes" / (std::string(s) + ".json"))) write(s, scene(s));
        return app::checkContent(dir.path());
    }
};

}  // namespace

// Each finding becomes a failure of its own, so one run lists everything wrong with the content.
TEST(ContentCheck, TheGamesContentIsSound) {
    const auto findings = app::checkContent(test::contentDir());
    for (const auto& f : findings) ADD_FAILURE() << f;
}

// Each case makes one fault in one scene and names a piece of the finding it must cause. When a
// limit or a message of the check changes, the expected text here has to follow.
TEST(ContentCheck, CatchesEachKindOfFault) {
    struct Case {
        // Used only in the failure message; the search goes by the expected text.
        const char* fault;
        const char* scene;
        std::function<void(Json&)> breakIt;
        const char* expected;
    };
    const Case cases[] = {
        {"an objective text short", "Mission",
         [](Json& s) {
             // Index 9 is the tenth and last text. Erasing it leaves the 9 that the finding
             // reports.
             component(child(object(s, "Canvas"), "ObjectivePanel"), "ObjectiveHandler")["ObjectiveDescriptions"].erase(
                 9);
         },
         "field 'ObjectiveDescriptions': 9 texts"},
        {"a mission short", "Mission",
         [](Json& s) { component(object(s, "Setup"), "PlayerBehaviourController")["levels"].erase(9); },
         "field 'levels': 9 entries"},
        {"spawn points short", "Mission",
         [](Json& s) {
             component(child(object(s, "Mission0"), "EnemyManager"), "EnemyManager")["waypoints"][0]["SpawnPoints"]
                 .erase(0);
         },
         "waypoints[0].SpawnPoints'"},
        {"a trigger without its wave", "Mission",
         [](Json& s) {
             // Changes every trigger directly under Level. The contains() test comes first because
             // operator[] on a document that is not const would add a null "components" to
             // children without any.
             for (Json& c : child(object(s, "Mission2"), "Level")["children"])
                 if (c.contains("components"))
                     for (Json& comp : c["components"])
                         if (comp["type"] == "WaypointTrigger") comp["WaypointNumber"] = 7;
         },
         "field 'WaypointNumber': wave 7"},
        {"a wrong enemy total", "Mission",
         [](Json& s) {
             // Adds one to whatever total is stored, so the case stays a mismatch when the
             // mission's enemy count is changed.
             Json& m = component(child(object(s, "Mission5"), "EnemyManager"), "EnemyManager");
             m["TotalEnemies"] = m["TotalEnemies"].get<int>() + 1;
         },
         "field 'TotalEnemies'"},
        {"a player template without the tag", "Mission",
         [](Json& s) {
             // The wreck is a real template, so the reference itself holds and only the missing
             // tag is at fault.
             component(object(s, "Setup"), "PlayerBehaviourController")["playerObject"] = "templates/wreck.json";
         },
         "must be tagged \"Player\""},
        {"a pickup without its object", "Mission",
         [](Json& s) {
             // The object is required because of the mission's win condition, which the finding
             // names; the field is nulled, not removed.
             component(child(object(s, "Mission1"), "EnemyManager"), "EnemyManager")["missionObject"] = nullptr;
         },
         "field 'missionObject': must be set for win condition 1"},
        {"a protect mission without its character", "Mission",
         [](Json& s) {
             component(child(object(s, "Mission4"), "EnemyManager"), "EnemyManager")["playerToProtect"] = nullptr;
         },
         "field 'playerToProtect'"},
        {"two enemy managers active", "Mission",
         [](Json& s) {
             // Both are switched on explicitly, so the count of two does not depend on which one
             // the scene has active.
             child(object(s, "Mission0"), "EnemyManager")["active"] = true;
             child(object(s, "Mission1"), "EnemyManager")["active"] = true;
         },
         "2 enemy-manager objects are active at load"},
        {"lock markers short", "MainMenu",
         [](Json& s) {
             Json& locks = component(child(object(s, "Canvas"), "LevelSelection"), "LevelSelectionHandler")["LockObjs"];
             // Erases from the back. In the other order the list would have nine entries left when
             // index 9 is asked for, and the erase would throw. Ten markers become the 8 in the
             // finding.
             locks.erase(9);
             locks.erase(8);
         },
         "field 'LockObjs': 8 entries"},
        {"a mission scene that is not there", "MainMenu",
         [](Json& s) { component(object(s, "Menu"), "MenuMaster")["gameSceneName"] = "Mision"; },
         "field 'gameSceneName': 'Mision' is not a scene"},
        {"a link to a local file", "MainMenu",
         [](Json& s) { component(object(s, "Menu"), "MenuMaster")["RateUsAndriod"] = "file:///etc/passwd"; },
         "field 'RateUsAndriod': \"file:///etc/passwd\" would be refused"},
        {"a link that is an option", "Consent",
         [](Json& s) {
             // Searches the whole tree, so the case does not depend on where the controller sits.
             // The lambda calls itself, which needs a variable with a named type, captured by
             // reference.
             std::function<void(Json&)> visit = [&](Json& o) {
                 if (o.contains("components"))
                     for (Json& c : o["components"])
                         if (c["type"] == "PrivacyPolicyController") c["PrivacyPolicyLink"] = "--help";
                 if (o.contains("children"))
                     for (Json& child : o["children"]) visit(child);
             };
             for (Json& o : s["objects"]) visit(o);
         },
         "field 'PrivacyPolicyLink': \"--help\" would be refused"},
        {"a link that forges a log line", "MainMenu",
         [](Json& s) { component(object(s, "Menu"), "MenuMaster")["MoreAppAndriod"] = "javascript:x\nERROR forged"; },
         "\"javascript:x\\x0aERROR forged\" would be refused"},
        {"a button bound to an operation that does not exist", "MainMenu",
         [](Json& s) {
             // Breaks the second binding of Play and leaves the first intact, so the check has to
             // look at every entry of the list.
             component(child(child(object(s, "Canvas"), "StartMenu"), "Play"), "Button")["onClick"][1]["op"] =
                 "SelectLevelPannel";
         },
         "unknown operation 'SelectLevelPannel' of MenuMaster"},
        {"a mission button pushed off a wide screen", "MainMenu",
         [](Json& s) {
             component(child(child(object(s, "Canvas"), "LevelSelection"), "Mission9"), "UiRect")["anchorMax"] = {1.2,
                                                                                                                  0.8};
         },
         "object 'Canvas/LevelSelection/Mission9', component 'UiRect': the control lies (partly) off the screen on a "
         "4:3 screen"},
        {"a skin button over Back", "MainMenu",
         [](Json& s) {
             // Both corners are set, so the button moves as a whole to a 230 by 90 rectangle (270
             // - 40 and 650 - 560) instead of being stretched. The finding is expected on the 21:9
             // shape.
             Json& r = component(child(child(object(s, "Canvas"), "WeaponSkins"), "Skin0"), "UiRect");
             r["offsetMin"] = {40, 560};
             r["offsetMax"] = {270, 650};
         },
         "the control overlaps 'Canvas/WeaponSkins/Back' on a 21:9 phone"},
        {"a menu button under 7 mm", "MainMenu",
         [](Json& s) {
             // Menu buttons are held to the 7.0 mm of a finger, while the mission's controls
             // further down are held to the 9.0 mm of a thumb. Here the height shrinks to 6.0 mm.
             component(child(child(object(s, "Canvas"), "StartMenu"), "Play"), "UiRect")["offsetMax"] = {345, 200};
         },
         "object 'Canvas/StartMenu/Play', component 'UiRect': the control is 6.0 mm on its short side on a phone's "
         "browser "
         "(915x412 CSS px at 2.6), under the 7.0 mm a finger needs"},
        {"two menu buttons closer than 2 mm", "MainMenu",
         [](Json& s) {
             // Characters is changed but the finding is filed under Play: a gap belongs to a pair
             // and is reported on one of the two, with the other named in the text.
             component(child(child(object(s, "Canvas"), "StartMenu"), "Characters"), "UiRect")["offsetMin"] = {30, 240};
         },
         "object 'Canvas/StartMenu/Play', component 'UiRect': the control is 0.9 mm from 'Canvas/StartMenu/Characters' "
         "on a "
         "phone's browser"},
        {"a consent button inside the cut-out margin", "Consent",
         [](Json& s) {
             // The safe-area rule has its own finding, separate from the one for controls off the
             // screen, since a control can be on the screen and still under a cut-out.
             component(child(child(object(s, "Canvas"), "ConsentScreen"), "Quit"), "UiRect")["offsetMax"] = {1320, 570};
         },
         "object 'Canvas/ConsentScreen/Quit', component 'UiRect': the control lies outside the safe area, where a "
         "cut-out or a "
         "bar may cover it on a 21:9 phone"},
        {"the settings list's rows pushed down over the sound switch", "MainMenu",
         [](Json& s) {
             // Only the rectangle of List is edited, yet the finding names a switch inside one of
             // its rows. The check measures the controls where the layout finally puts them.
             component(child(child(object(s, "Canvas"), "Settings"), "List"), "UiRect")["offsetMin"] = {30, 300};
         },
         "object 'Canvas/Settings/List/controls_invertLook/Switch', component 'UiRect': the control overlaps "
         "'Canvas/Settings/Sound'"},
        {"the fire button over the aim button", "Mission",
         [](Json& s) {
             component(child(child(object(s, "Canvas"), "Controls"), "Fire"), "UiRect")["offsetMin"] = {-400, -170};
         },
         "overlaps 'Canvas/Controls/Aim'"},
        {"the use button too small for a thumb", "Mission",
         [](Json& s) {
             // At 6.9 mm the button misses the 9.0 mm asked of controls used by a thumb.
             component(child(child(object(s, "Canvas"), "Controls"), "Use"), "UiRect")["offsetMin"] = {-260, -290};
         },
         "object 'Canvas/Controls/Use', component 'UiRect': the control is 6.9 mm on its short side on a phone's "
         "browser "
         "(915x412 CSS px at 2.6), under the 9.0 mm a thumb needs"},
        {"the use button wide but too thin for a thumb", "Mission",
         [](Json& s) {
             // The rectangle is 220 wide (-400 to -180) but only 60 high (-260 to -200). The
             // shorter side is measured, so the generous width does not make up for the height.
             Json& r = component(child(child(object(s, "Canvas"), "Controls"), "Use"), "UiRect");
             r["offsetMin"] = {-400, -260};
             r["offsetMax"] = {-180, -200};
         },
         "object 'Canvas/Controls/Use', component 'UiRect': the control is 5.7 mm on its short side"},
        {"the crouch button over the use button", "Mission",
         [](Json& s) {
             component(child(child(object(s, "Canvas"), "Controls"), "Crouch"), "UiRect")["offsetMin"] = {-200, -320};
         },
         "object 'Canvas/Controls/Crouch', component 'UiRect': the control overlaps 'Canvas/Controls/Use'"},
        {"the crouch button too close to fire", "Mission",
         [](Json& s) {
             // Crouch is moved, but the pair is reported on Fire, so the expected text starts with
             // the other control.
             component(child(child(object(s, "Canvas"), "Controls"), "Crouch"), "UiRect")["offsetMax"] = {-10, -180};
         },
         "object 'Canvas/Controls/Fire', component 'UiRect': the control is 1.0 mm from 'Canvas/Controls/Crouch'"},
        {"the stick's area over the aim button", "Mission",
         [](Json& s) {
             // Widens the stick's area across most of the screen. Areas for dragging are held to
             // the same overlap rule as buttons.
             component(child(child(object(s, "Canvas"), "Controls"), "Stick"), "UiRect")["anchorMax"] = {0.9, 1};
         },
         "object 'Canvas/Controls/Stick', component 'UiRect': the control overlaps 'Canvas/Controls/Aim'"},
        {"aim toggled by a setting that does not exist", "Mission",
         [](Json& s) {
             // The setting is named by text, so a slip in its spelling can only be found by
             // looking it up among the settings entries.
             component(child(child(object(s, "Canvas"), "Controls"), "Aim"), "TouchButton")["toggleSetting"] =
                 "controls_aimToogle";
         },
         "object 'Canvas/Controls/Aim', component 'TouchButton', field 'toggleSetting': 'controls_aimToogle' is no "
         "entry"},
        {"a level too large for its walking mesh", "Mission",
         [](Json& s) {
             // The collider belongs to Ground, but the finding names Level, since the walking mesh
             // covers all the solid boxes of a level together.
             Json& ground = child(child(object(s, "Mission3"), "Level"), "Ground");
             component(ground, "BoxCollider")["size"] = {3000, 1, 3000};
         },
         "object 'Mission3/Level', component 'BoxCollider': no walking mesh can be baked: the level's solid boxes span "
         "3000 by 3000 m"},
        {"a crate scaled past any level", "Mission",
         [](Json& s) {
             // 3e38 still fits in a float, whose largest value is about 3.4e38, so it is read as
             // an ordinary finite number. Only a range check can refuse it. Index 2 in the finding
             // is the third component.
             child(child(object(s, "Mission3"), "Level"), "Ground")["scale"] = {1, 1, 3e38};
         },
         "object 'Mission3/Level/Ground', field 'scale[2]': 3e+38 is outside the plausible range"},
        {"the pause button under a cut-out", "Mission",
         [](Json& s) {
             component(child(child(object(s, "Canvas"), "Controls"), "Pause"), "UiRect")["offsetMax"] = {100, 110};
         },
         "object 'Canvas/Controls/Pause', component 'UiRect': the control lies outside the safe area, where a cut-out "
         "or a "
         "bar may cover it on a 21:9 phone"},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so no fault carries over into the next.
        BrokenCopy copy;
        Json scene = copy.scene(c.scene);
        c.breakIt(scene);
        copy.write(c.scene, scene);
        const auto findings = copy.check();
        // Any finding may match, and others beside it are accepted, since one fault can break
        // several rules. The case therefore proves that the fault is caught, not that it is
        // reported alone.
        bool found = false;
        for (const auto& f : findings) found = found || f.find(c.expected) != std::string::npos;
        // On failure the count and the first finding are shown. The empty() test is needed because
        // front() on an empty list is undefined.
        EXPECT_TRUE(found) << c.fault << ": no finding with \"" << c.expected << "\" in " << findings.size()
                           << " findings" << (findings.empty() ? "" : ", first: " + findings.front());
    }
}

// Files that are not what their names say: each reader refuses them, and the
// check names each one.
TEST(ContentCheck, ReportsFilesThatLeaveTheFolderOrAreNotPlainFiles) {
    namespace fs = std::filesystem;
    test::TempDir outside;
    // The stray file is a well-formed template, so it can only be refused for where it lies, not
    // for what it holds.
    std::ofstream(outside.path() / "template.json") << R"({"object": {"name": "Stray"}})";
    BrokenCopy copy;
    const fs::path root = copy.dir.path();
    fs::create_symlink("/etc/passwd", root / "templates" / "passwd.json");
    fs::create_symlink(outside.path() / "template.json", root / "templates" / "stray.json");
    fs::create_symlink(outside.path(), root / "elsewhere");
    // Opening a pipe that has no writer blocks the reader, so the check has to look at the file
    // type first or this test would hang.
    ASSERT_EQ(::mkfifo((root / "templates" / "pipe.json").c_str(), 0600), 0);
    // Reading this device never reaches an end. The link counts as existing, so check() leaves it
    // in place instead of writing the real scene.
    fs::create_symlink("/dev/zero", root / "scenes" / "Consent.json");
    // 2 * 1024 * 1024 is the 2097152 bytes quoted in the finding, which reports the size and not
    // the meaningless content.
    std::ofstream(root / "assets" / "huge.json") << std::string(2 * 1024 * 1024, ' ');
    std::ofstream(root / "assets" / "player_data.json") << R"({"type": "PlayerData", "levelChosen": 12})";
    fs::create_symlink("/etc/passwd", root / "models" / "passwd.glb");
    // The length 12 is passed because the text contains zero bytes; without it the string would
    // end before the first one, after five characters.
    std::ofstream(root / "models" / "spare.glb")
        << std::string("glTF\x02\0\0\0\xe8\x03\0\0", 12);  // 1000 bytes, it says; named by no scene
    // Links that stay inside are fine.
    fs::create_symlink("wreck.json", root / "templates" / "alias.json");

    // All faults are present in one run, so a check that stopped at the first would miss the rest.
    const auto findings = copy.check();
    const std::pair<const char*, const char*> expected[] = {
        {"templates/passwd.json: leads outside the content folder", "a link to a system file"},
        {"templates/stray.json: leads outside the content folder", "a link to a template outside"},
        {"elsewhere: leads outside the content folder", "a link to a folder outside"},
        {"templates/pipe.json: is not a regular file", "a pipe"},
        {"scenes/Consent.json: leads outside the content folder (to '/dev/zero')", "a scene that is a device"},
        {"assets/huge.json: is 2097152 bytes, more than", "an oversized asset"},
        {"assets/player_data.json: levelChosen 12 is not one of 0 to 9", "a chosen mission out of range"},
        {"models/passwd.glb: leads outside the content folder", "a model that is a link to a system file"},
        {"models/spare.glb: is truncated or has bytes past its end", "a broken model no scene names"},
    };
    for (const auto& [text, fault] : expected) {
        const bool found = std::any_of(findings.begin(), findings.end(),
                                       [&](const std::string& f) { return f.find(text) != std::string::npos; });
        EXPECT_TRUE(found) << fault << ": no finding with \"" << text << "\"";
    }
    // The link to wreck.json resolves inside the folder and must not be mentioned in any finding,
    // which shows that links are judged by their target and not refused as such.
    for (const auto& f : findings) EXPECT_EQ(f.find("alias.json"), std::string::npos) << f;
}

// The check's scratch folder cannot be guessed or entered by another user,
// and a link planted where the old, guessable folder was is left alone.
TEST(ContentCheck, ScratchFolderIsPrivate) {
    namespace fs = std::filesystem;
    // This folder plays the system's temporary directory; the other one is where the planted link
    // leads, with a file that has to survive.
    test::TempDir tmp;
    test::TempDir victim;
    std::ofstream(victim.path() / "prefs.json") << "{\"keep\": 1}";
    fs::create_symlink(victim.path(), tmp.path() / ("nightjar-check-" + std::to_string(::getpid())));
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv. Later
    // oldTmp is only tested for null.
    const std::string saved = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    {
        // The check's world is a headless one; its scratch folder holds the prefs.
        engine::Registry registry;
        game::registerTypes(registry);
        // Two worlds live at the same time in one process, so a folder named after the process id
        // alone would be shared and fail the comparison below.
        const engine::HeadlessWorld a(registry, test::contentDir()), b(registry, test::contentDir());
        // The preferences sit in a subfolder; its parent is the scratch folder itself, which is
        // the one whose rights matter.
        const fs::path folder = a.prefsDir().parent_path();
        EXPECT_NE(folder, b.prefsDir().parent_path());
        EXPECT_EQ(folder.parent_path(), tmp.path());
        struct stat info {};
        // lstat does not follow links, so a link to a directory would fail the S_ISDIR check
        // instead of passing as one.
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask keeps the permission bits. 0700 gives the owner everything and leaves group and
        // others nothing.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "only its owner may enter it";
        EXPECT_EQ(info.st_uid, ::geteuid());
        // A link inside is removed with the folder, never followed.
        fs::create_symlink(victim.path(), folder / "link");
    }
    // The worlds above ended with their block. This run still has TMPDIR pointing at the test
    // folder, so what it leaves behind is counted below as well.
    const auto findings = app::checkContent(test::contentDir());
    // Restored before the checks, so a failure cannot leave the changed variable to later tests. A
    // variable that was not set is removed, because an empty one is not the same.
    if (oldTmp) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_TRUE(findings.empty()) << findings.front();
    // Removing the scratch folder with the link inside it must delete the link only. Following it
    // would have taken this file along.
    EXPECT_TRUE(fs::exists(victim.path() / "prefs.json"));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp.path())) left.insert(e.path().filename().string());
    // Compares the whole set of names, so both a leftover scratch folder and a missing planted
    // link would fail.
    EXPECT_EQ(left, std::set<std::string>{"nightjar-check-" + std::to_string(::getpid())})
        << "every scratch folder is gone; the planted link is untouched";
    // The target folder must hold exactly what it held before: nothing deleted, and nothing
    // written through either link.
    EXPECT_EQ(std::set<std::string>({"prefs.json"}), [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(victim.path())) names.insert(e.path().filename().string());
        return names;
    }());
}
