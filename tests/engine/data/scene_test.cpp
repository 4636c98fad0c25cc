// Scene data, scene loads (synchronous and asynchronous), objects that survive
// loads, the time scale across loads, and spawning template copies.
#include "test_types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace test;
using engine::SceneObject;

namespace {
// A reference to the one shared list, not a copy, so a later call sees what was added or cleared
// through Recorder::journal() in the meantime.
const std::vector<std::string>& journal() { return Recorder::journal(); }
// Compares whole entries, not parts: "hello r" is not found in an entry "hello r2".
bool journaled(const std::string& call) {
    return std::find(journal().begin(), journal().end(), call) != journal().end();
}
}  // namespace

TEST(SceneData, FieldsOfEveryKindAreSet) {
    EngineHarness h;
    // H's waves name "H/Child" before the text reaches H's children, so references can be resolved
    // only once the objects of the file exist. The names "H" and "Child" are joined by a slash
    // into a path from the top.
    h.loadText(R"({"objects": [
      {"name": "Target", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2], "tag": "Marker",
       "components": [{"type": "Recorder", "label": "r"}]},
      {"name": "H", "components": [{"type": "Holder", "number": -7, "speed": 2.5, "flag": true, "words": "héllo",
        "list": ["a", "b"], "target": "Target", "recorder": "Target", "prefab": "templates/soldier.json",
        "waves": [{"count": 3, "spawnPoint": "H/Child"}, {}]}],
       "children": [{"name": "Child", "active": false}]}
    ]})");
    auto* holder = h.object("H").getComponent<Holder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->number, -7);
    EXPECT_FLOAT_EQ(holder->speed, 2.5f);
    EXPECT_TRUE(holder->flag);
    EXPECT_EQ(holder->words, "héllo");
    EXPECT_EQ(holder->list, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(holder->target.get(), &h.object("Target"));
    // The same text "Target" fills both fields. A field that refers to an object gets the object,
    // and one that refers to a component gets that component on it.
    EXPECT_EQ(holder->recorder.get(), h.object("Target").getComponent<Recorder>());
    EXPECT_EQ(holder->prefab.path(), "templates/soldier.json");
    ASSERT_EQ(holder->waves.size(), 2u);
    EXPECT_EQ(holder->waves[0].count, 3);
    EXPECT_EQ(holder->waves[0].spawnPoint.get(), &h.object("H/Child"));
    // The second wave is an empty record: it still counts as an element, and its reference stays
    // empty instead of failing the load.
    EXPECT_FALSE(holder->waves[1].spawnPoint.alive());
    EXPECT_EQ(h.object("Target").tag, "Marker");
    EXPECT_NEAR(h.object("Target").worldPosition().y, 2.0f, 1e-6);
    // The angle goes from degrees to a quaternion and back, which rounds more than the position
    // does, hence the wider tolerance.
    EXPECT_NEAR(engine::toEulerDegrees(h.object("Target").worldRotation()).y, 90.0f, 1e-3);
    // The child is found by its path although it is inactive.
    EXPECT_FALSE(h.object("H/Child").activeSelf());
}

