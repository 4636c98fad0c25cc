// The content check (what it is for: content_check.h). One file of about
// 700 lines because its parts are one pass over the same loaded objects and
// share the Checker's findings; split, each part would re-walk them.
//
//   Checker::scene, templateFile  the walk: every object's components, the
//                                 mission scene's managers, walkable levels
//   Checker::component ...actor   one check per kind of component: links,
//                                 records, buttons, the menu, the mission set-up
//   Checker::layout, adScreens,   every control of every panel and ad screen on
//     measure                     the phones checked: size, gaps, safe area
//   checkFiles                    the folder: kinds of file, containment
//   checkContent                  loads the build order's scenes and templates
//                                 in a headless world and runs the above
#include "content_check.h"

#include "ad_overlay.h"

#include "register.h"

#include "ads/morlend_ads.h"
#include "menu/menu_master.h"
#include "menu/privacy_policy_controller.h"
#include "menu/selection.h"
#include "menu/settings_panel.h"
#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission/player_behaviour_controller.h"
#include "mission/waypoint_trigger.h"
#include "mission_ui/objective_handler.h"
#include "mission_ui/ui_manager.h"

#include "engine/physics/physics.h"
#include "engine/ui/animator.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/services/browser.h"
#include "engine/data/content_file.h"
#include "engine/services/log.h"
#include "engine/services/preferences.h"
#include "engine/services/settings.h"
#include "engine/render/model.h"
#include "engine/render/render_components.h"
#include "engine/data/scene_loader.h"
#include "engine/headless/headless_world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"
#include "engine/core/world.h"
#include "kit/ai_firing.h"
#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/health.h"
#include "kit/health_display.h"
#include "kit/navigation.h"
#include "kit/player_controller.h"
#include "touch/touch_controls.h"

#include <nlohmann/json.hpp>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <set>

namespace app {

namespace {

// Every value levelChosen can take: the menu passes 0..9 and the next-mission step stops at 9.
constexpr int kMissions = 10;
// The mission-selection screen opens buttons 1 to levelUnlocked - 1 with levelUnlocked at most 9.
constexpr int kUnlockRange = 9;

using engine::Component;
using engine::SceneObject;

// The checks share the object's state: scene, templateFile and adScreens set label_, which add
// puts in front of each finding, so layout must run after scene for the same objects. One Checker
// serves a whole run, because checkedAssets_ remembers across scenes which shared records were
// already looked at. The world and the findings list are held by reference and must outlive it,
// and the world's build order must have been read, since menuMaster and privacy look scenes up in
// it.
class Checker {
public:
    Checker(engine::World& world, std::vector<std::string>& findings) : world_(world), findings_(findings) {}

    // Components are checked on inactive objects too, because a level that is off at load is still
    // played later. Managers are counted only when live at load: ten managers of which nine sit
    // under inactive levels count as one and pass.
    void scene(const std::string& label, const std::vector<std::unique_ptr<SceneObject>>& objects) {
        label_ = label;
        int liveManagers = 0;
        bool screens = false, setUp = false;
        for (const auto& o : objects) {
            for (const auto& c : o->components()) component(*o, *c);
            if (o->getComponent<EnemyManager>() && activeAtLoad(*o)) ++liveManagers;
            // Both flags gather over the whole scene, so the screens and the set-up may sit on
            // different objects and in either order. That is why the test for them comes after the
            // loop.
            screens = screens || o->getComponent<UIManager>();
            setUp = setUp || o->getComponent<PlayerBehaviourController>();
        }
        // The rule runs one way: a scene with the set-up but without mission screens gives no
        // finding here.
        if (screens && !setUp)
            add("", "PlayerBehaviourController", "",
                "a scene with mission screens needs the level set-up that reports to them");
        if (liveManagers > 1)
            add("", "EnemyManager", "",
                std::to_string(liveManagers) +
                    " enemy-manager objects are active at load; only the chosen mission's may be");
        walkingMeshes(objects);
    }

    // A template gets the per-component checks but none of the scene-wide ones. inTemplate_ must
    // go back to false afterwards, or actor would stop reporting companions in anything checked
    // later with this Checker.
    void templateFile(const std::string& path, const engine::Prototype& proto) {
        label_ = path;
        inTemplate_ = true;
        for (const auto& o : proto.objects)
            for (const auto& c : o->components()) component(*o, *c);
        inTemplate_ = false;
    }

private:
    // activeSelf is the object's own flag, so an object that is on under a parent that is off is
    // still inactive; the walk up to the root finds that parent.
    static bool activeAtLoad(const SceneObject& o) {
        for (const SceneObject* p = &o; p; p = p->parent())
            if (!p->activeSelf()) return false;
        return true;
    }
    // Each level as the navigation bakes it (its solid boxes with those of
    // the scene outside every level), or the whole scene when it has no levels.
    void walkingMeshes(const std::vector<std::unique_ptr<SceneObject>>& objects) {
        // A level named by two entries is examined twice, but its findings read the same, and
        // checkContent keeps one of each text.
        std::vector<const SceneObject*> levels;
        for (const auto& o : objects)
            if (const auto* p = o->getComponent<PlayerBehaviourController>())
                for (const Levels& l : p->levels)
                    if (l.level) levels.push_back(l.level.get());
        // An object counts as under itself. With a null root the answer is false for each object,
        // since the loop ends before p is null; the case of a scene without levels relies on this.
        const auto under = [](const SceneObject& o, const SceneObject* root) {
            for (const SceneObject* p = &o; p; p = p->parent())
                if (p == root) return true;
            return false;
        };
        struct Bounds {
            // The corners start inside out, at the largest and smallest floats, so the first box
            // replaces both. Until then they describe no volume, and any tells whether they may be
            // used.
            glm::vec3 min{std::numeric_limits<float>::max()}, max{-std::numeric_limits<float>::max()};
            bool any = false;
        };
        const auto boxesOf = [&](const SceneObject* level) {
            Bounds b;
            for (const auto& o : objects) {
                // A level's own boxes count whether or not the level is active at load, because
                // the mission set-up may have it switched off. Boxes outside the levels count only
                // when active, as they stand in the scene whichever level is chosen. Boxes of
                // another level fail both tests and are left out.
                const bool inLevel = level && under(*o, level);
                const bool shared = activeAtLoad(*o) &&
                                    std::none_of(levels.begin(), levels.end(), [&](auto* l) { return under(*o, l); });
                if (!inLevel && !shared) continue;
                for (const auto& c : o->components())
                    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c.get()); box && !box->isTrigger) {
                        // World bounds are merged axis by axis: boxes covering x 0..4 and x 10..12
                        // give 0..12, the gap included, so two distant boxes make a large area to
                        // bake.
                        const engine::WorldShape shape = box->worldShape();
                        b.min = glm::min(b.min, shape.boundsMin);
                        b.max = glm::max(b.max, shape.boundsMax);
                        b.any = true;
                    }
            }
            return b;
        };
        // The null entry stands for the whole scene. No object is under it, so boxesOf then takes
        // each solid box that is active at load.
        if (levels.empty()) levels.push_back(nullptr);
        for (const SceneObject* level : levels) {
            const Bounds b = boxesOf(level);
            // Without a solid box the bounds are still inside out and would make no sense to
            // planBake, so such a level is passed over without a finding.
            if (!b.any) continue;
            if (const auto plan = kit::Navigation::planBake(b.min, b.max); !plan.problem.empty())
                add(level ? level->path() : "", "BoxCollider", "", "no walking mesh can be baked: " + plan.problem);
        }
    }