TEST(SceneData, BadFilesDoNotLoadAndTheErrorNamesFileObjectAndField) {
    struct Case {
        const char* what;
        std::string json;
        std::string expected;  // a part of the error
    };
    // Forty objects inside one another, then a leaf. In JSON terms that is 2 levels for the outer
    // object and list, 2 for each of the 40, and 1 for the leaf: 83, under the JSON limit of 128.
    // So the limit of 32 on nested children is the one that must answer.
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 40; ++i) deep += R"({"name": "n", "children": [)";
    deep += R"({"name": "leaf"})";
    for (int i = 0; i < 40; ++i) deep += "]}";
    deep += "]}";
    // Well-formed JSON, 200 lists deep. It is no scene either, but the expected error is the
    // depth, so that has to be noticed before the shape of the document.
    const std::string deepJson = std::string(200, '[') + std::string(200, ']');
    const Case cases[] = {
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.json: object 'A', component 'Nope', field 'type': unknown component type"},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "numbr": 1}]}]})",
         "bad.json: object 'A', component 'Holder', field 'numbr': unknown field"},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "number": "1"}]}]})",
         "object 'A', component 'Holder', field 'number': expected int, got string"},
        {"float for int", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "number": 1.5}]}]})",
         "field 'number': expected int, got number"},
        {"int out of range",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "number": 99999999999}]}]})",
         "field 'number': int out of range"},
        {"wrong element type", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "list": ["a", 2]}]}]})",
         "field 'list[1]': expected string"},
        {"nested record field",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "waves": [{"cont": 1}]}]}]})",
         "field 'waves[0].cont': unknown field"},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "B/C"}]}]})",
         "field 'target': no object 'B/C' in this file"},
        {"reference without component",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "recorder": "A"}]}]})",
         "field 'recorder': object 'A' has no Recorder"},
        {"missing template",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "prefab": "templates/none.json"}]}]})",
         "field 'prefab': templates/none.json: file does not exist"},
        {"template path escaping content",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "prefab": "../x.json"}]}]})",
         "field 'prefab': content path '../x.json' must not have"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "object 'A', field 'colour': unknown object key"},
        {"object without name", R"({"objects": [{"components": []}]})", "object 'objects[0]', field 'name': required"},
        {"bad position", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "object 'A', field 'position'"},
        {"child nesting too deep", deep, "nesting deeper than 32 levels"},
        {"json nesting too deep", deepJson, "nesting deeper than 128 levels"},
        {"truncated", R"({"objects": [{"name": "A", "compo)", "bad.json: not valid JSON"},
        {"not an object", "[1, 2]", "a scene file must be"},
        {"no objects", "{}", "field 'objects' is missing"},
        {"unknown top-level key", R"({"objects": [], "extra": 1})", "unknown key 'extra'"},
        {"binding to unknown op", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"},
            {"type": "Button", "onClick": [{"target": "A", "component": "Recorder", "op": "Nope"}]}]}]})",
         "component 'Button', field 'onClick[0].op': unknown operation 'Nope' of Recorder"},
        {"binding argument of wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"},
            {"type": "Button", "onClick": [{"target": "A", "component": "Recorder", "op": "Say", "arg": 3}]}]}]})",
         "field 'onClick[0].arg': expected string"},
    };
    // A new harness for each case, so that objects of an earlier case cannot answer the lookups
    // below.
    for (const Case& c : cases) {
        EngineHarness h;
        // A scene has to be in place first, or a refused load would have nothing to spoil.
        h.loadText(R"({"objects": [{"name": "Before"}]})");
        std::string error;
        EXPECT_FALSE(h.world().loadSceneFromText(c.json, "bad.json", &error)) << c.what;
        // Only a part is compared, so the table can leave out the file name or the exact ending
        // where a case is not about them.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << "\n  error: " << error;
        // The scene that was there stays.
        EXPECT_NE(h.world().findPath("Before"), nullptr) << c.what;
        // Many cases call their object "A", so a scene built halfway and then given up would show
        // here.
        EXPECT_EQ(h.world().findPath("A"), nullptr) << c.what;
    }
}

TEST(SceneData, ButtonBindingsInvokeOperationsByNameWithArguments) {
    EngineHarness h;
    // Panel starts hidden, so the SetActive binding has something to change. That binding names no
    // component, which makes it an operation of the object itself.
    h.loadText(R"({"objects": [
      {"name": "R", "components": [{"type": "Recorder", "label": "r"}]},
      {"name": "Panel", "active": false},
      {"name": "B", "components": [{"type": "Button", "onClick": [
          {"target": "R", "component": "Recorder", "op": "Hello"},
          {"target": "R", "component": "Recorder", "op": "Say", "arg": "hi"},
          {"target": "Panel", "op": "SetActive", "arg": true}]}]},
      {"name": "Off", "components": [{"type": "Button", "interactable": false, "onClick": [
          {"target": "R", "component": "Recorder", "op": "Hello"}]}]}
    ]})");
    EXPECT_TRUE(h.click("B"));
    EXPECT_TRUE(journaled("hello r"));
    EXPECT_TRUE(journaled("r says hi"));
    EXPECT_TRUE(h.object("Panel").activeSelf());
    // The click on B has already written "hello r". Without clearing, the check after the click on
    // Off would find that old entry.
    Recorder::journal().clear();
    // The return value tells whether the button took the click: a button that is not interactable
    // gives false and runs none of its bindings.
    EXPECT_FALSE(h.click("Off"));
    EXPECT_FALSE(journaled("hello r"));
}

TEST(SceneData, BindingWithoutTargetReachesTheLiveComponentAtClickTime) {
    EngineHarness h;
    h.loadText(R"({"objects": [{"name": "Keeper", "components": [{"type": "Recorder", "label": "kept"}]}]})");
    // The mark must be set before the next load, since that load replaces the scene Keeper came
    // from.
    h.object("Keeper").markSurviveLoads();
    // A scene loaded later binds to the survivor, which its file cannot name.
    h.loadText(R"({"objects": [{"name": "B", "components": [{"type": "Button", "onClick": [
        {"component": "Recorder", "op": "Say", "arg": "hi"}]}]}]})");
    EXPECT_TRUE(h.click("B"));
    EXPECT_TRUE(journaled("kept says hi"));
    // With none alive the click is a logged fault, not a crash.
    h.world().remove(&h.object("Keeper"));
    h.step();
    // Still true: the button took the click, and the fault arises in its binding, so it shows only
    // in the log.
    EXPECT_TRUE(h.click("B"));
    EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Error, "no active Recorder in the loaded scenes"));
}

TEST(Scenes, BuildOrderAndSynchronousLoadsApplyAfterTheFrame) {
    EngineHarness h;
    // A position in this list is the index that loadScene and activeSceneIndex use: First is 0,
    // Second is 1.
    EXPECT_EQ(h.world().buildOrder(), (std::vector<std::string>{"First", "Second", "Broken"}));
    h.loadScene("First");
    EXPECT_EQ(h.world().activeSceneName(), "First");
    EXPECT_EQ(h.world().activeSceneIndex(), 0);
    // True means the request was accepted, not that the scene is loaded. The switch comes with the
    // next step.
    ASSERT_TRUE(h.world().loadScene(1));
    // Not inside the caller: the old scene is still there until the frame ends.
    EXPECT_EQ(h.world().activeSceneName(), "First");
    EXPECT_NE(h.world().findPath("Local"), nullptr);
    h.step();
    EXPECT_EQ(h.world().activeSceneName(), "Second");
    // The journal shows both halves of the switch: the old scene's component was destroyed and the
    // new one's created.
    EXPECT_TRUE(journaled("destroy first"));
    EXPECT_TRUE(journaled("create second"));
    ASSERT_TRUE(h.world().loadScene("First"));
    h.step();
    EXPECT_EQ(h.world().activeSceneName(), "First");
    // Unknown scenes are refused and change nothing.
    EXPECT_FALSE(h.world().loadScene("Nowhere"));
    // With three scenes the indexes run from 0 to 2, so 7 is past the end. The step that follows
    // shows that neither refused call left a request behind.
    EXPECT_FALSE(h.world().loadScene(7));
    h.step();
    EXPECT_EQ(h.world().activeSceneName(), "First");
}

TEST(Scenes, ABrokenSceneKeepsTheSceneThatWasThere) {
    EngineHarness h;
    h.loadScene("First");
    // Broken is in the build order, so the request is accepted. The bad field is reported through
    // the log, not through this return value.
    ASSERT_TRUE(h.world().loadScene("Broken"));
    h.step();
    EXPECT_EQ(h.world().activeSceneName(), "First");
    EXPECT_TRUE(h.captured().containsSubstring(
        engine::LogLevel::Error, "scenes/Broken.json: object 'Local', component 'Holder', field 'number'"));
}

TEST(Scenes, SurvivorsAndTheTimeScaleOutliveLoads) {
    EngineHarness h;
    h.loadScene("First");
    h.object("Keeper").markSurviveLoads();
    // A Ref can be asked whether its object still lives after the load. A plain pointer could not
    // tell, and would dangle if the object had been destroyed.
    engine::Ref<SceneObject> keeper = &h.object("Keeper");
    h.world().time().timeScale = 0.25f;
    ASSERT_TRUE(h.world().loadScene("Second"));
    h.step();
    EXPECT_TRUE(keeper.alive());
    // Checked apart from alive(): the component on the survivor must not have been told it was
    // destroyed either.
    EXPECT_FALSE(journaled("destroy keeper"));
    EXPECT_FLOAT_EQ(h.world().time().timeScale, 0.25f);
}