    // Builds one line of text, leaving out the parts given as empty strings: with label "L", no
    // object, component "EnemyManager" and no field it reads "L: component 'EnemyManager': what".
    // The text is also the finding's identity, since checkContent drops later lines that are
    // exactly equal.
    void add(const std::string& object, const std::string& component, const std::string& field,
             const std::string& what) {
        std::string f = label_ + ":";
        if (!object.empty()) f += " object '" + object + "'";
        if (!component.empty()) f += std::string(object.empty() ? "" : ",") + " component '" + component + "'";
        if (!field.empty()) f += ", field '" + field + "'";
        findings_.push_back(f + ": " + what);
    }
    template <class T>
    bool carries(const engine::Template& t) {
        // Looks at the template's first object only, so a component on a child does not count. An
        // unset or empty template gives false, which makes an empty enemy slot in a wave a finding
        // as well.
        return t && !t->objects.empty() && t->objects.front()->getComponent<T>();
    }
    void component(const SceneObject& o, const Component& c) {
        // The fields each type's table marks required (beside its fields, in the game's code).
        if (const engine::TypeInfo* info = engine::typeInfo(c))
            for (const engine::FieldInfo& f : info->fields)
                if (f.required && engine::encodeField(f, static_cast<const void*>(&c)).is_null())
                    add(o.path(), info->name, f.name,
                        f.whyRequired.empty() ? "must be set" : "must be set (" + f.whyRequired + ")");
        // These are separate tests rather than an else chain, and dynamic_cast also matches
        // derived types, so a component goes through the check of each listed type it is or
        // derives from. A new kind of check needs its own line here to run for both scenes and
        // templates.
        if (auto* b = dynamic_cast<const engine::Button*>(&c)) button(o, *b);
        if (auto* h = dynamic_cast<const ObjectiveHandler*>(&c)) objectiveHandler(o, *h);
        if (auto* u = dynamic_cast<const UIManager*>(&c)) uiManager(o, *u);
        if (auto* m = dynamic_cast<const MenuMaster*>(&c)) menuMaster(o, *m);
        if (auto* l = dynamic_cast<const LevelSelectionHandler*>(&c)) levelSelection(o, *l);
        if (auto* p = dynamic_cast<const PrivacyPolicyController*>(&c)) privacy(o, *p);
        if (auto* p = dynamic_cast<const PlayerBehaviourController*>(&c)) setUp(o, *p);
        if (auto* a = dynamic_cast<const MissionActor*>(&c)) actor(o, *a);
        if (auto* a = dynamic_cast<const MorlendAds*>(&c)) ads(o, *a);
        if (auto* t = dynamic_cast<const touch::TouchButton*>(&c)) touchButton(o, *t);
    }

    // An address the browser would refuse; an empty one opens nothing and is allowed.
    void link(const SceneObject& o, const char* type, const char* field, const std::string& url) {
        if (url.empty()) return;
        if (const std::string problem = engine::linkProblem(url); !problem.empty())
            add(o.path(), type, field, "\"" + engine::escapedLink(url) + "\" would be refused: " + problem);
    }

    // The shared record, checked once whichever component names it first.
    void playerData(const SceneObject& o, const char* type, const char* field,
                    const engine::AssetRef<PlayerData>& data) {
        // insert reports false for a path already in the set, so a record named by two scenes
        // yields one finding, under the component met first. An unset reference is passed over
        // before its path is read.
        if (!data || !checkedAssets_.insert(data.path()).second) return;
        if (data->levelChosen < 0 || data->levelChosen >= kMissions)
            add(o.path(), type, field,
                data.path() + ": levelChosen " + std::to_string(data->levelChosen) + " is not one of 0 to 9");
    }

    // The prefix and the bundle id are joined before the check because the address opened is the
    // two together; neither half need be a valid link alone.
    void ads(const SceneObject& o, const MorlendAds& a) {
        link(o, "MorlendAds", "moreGamesLink", a.moreGamesLink);
        link(o, "MorlendAds", "storePagePrefix", a.storePagePrefix + a.bundleId);
    }