TEST(Scenes, AsynchronousLoadParsesOffTheMainThreadAndActivatesOnIt) {
    EngineHarness h;
    h.loadScene("First");
    auto load = h.world().loadSceneAsync("Second");
    // Holds however fast the worker is, because the scene is activated inside a step and none has
    // run since the call.
    EXPECT_FALSE(load->isDone());
    // Progress stays at or below 0.9 until the scene is activated. The value 1 is kept for a load
    // that is done.
    EXPECT_LE(load->progress(), 0.9f);
    // The menu keeps running while the worker reads and parses.
    std::vector<float> seen;
    // The count bounds the wait: a load that never finishes makes the assertion after the loop
    // fail instead of hanging the test.
    for (int i = 0; i < 600 && !load->isDone(); ++i) {
        seen.push_back(load->progress());
        // Stands before the step because that step may be the one that activates the new scene.
        EXPECT_EQ(h.world().activeSceneName(), "First");
        h.step();
        // The steps may pass far quicker than real time, so without the pause 600 of them could be
        // over before the worker had finished its file.
        if (!load->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(h.world().activeSceneName(), "Second");
    for (float p : seen) EXPECT_LE(p, 0.9f);
    // Progress must not go backwards. Equal neighbours pass, so it may stand still for several
    // frames.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // One more frame, so that the new scene's start calls have run. They need not have when the
    // load first reports that it is done.
    h.step();
    EXPECT_TRUE(journaled("start second"));
}

// Scripts hold a load to look at the loading screen: however long it takes,
// a held load does not activate and reports the held progress.
TEST(Scenes, HeldAsynchronousLoadWaitsAtTheHeldProgressUntilReleased) {
    EngineHarness h;
    h.loadScene("First");
    // Placed before the load is asked for. That order is why the progress checked further down is
    // 0.
    h.world().holdSceneLoads();
    auto load = h.world().loadSceneAsync("Second");
    for (int i = 0; i < 200; ++i) {  // 200 ms and more: far longer than the parse takes
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(h.world().activeSceneName(), "First");
    EXPECT_FLOAT_EQ(load->progress(), 0.0f);  // held before it started
    // Calling hold again during a hold replaces the reported progress, and the load shows the new
    // value at once, without a step. The step after it shows that the new value does not let the
    // load go.
    h.world().holdSceneLoads(0.45f);
    EXPECT_FLOAT_EQ(load->progress(), 0.45f);
    h.step();
    EXPECT_EQ(h.world().activeSceneName(), "First");
    // Releasing only permits the activation. It still takes place in a step, hence the loop.
    h.world().releaseSceneLoads();
    for (int i = 0; i < 600 && !load->isDone(); ++i) {
        h.step();
        if (!load->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(h.world().activeSceneName(), "Second");
}

TEST(Scenes, AsynchronousLoadOfABrokenSceneFailsAndKeepsTheScene) {
    EngineHarness h;
    h.loadScene("First");
    auto load = h.world().loadSceneAsync("Broken");
    for (int i = 0; i < 600 && !load->isDone(); ++i) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed load counts as done, so code that waits on isDone() comes to an end. It has to ask
    // failed() to know whether the scene changed.
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(h.world().activeSceneName(), "First");
}

TEST(Spawning, CopiesTheTemplateWithReferencesPointingIntoTheCopy) {
    EngineHarness h;
    h.loadScene("First");
    engine::Template soldier = h.world().loadTemplate("templates/soldier.json");
    ASSERT_TRUE(soldier);
    // Loading the scene has written entries of its own, and the comparison below is with the whole
    // list.
    Recorder::journal().clear();
    // The quarter turn is about the vertical axis, so it leaves heights alone and the child can
    // still be expected at height 1.
    SceneObject& a = h.world().spawn(soldier, {5, 0, 0}, engine::fromEulerDegrees({0, 90, 0}));
    SceneObject& b = h.world().spawn(soldier, {-5, 0, 0}, glm::quat(1, 0, 0, 0));
    // No step has run since the spawns, so the create call happens inside spawn itself, once for
    // each copy.
    EXPECT_EQ(journal(), (std::vector<std::string>{"create soldier", "create soldier"}));
    EXPECT_EQ(a.tag, "Enemy");
    EXPECT_NEAR(a.worldPosition().x, 5.0f, 1e-5);
    auto* ha = a.getComponent<Holder>();
    auto* hb = b.getComponent<Holder>();
    // Two copies are needed to see this: each must point at its own child, so a reference shared
    // between them, or left on the template, fails at least one of the two checks.
    EXPECT_EQ(ha->target.get(), &a.child(0));
    EXPECT_EQ(hb->target.get(), &b.child(0));
    EXPECT_EQ(ha->recorder.get(), a.getComponent<Recorder>());
    EXPECT_EQ(ha->waves.at(0).spawnPoint.get(), &a.child(0));
    // The gun keeps its local offset under the rotated copy.
    EXPECT_NEAR(a.child(0).worldPosition().y, 1.0f, 1e-5);
    // Copies are live scene objects; the template itself is not.
    EXPECT_EQ(h.world().findAll<Holder>().size(), 2u);
    // From here on ha may point at a destroyed component, so only hb is used below.
    h.world().remove(&a);
    h.step();
    EXPECT_EQ(h.world().findAll<Holder>().size(), 1u);
    // Removing one copy must leave the other's references alone.
    EXPECT_TRUE(hb->target.alive());
}

TEST(Spawning, EmptyTemplateIsAFaultNotACrash) {
    EngineHarness h;
    // A default-made Template holds nothing. Spawning from it throws an exception the caller can
    // catch, and no object is returned.
    EXPECT_THROW(h.world().spawn(engine::Template(), {}, glm::quat(1, 0, 0, 0)), engine::NullReference);
    // A missing file is handled differently from an empty template: nothing is thrown, the result
    // tests as false, and the log names the file.
    EXPECT_FALSE(h.world().loadTemplate("templates/missing.json"));
    EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Error, "templates/missing.json"));
}