    void button(const SceneObject& o, const engine::Button& b) {
        for (std::size_t i = 0; i < b.onClick.size(); ++i) {
            const engine::Binding& binding = b.onClick[i];
            // Bindings without a resolved type or operation are skipped here, as both pointers are
            // followed just below.
            if (!binding.type || !binding.op) continue;
            const std::string field = "onClick[" + std::to_string(i) + "].arg";
            // The checks below match on this joined name, so renaming a type or operation where it
            // is registered makes its check stop matching without any error. The strings must be
            // changed along with it.
            const std::string call = binding.type->name + "." + binding.op->name;
            // Read through a lambda so that the cast runs only once the name has matched an
            // operation taking an int. Done for each binding up front, any_cast would throw for
            // one with no argument or another type.
            auto index = [&]() { return std::any_cast<int>(binding.arg); };
            if (call == "MenuMaster.SelectedLevel" && (index() < 0 || index() >= kMissions))
                add(o.path(), "Button", field, "mission " + std::to_string(index()) + " is not one of 0 to 9");
            const SceneObject* target = binding.target.get();
            // An index equal to the count is already past the end: with 3 previews, 2 passes and 3
            // is reported. A target without the expected component gives no finding here.
            if (call == "CharacterBtn.btnClick" && target)
                if (auto* cb = target->getComponent<CharacterBtn>();
                    cb && index() >= static_cast<int>(cb->characters.size()))
                    add(o.path(), "Button", field, "character " + std::to_string(index()) + " is past the previews");
            if (call == "TextureBtn.btnClick" && target)
                if (auto* tb = target->getComponent<TextureBtn>();
                    tb && index() >= static_cast<int>(tb->textures.size()))
                    add(o.path(), "Button", field, "skin " + std::to_string(index()) + " is past the textures");
        }
    }

    // A toggle read from a setting the table does not hold would never toggle.
    void touchButton(const SceneObject& o, const touch::TouchButton& t) {
        if (!t.toggleSetting.empty() && !engine::findSetting(t.toggleSetting))
            add(o.path(), "TouchButton", "toggleSetting",
                "'" + t.toggleSetting + "' is no entry of the settings table");
    }

    void objectiveHandler(const SceneObject& o, const ObjectiveHandler& h) {
        if (h.ObjectiveDescriptions.size() < kMissions)
            add(o.path(), "ObjectiveHandler", "ObjectiveDescriptions",
                std::to_string(h.ObjectiveDescriptions.size()) + " texts; every mission 0 to 9 needs one");
    }

    void uiManager(const SceneObject& o, const UIManager& u) {
        // The size is tested before the second child is read, so a panel with one child is
        // reported rather than indexed past its end. An unset panel is not reported here.
        if (const SceneObject* panel = u.ObjectivePannel.get())
            if (panel->children().size() < 2 || !panel->children()[1]->getComponent<engine::Text>())
                add(o.path(), "UIManager", "ObjectivePannel",
                    "the panel's second child must carry the objective's text label");
    }

    void menuMaster(const SceneObject& o, const MenuMaster& m) {
        // A negative index means the name is not in the build order, so the menu would have no
        // scene to start the missions with.
        if (world_.sceneIndex(m.gameSceneName) < 0)
            add(o.path(), "MenuMaster", "gameSceneName", "'" + m.gameSceneName + "' is not a scene of the build order");
        playerData(o, "MenuMaster", "playerData", m.playerData);
        link(o, "MenuMaster", "RateUsAndriod", m.RateUsAndriod);
        link(o, "MenuMaster", "RateUsiOS", m.RateUsiOS);
        link(o, "MenuMaster", "MoreAppAndriod", m.MoreAppAndriod);
        link(o, "MenuMaster", "MoreAppiOS", m.MoreAppiOS);
        link(o, "MenuMaster", "privacyPageAddress", m.privacyPageAddress);
    }

    void levelSelection(const SceneObject& o, const LevelSelectionHandler& l) {
        if (l.LockObjs.size() < kUnlockRange)
            add(o.path(), "LevelSelectionHandler", "LockObjs",
                std::to_string(l.LockObjs.size()) + " entries; missions up to 8 can be unlocked");
        if (l.LevelObjs.size() < kUnlockRange)
            add(o.path(), "LevelSelectionHandler", "LevelObjs",
                std::to_string(l.LevelObjs.size()) + " entries; missions up to 8 can be unlocked");
        // Entry 0 is not examined, because the unlocking starts at button 1. The loop stops at the
        // shorter of the list and kUnlockRange: a list of 5 gives the finding about its length,
        // and its entries 1 to 4 are still checked.
        for (std::size_t i = 1; i < l.LevelObjs.size() && i < kUnlockRange; ++i)
            if (!l.LevelObjs[i] || !l.LevelObjs[i]->getComponent<engine::Button>())
                add(o.path(), "LevelSelectionHandler", "LevelObjs[" + std::to_string(i) + "]",
                    "must be an object with a Button");
        for (std::size_t i = 1; i < l.LockObjs.size() && i < kUnlockRange; ++i)
            if (!l.LockObjs[i])
                add(o.path(), "LevelSelectionHandler", "LockObjs[" + std::to_string(i) + "]", "must be set");
    }

    void privacy(const SceneObject& o, const PrivacyPolicyController& p) {
        link(o, "PrivacyPolicyController", "PrivacyPolicyLink", p.PrivacyPolicyLink);
        // Takes the scene's name out of the label by dropping the folder and the five characters
        // of ".json": "scenes/Consent.json" is 19 long with its slash at 6, so 7 characters from
        // position 7 remain, "Consent". A label without a slash works too, as npos + 1 wraps to 0
        // and the length comes to size - 5.
        const int at = world_.sceneIndex(label_.substr(label_.rfind('/') + 1, label_.size() - label_.rfind('/') - 6));
        // Both a scene missing from the build order and one at its end are reported, since in
        // neither case is there a next scene to go to.
        if (at < 0 || at + 1 >= static_cast<int>(world_.buildOrder().size()))
            add(o.path(), "PrivacyPolicyController", "", "a scene must follow the consent scene in the build order");
    }

    void setUp(const SceneObject& o, const PlayerBehaviourController& p) {
        const char* type = "PlayerBehaviourController";
        // More than ten entries are accepted, but the loop below checks the extra ones by the same
        // rules, so a half-filled spare entry is still reported.
        if (p.levels.size() < kMissions)
            add(o.path(), type, "levels", std::to_string(p.levels.size()) + " entries; every mission 0 to 9 needs one");
        playerData(o, type, "playerData", p.playerData);
        playerTemplate(o, "playerObject", p.playerObject);
        cameraTemplate(o, "playerCamera", p.playerCamera);
        if (!p.PlayerHealthBar || !p.PlayerHealthBar->getComponent<kit::HealthDisplay>())
            add(o.path(), type, "PlayerHealthBar", "must be an object with a HealthDisplay");
        if (!p.EnemyHealthBar || !p.EnemyHealthBar->getComponent<kit::EnemyHealthDisplay>())
            add(o.path(), type, "EnemyHealthBar", "must be an object with an EnemyHealthDisplay");
        if (!p.fadeScreen || !p.fadeScreen->object().getComponent<engine::Animator>())
            add(o.path(), type, "fadeScreen", "must be an image whose object carries an Animator");
        // Each entry's faults are added separately under its own index, so one run lists all the
        // unset references of a level instead of the first.
        for (std::size_t i = 0; i < p.levels.size(); ++i) {
            const Levels& l = p.levels[i];
            const std::string at = "levels[" + std::to_string(i) + "]";
            if (!l.level) add(o.path(), type, at + ".level", "must be set");
            if (!l.spawnPoint) add(o.path(), type, at + ".spawnPoint", "must be set");
            if (!l.enemyManagers || !l.enemyManagers->getComponent<EnemyManager>())
                add(o.path(), type, at + ".enemyManagers", "must be an object with an EnemyManager");
            // The override is optional, and an entry without one passes. An entry that brings its
            // own player must bring its own camera as well, and both then meet the same rules as
            // the default pair.
            if (l.playerOveride) {
                playerTemplate(o, at + ".playerOveride", l.playerOveride);
                if (!l.cameraOveride) add(o.path(), type, at + ".cameraOveride", "must be set with playerOveride");
                else cameraTemplate(o, at + ".cameraOveride", l.cameraOveride);
            }
            if (l.level && l.enemyManagers) mission(o, at, l);
        }
    }

    // The tag and the three components must all be on the template's first object; on a child they
    // do not satisfy the check. An unset template returns without a finding.
    void playerTemplate(const SceneObject& o, const std::string& field, const engine::Template& t) {
        if (!t) return;
        const SceneObject& root = *t->objects.front();
        if (root.tag != "Player")
            add(o.path(), "PlayerBehaviourController", field, "the player template must be tagged \"Player\"");
        if (!root.getComponent<kit::CharacterMotor>() || !root.getComponent<kit::PlayerController>() ||
            !root.getComponent<MissionActor>())
            add(o.path(), "PlayerBehaviourController", field,
                "the player template must carry a CharacterMotor, a PlayerController and a MissionActor");
    }

    // Unlike the player's, the whole template is searched, so the listener and the controller may
    // sit on different objects of the camera rig.
    void cameraTemplate(const SceneObject& o, const std::string& field, const engine::Template& t) {
        if (!t) return;
        bool listener = false, controller = false;
        for (const auto& x : t->objects) {
            listener = listener || x->getComponent<engine::AudioListener>();
            controller = controller || x->getComponent<kit::CameraController>();
        }
        if (!listener || !controller)
            add(o.path(), "PlayerBehaviourController", field,
                "the camera template must carry an AudioListener and a CameraController");
    }

    // A mission's triggers, waves and deaths, seen from its set-up entry.
    void mission(const SceneObject& setUpObject, const std::string& at, const Levels& l) {
        const SceneObject& managerObject = *l.enemyManagers;
        const EnemyManager& m = *managerObject.getComponent<EnemyManager>();
        const std::string where = managerObject.path();
        for (std::size_t w = 0; w < m.waypoints.size(); ++w) {
            const WaypointData& wave = m.waypoints[w];
            const std::string field = "waypoints[" + std::to_string(w) + "]";
            // Spare spawn points are allowed, missing ones are not: 3 enemies with 2 points is a
            // finding, 2 enemies with 3 points is not. The spare points must still be set, as the
            // next loop goes over them all.
            if (wave.SpawnPoints.size() < wave.Enemies.size())
                add(where, "EnemyManager", field + ".SpawnPoints",
                    std::to_string(wave.SpawnPoints.size()) + " spawn points for " +
                        std::to_string(wave.Enemies.size()) + " enemies");
            for (std::size_t j = 0; j < wave.SpawnPoints.size(); ++j)
                if (!wave.SpawnPoints[j])
                    add(where, "EnemyManager", field + ".SpawnPoints[" + std::to_string(j) + "]", "must be set");
            for (std::size_t j = 0; j < wave.Enemies.size(); ++j)
                if (!carries<kit::AIFiring>(wave.Enemies[j]) || !carries<MissionActor>(wave.Enemies[j]) ||
                    !carries<kit::Health>(wave.Enemies[j]))
                    add(where, "EnemyManager", field + ".Enemies[" + std::to_string(j) + "]",
                        "an enemy template must carry an AIFiring, a MissionActor and a Health");
        }
        // Deaths the mission can produce: each trigger releases its wave once;
        // enemies placed under the level or the manager count too.
        int deaths = 0;
        // A depth-first walk with an explicit stack over the level's tree and the manager's. The
        // order of visits does not matter, since it only adds up deaths and reports triggers.
        std::vector<const SceneObject*> stack{l.level.get(), &managerObject};
        while (!stack.empty()) {
            const SceneObject* x = stack.back();
            stack.pop_back();
            if (const auto* trigger = x->getComponent<WaypointTrigger>()) {
                // A trigger with a number outside the list is reported and adds no deaths, so a
                // TotalEnemies finding often follows from the same mistake. Two triggers naming
                // the same wave add its enemies twice.
                if (trigger->WaypointNumber < 0 || trigger->WaypointNumber >= static_cast<int>(m.waypoints.size()))
                    add(x->path(), "WaypointTrigger", "WaypointNumber",
                        "wave " + std::to_string(trigger->WaypointNumber) + " is not among the " +
                            std::to_string(m.waypoints.size()) + " waves of " + where);
                else
                    deaths +=
                        static_cast<int>(m.waypoints[static_cast<std::size_t>(trigger->WaypointNumber)].Enemies.size());
            }
            // The player and companions carry a MissionActor too, so the tag is what keeps their
            // deaths out of the enemy count.
            if (x->getComponent<MissionActor>() && x->tag != "Player" && x->tag != "Companion") ++deaths;
            for (const SceneObject* c : x->children()) stack.push_back(c);
        }
        // The count must match exactly, not merely be reachable. Triggers for waves of 3 and 4
        // enemies and one enemy placed in the level make 8, so both 7 and 9 are reported.
        if (deaths != m.TotalEnemies)
            add(where, "EnemyManager", "TotalEnemies",
                std::to_string(m.TotalEnemies) + ", but the mission can produce " + std::to_string(deaths) +
                    " enemy deaths");
        // The tests for the use button are chained so that each one reads it only after it is
        // known to be set. A pickup mission (0) needs no explosion; a destroy mission (1) needs
        // one with its four references filled.
        if (m.winCondition == 1) {
            if (!m.missionObject) add(where, "EnemyManager", "missionObject", "must be set for win condition 1");
            if (!m.useBtn) add(where, "EnemyManager", "useBtn", "must be set for win condition 1");
            else if (m.useBtn->objectInfo != 0 && m.useBtn->objectInfo != 1)
                add(m.useBtn->object().path(), "useBtnEnabler", "objectInfo", "must be 0 (pickup) or 1 (destroy)");
            else if (m.useBtn->objectInfo == 1) {
                if (!m.objExplosion) add(where, "EnemyManager", "objExplosion", "must be set for a destroy mission");
                else if (!m.objExplosion->bombPrefab || !m.objExplosion->GObject || !m.objExplosion->destroyedObject ||
                         !m.objExplosion->ExplosionFX)
                    add(m.objExplosion->object().path(), "ObjectExplosion", "",
                        "bombPrefab, GObject, destroyedObject and ExplosionFX must be set");
            }
            // Stands outside the chain above because it applies to pickup and destroy missions
            // alike; it repeats the null test for that reason.
            if (m.useBtn && !m.useBtn->useBtn) add(m.useBtn->object().path(), "useBtnEnabler", "useBtn", "must be set");
        }
        if (m.winCondition == 2 && (!m.playerToProtect || !m.playerToProtect->getComponent<kit::CharacterMotor>()))
            add(where, "EnemyManager", "playerToProtect",
                "must be a character with a CharacterMotor for win condition 2");
        // Condition 0 needs nothing beyond the enemy count already compared, and 1 and 2 have had
        // their checks above, so any other number is refused here.
        if (m.winCondition < 0 || m.winCondition > 2)
            add(where, "EnemyManager", "winCondition", std::to_string(m.winCondition) + " can never be won");
        (void)setUpObject;
        (void)at;
    }

public:
    // Every control of every panel (each child of a top-level "Canvas"),
    // laid out with all it can show, and the ad screens' controls, on the
    // phones below at their own densities and safe areas: each lies on the
    // screen and inside the safe area, is kMinTargetMm or more on its short
    // side (the fight's, on the panel with the look area, kMinThumbMm) and
    // kMinGapMm or more from the other controls of its panel.
    void layout(const std::vector<std::unique_ptr<SceneObject>>& objects) {
        for (const auto& root : objects) {
            if (root->parent() || root->name != "Canvas") continue;
            for (const Phone& phone : kPhones) {
                // A fresh layout is built for each phone, as the scale and the margins change with
                // the screen and move every rectangle.
                engine::UiLayout ui;
                ui.buildTree(*root, phone.screen());
                std::vector<Control> controls;
                // Panels that hold a look area. They are collected during the same pass as the
                // controls, and a look area may come after the buttons of its panel, so the larger
                // thumb size can be given out only once the pass is over.
                std::set<const void*> thumbPanels;
                for (const engine::UiNode& n : ui.nodes()) {
                    if (isControl(*n.object)) controls.push_back({n.object->path(), n.rect, panelOf(*n.object)});
                    if (n.object->getComponent<touch::TouchLookArea>()) thumbPanels.insert(panelOf(*n.object));
                    // The settings list makes its rows when shown: they are measured where it puts them.
                    if (n.object->getComponent<SettingsList>())
                        for (const SettingsList::Place& p : SettingsList::controlPlaces()) {
                            // The places are in layout units relative to the list, so they are
                            // scaled and then shifted by its drawn corner. At scale 2, with the
                            // list at x 100, a box at x 10 of width 40 becomes x 120, width 80.
                            const float s = ui.scale();
                            controls.push_back(
                                {n.object->path() + "/" + p.name,
                                 {n.rect.x + p.box.x * s, n.rect.y + p.box.y * s, p.box.w * s, p.box.h * s},
                                 panelOf(*n.object),
                                 false,
                                 p.page});
                        }
                }
                for (Control& c : controls) c.thumb = thumbPanels.count(c.panel) > 0;
                measure(controls, phone);
            }
        }
    }

    // The ad screens' close and skip controls and the banner strip.
    void adScreens() {
        // The label is put aside and restored, so findings added here name the ad screens and not
        // the scene that was checked last.
        const std::string label = label_;
        label_ = "ad screens";
        for (const Phone& phone : kPhones) {
            const engine::UiScreen screen = phone.screen();
            const float scale = engine::uiScale(screen);
            const AdOverlay::Controls ads = AdOverlay::place(screen, scale);
            // Each is alone on its screen; the banner is measured at the networks' smallest (50 dp).
            measure({{"interstitial close", ads.close, nullptr}}, phone);
            // Close and skip are measured in calls of their own, which keeps them from being
            // compared with each other for overlap or gap.
            measure({{"video skip", ads.skip, nullptr}}, phone);
            // The two banner positions share a call but have different panel keys, null and the
            // address of kBottom. They are alternatives, so the distance between them is not
            // measured.
            measure({{"banner", AdOverlay::bannerAt(screen, scale, 50, true), nullptr},
                     {"banner at the bottom", AdOverlay::bannerAt(screen, scale, 50, false), &kBottom}},
                    phone);
        }
        label_ = label;
    }

    // The phones the layout must work on, held in landscape, each with the
    // margins its cut-out and bars keep: a phone's browser (915x412 CSS
    // pixels at a device pixel ratio of 2.6, a CSS pixel 1/160 inch, the
    // notch's insets at both sides and the home bar's at the bottom), a
    // 21:9 phone with a cut-out, a 16:9 phone without, a 4:3 screen.
    struct Phone {
        const char* name;
        int w, h;
        float pixelsPerInch;
        engine::UiInsets safe;
        // Converts density from inches to millimetres, so the limits can be written as physical
        // sizes: 400 pixels per inch is about 15.7 per mm, which makes 7 mm about 110 pixels and 9
        // mm about 142.
        engine::UiScreen screen() const { return {w, h, pixelsPerInch / 25.4f, safe}; }
    };
    // The browser's entry is in device pixels: 915 x 2.6 is 2379 and 412 x 2.6 is 1071 after
    // rounding, with 2.6 x 160 = 416 pixels to the inch. The insets must be in the same pixels as
    // the width and height.
    static constexpr Phone kPhones[] = {
        {"a phone's browser (915x412 CSS px at 2.6)", 2379, 1071, 2.6f * 160.0f, {125, 0, 125, 55}},
        {"a 21:9 phone with a cut-out (2520x1080, 6.5 in)", 2520, 1080, 421.0f, {100, 0, 100, 0}},
        {"a 16:9 phone (1920x1080, 5.5 in)", 1920, 1080, 400.0f, {}},
        {"a 4:3 screen (1440x1080, 6 in)", 1440, 1080, 300.0f, {}},
    };

private:
    struct Control {
        std::string path;
        engine::ScreenRect rect;
        // Used as a key only: measure compares these pointers and never follows them, which is why
        // null and the address of a plain int serve for the ad screens.
        const void* panel;  // controls of one panel are measured against each other
        bool thumb = false;
        int page = -1;  // a page of the panel's the control is on (-1: every page)
    };
    // Only its address is used, as a panel key that differs from null; the value plays no part.
    static constexpr int kBottom = 0;  // a panel of its own

    void measure(const std::vector<Control>& controls, const Phone& phone) {
        const engine::UiScreen screen = phone.screen();
        const engine::ScreenRect safe = screen.safeRect();
        const float perMm = screen.pixelsPerMm;
        const std::string at = std::string(" on ") + phone.name;
        auto mm = [](float v) {
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", v);
            return std::string(text);
        };
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Control& a = controls[i];
            const engine::ScreenRect& r = a.rect;
            // Half a pixel of tolerance, so that a control lying flush with an edge is not
            // reported for float rounding in the layout.
            const float slack = 0.5f;
            // The first test also catches controls collapsed to less than a pixel. The safe-area
            // test is its else branch, so a control off the screen is reported once for its
            // position; its size and gaps are still measured afterwards.
            if (r.w < 1.0f || r.h < 1.0f || r.x < -slack || r.y < -slack || r.x + r.w > float(phone.w) + slack ||
                r.y + r.h > float(phone.h) + slack)
                add(a.path, "UiRect", "", "the control lies (partly) off the screen" + at + ": " + show(r));
            else if (r.x < safe.x - slack || r.y < safe.y - slack || r.x + r.w > safe.x + safe.w + slack ||
                     r.y + r.h > safe.y + safe.h + slack)
                add(a.path, "UiRect", "",
                    "the control lies outside the safe area, where a cut-out or a bar may cover it" + at + ": " +
                        show(r) + " of safe " + show(safe));
            const float need = a.thumb ? kMinThumbMm : kMinTargetMm;
            // The 0.05 mm margin fits the one decimal printed, so a message does not call 7.0 mm
            // too small for 7.0. At 400 pixels per inch 110 pixels are 6.98 mm and pass, while 109
            // are 6.92 mm and are reported.
            if (const float across = std::min(r.w, r.h) / perMm; across < need - 0.05f)
                add(a.path, "UiRect", "",
                    "the control is " + mm(across) + " mm on its short side" + at + ", under the " + mm(need) +
                        " mm a " + (a.thumb ? "thumb" : "finger") + " needs");
            // Starting after i takes each pair once and never sets a control against itself.
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const Control& b = controls[j];
                // Controls on two different pages are not on screen together and are skipped. One
                // with page -1 shows on every page, so it is compared with the controls of them
                // all.
                if (a.panel != b.panel || (a.page >= 0 && b.page >= 0 && a.page != b.page)) continue;
                if (overlap(r, b.rect)) {
                    add(a.path, "UiRect", "", "the control overlaps '" + b.path + "'" + at);
                    // An overlapping pair has a gap of zero and would be reported a second time by
                    // the test below.
                    continue;
                }
                // On each axis at most one of the two differences is positive, and zero means the
                // spans meet or overlap. For x 0..100 against 130..200 dx is 30; with dy 40 the
                // gap is the diagonal, 50 pixels, or about 3.2 mm at 400 pixels per inch, which
                // passes.
                const float dx = std::max({0.0f, b.rect.x - (r.x + r.w), r.x - (b.rect.x + b.rect.w)});
                const float dy = std::max({0.0f, b.rect.y - (r.y + r.h), r.y - (b.rect.y + b.rect.h)});
                if (const float gap = std::hypot(dx, dy) / perMm; gap < kMinGapMm - 0.05f)
                    add(a.path, "UiRect", "",
                        "the control is " + mm(gap) + " mm from '" + b.path + "'" + at + ", under the " +
                            mm(kMinGapMm) + " mm that keeps a finger from pressing both");
            }
        }
    }

    static constexpr float kMinTargetMm = 7.0f;  // the smallest target a finger hits reliably
    static constexpr float kMinThumbMm = 9.0f;   // a fight control, hit by a thumb while the eyes are on the fight
    static constexpr float kMinGapMm = 2.0f;     // between two controls of a panel

    // A Button makes the object a control at once. Otherwise any pointer target other than the
    // look area does, so an object that has a look area and another pointer target still counts.
    static bool isControl(const SceneObject& o) {
        for (const auto& c : o.components()) {
            if (dynamic_cast<const engine::Button*>(c.get())) return true;
            // The look area is a surface the other touch controls sit on.
            if (dynamic_cast<const engine::PointerTarget*>(c.get()) &&
                !dynamic_cast<const touch::TouchLookArea*>(c.get()))
                return true;
        }
        return false;
    }
    // Climbs until the parent is the top-level object: for Canvas/Pause/Row/Resume the result is
    // Pause. Called on the top-level object or its direct child it returns that object itself.
    static const SceneObject* panelOf(const SceneObject& o) {
        const SceneObject* p = &o;
        while (p->parent() && p->parent()->parent()) p = p->parent();
        return p;
    }
    // The comparisons are strict, so rectangles that merely share an edge do not overlap; measure
    // then reports them for a gap of 0 mm instead.
    static bool overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    static std::string show(const engine::ScreenRect& r) {
        auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
        return "x " + n(r.x) + ".." + n(r.x + r.w) + ", y " + n(r.y) + ".." + n(r.y + r.h);
    }

    void actor(const SceneObject& o, const MissionActor& a) {
        // A template cannot name a scene's enemy manager: the scene that places it sets it.
        if (!inTemplate_ && o.tag == "Companion" && !a._enemyManager)
            add(o.path(), "MissionActor", "_enemyManager", "a companion's death must reach an enemy manager");
    }

    engine::World& world_;
    std::vector<std::string>& findings_;
    // The file or group being checked. Besides opening each finding it is where privacy gets the
    // scene's name, so for a scene it must end in the file name with its ".json".
    std::string label_;
    bool inTemplate_ = false;
    std::set<std::string> checkedAssets_;
};

// The kind a file under content/ is read as, by its folder and extension;
// false for files no reader opens.
bool kindOf(const std::filesystem::path& relative, engine::ContentKind& kind) {
    // The comparison is case-sensitive, so "A.PNG" counts as a file no reader opens. When the
    // result is false, kind keeps the value the caller gave it, and relative must not be empty, as
    // its first element is read next.
    const std::string ext = relative.extension().string();
    const std::string top = relative.begin()->string();
    // The extension decides before the folder does, so a picture under scenes/ is still an image.
    // Only .json depends on place: "scenes/a.json" is a scene, "a.json" directly in the folder is
    // settings, and "data/a.json" is an asset.
    if (ext == ".png") kind = engine::ContentKind::Image;
    else if (ext == ".wav" || ext == ".ogg") kind = engine::ContentKind::Sound;
    else if (ext == ".ttf" || ext == ".otf") kind = engine::ContentKind::Font;
    else if (ext == ".glb" || ext == ".gltf" || ext == ".bin")
        kind = engine::ContentKind::Model;  // .bin: a .gltf's buffer
    else if (ext != ".json") return false;
    else if (top == "scenes") kind = engine::ContentKind::Scene;
    else if (top == "templates") kind = engine::ContentKind::Template;
    else if (std::next(relative.begin()) == relative.end()) kind = engine::ContentKind::Settings;
    else kind = engine::ContentKind::Asset;
    return true;
}

// Every file under content/ as its reader would see it: links that lead out
// of the folder, pipes, devices and oversized files are reported even when no
// scene names them yet.
void checkFiles(const std::filesystem::path& contentRoot, std::vector<std::string>& findings) {
    std::error_code ec;
    // The root is resolved first, so that the containment test below compares two paths free of
    // links; an unresolved root could make a target inside it look foreign.
    const std::filesystem::path root = std::filesystem::canonical(contentRoot, ec);
    if (ec) return;  // reported by the build order's reader
    auto it = std::filesystem::recursive_directory_iterator(root, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::filesystem::path relative = it->path().lexically_relative(root);
        std::error_code statError;
        // is_directory follows links, so a link to a folder comes into this branch and is judged
        // by its target, while an ordinary folder passes through without a finding.
        if (std::filesystem::is_directory(it->path(), statError)) {
            // A link to a folder is not followed by the walk; one leading out is refused by every reader.
            const auto target = std::filesystem::canonical(it->path(), statError);
            // Paths are compared element by element, not as text: for root /a/content the target
            // /a/content/maps uses up the whole root and is inside, while /a/content2 differs at
            // its second name and is outside. A target that cannot be resolved counts as outside.
            if (it->is_symlink() &&
                (statError ||
                 std::mismatch(root.begin(), root.end(), target.begin(), target.end()).first != root.end()))
                findings.push_back(relative.generic_string() + ": leads outside the content folder (to '" +
                                   target.string() + "')");
            continue;
        }
        engine::ContentKind kind = engine::ContentKind::Asset;
        const bool read = kindOf(relative, kind);
        // For a file no reader opens, kind is still Asset, whose size limit means nothing for it,
        // so the test below drops size findings for such files. It knows them by the words "bytes,
        // more than", so the wording in checkContentFile and here must change together.
        const std::string problem = engine::checkContentFile(root, relative.generic_string(), kind);
        // Files no reader opens are reported only when they are not plain files inside the folder.
        if (!problem.empty() && (read || problem.find("bytes, more than") == std::string::npos))
            findings.push_back(problem);
    }
}

}  // namespace

// Returns the findings in the order they were met, or an empty list when there are none. Failures
// of one scene, template or model are recorded and the run goes on; a world that cannot be made,
// or a build order that cannot be read, ends it early with what was gathered so far.
std::vector<std::string> checkContent(const std::filesystem::path& contentRoot) {
    std::vector<std::string> findings;
    engine::Registry registry;
    game::registerTypes(registry);
    // Shared with the world's log sinks, so error lines logged while content loads can be turned
    // into findings at the end.
    auto capture = std::make_shared<engine::CaptureSink>();
    // Runs before a world exists, so file problems are listed even when the world then fails to
    // start.
    checkFiles(contentRoot, findings);
    {
        // The shipped game's device (not a development build: the real ad
        // placements), a private scratch preference store, silent audio.
        engine::HeadlessWorld::Options options;
        options.devBuild = false;
        options.sinks = {capture};
        std::unique_ptr<engine::HeadlessWorld> headless;
        try {
            headless = std::make_unique<engine::HeadlessWorld>(registry, contentRoot, options);
        } catch (const std::exception& e) {
            findings.push_back(std::string("content check: ") + e.what());
            return findings;
        }
        engine::World& world = headless->world();
        std::string error;
        // Must succeed before the Checker is used, as the loop below and its scene lookups rest on
        // the build order. On failure the scenes, templates and models are all skipped.
        if (!world.readBuildOrder(&error)) {
            findings.push_back(error);
        } else {
            Checker checker(world, findings);
            for (const std::string& name : world.buildOrder()) {
                engine::ParsedScene prepared;
                engine::prepareScene(contentRoot, name, prepared);
                if (!prepared.error.empty()) {
                    findings.push_back(prepared.error);
                    continue;
                }
                // The builder holds the scene's objects and lives for one turn of the loop, so
                // both checks of the scene must be done before the turn ends.
                engine::SceneBuilder builder(world, prepared.label);
                const auto objects = prepared.document.find("objects");
                // find gives the end iterator when the document is not a JSON object, so the
                // lookup above is harmless for an array or a number. The tests are ordered so that
                // the iterator is followed only once it is known to point at something.
                if (!prepared.document.is_object() || objects == prepared.document.end() || !builder.build(*objects)) {
                    for (const auto& e : builder.errors()) findings.push_back(e);
                    // With no errors from the builder, the document itself had the wrong shape, so
                    // a general message is given; otherwise a refused scene could pass without any
                    // finding.
                    if (builder.errors().empty())
                        findings.push_back(prepared.label + ": a scene file must be {\"objects\": [...]}");
                    continue;
                }
                checker.scene(prepared.label, builder.objects());
                checker.layout(builder.objects());
            }
            checker.adScreens();
            // A sorted set, because a folder is listed in no particular order and the findings
            // should come out the same on each run. Only files directly in templates/ are taken,
            // and the folder test keeps the iterator from throwing when there is none.
            std::set<std::string> templates;
            if (std::filesystem::is_directory(contentRoot / "templates"))
                for (const auto& entry : std::filesystem::directory_iterator(contentRoot / "templates"))
                    if (entry.path().extension() == ".json")
                        templates.insert("templates/" + entry.path().filename().string());
            for (const std::string& path : templates) {
                engine::Template t = world.loadTemplate(path);
                if (t) checker.templateFile(path, *t);
            }
            // Every model, named by a scene or not: a bad one fails when it is first placed.
            std::set<std::string> models;
            // With an error code a missing models folder makes the walk end at once instead of
            // throwing, so a game without models passes.
            std::error_code walkError;
            for (auto it = std::filesystem::recursive_directory_iterator(contentRoot / "models", walkError);
                 !walkError && it != std::filesystem::recursive_directory_iterator(); it.increment(walkError)) {
                const std::string ext = it->path().extension().string();
                if (ext == ".glb" || ext == ".gltf")
                    models.insert(it->path().lexically_relative(contentRoot).generic_string());
            }
            for (const std::string& path : models) {
                // Caught for each model, so that one unreadable file does not hide the findings of
                // those after it.
                try {
                    engine::readModel(contentRoot, path);
                } catch (const engine::DataError& e) {
                    findings.push_back(e.what());
                }
            }
            // Read after all the loading, so that errors logged by scenes, templates and models
            // alike are included; lower levels such as warnings are not findings.
            for (const auto& e : capture->entries())
                if (e.level == engine::LogLevel::Error) findings.push_back(e.message);
        }
    }
    // A file refused by the walk and by its reader is reported once.
    std::set<std::string> seen;
    // Keeps the first of each equal text and the order of the rest. The set is captured by
    // reference, so the predicate keeps its memory even if the algorithm copies it.
    std::erase_if(findings, [&](const std::string& f) { return !seen.insert(f).second; });
    return findings;
}

}  // namespace app
