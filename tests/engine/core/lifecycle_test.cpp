// Activation, creation and first-activation order, per-frame steps, removal,
// stale references and fault isolation.
#include "test_types.h"

#include <gtest/gtest.h>

using namespace test;
using engine::Ref;
using engine::SceneObject;

namespace {

// Hands out a reference to the one shared list, so each check sees the entries written up to that
// moment. It is read-only here, and tests that want to drop earlier entries clear it through
// Recorder::journal().
const std::vector<std::string>& journal() { return Recorder::journal(); }

// A has a child and is followed by a second root, so the journal tells depth-first order (a, a1,
// b) from level by level (a, b, a1). Deep is not marked inactive itself; only its parent Hidden
// keeps it from being created at load.
const char* kTree = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "a"}], "children": [
     {"name": "A1", "components": [{"type": "Recorder", "label": "a1"}]},
     {"name": "Hidden", "active": false, "components": [{"type": "Recorder", "label": "hidden"}], "children": [
        {"name": "Deep", "components": [{"type": "Recorder", "label": "deep"}]}]}]},
  {"name": "B", "components": [{"type": "Recorder", "label": "b"}]}
]})";

}  // namespace

TEST(Lifecycle, CreatesParentsFirstThenStartsAllBeforeAnyUpdate) {
    EngineHarness h;
    h.loadText(kTree);
    // Creation is over when the load returns, before any frame has run. Neither hidden nor deep
    // appears.
    EXPECT_EQ(journal(), (std::vector<std::string>{"create a", "create a1", "create b"}));
    h.step();
    // The list is not cleared in between, so it still opens with the three creations. Starting and
    // updating object by object would put "update a" before "start a1" and fail here.
    EXPECT_EQ(journal(), (std::vector<std::string>{"create a", "create a1", "create b", "start a", "start a1",
                                                   "start b", "update a", "update a1", "update b"}));
}

TEST(Lifecycle, ShowingAHiddenObjectCreatesItsSubtreeInsideTheCall) {
    EngineHarness h;
    h.loadText(kTree);
    h.step();
    Recorder::journal().clear();
    // Deep comes along because its parent was all that held it back.
    h.object("A/Hidden").setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"create hidden", "create deep"}));
    h.step();
    // The newly shown pair updates after b, although Hidden stands before B in the tree: position
    // in the tree alone does not decide the update order.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"create hidden", "create deep", "start hidden", "start deep", "update a",
                                        "update a1", "update b", "update hidden", "update deep"}));
    // Creation and first activation run once per component, whatever the toggling.
    Recorder::journal().clear();
    // Off and on again with no frame between, then one step: a repeated creation would show up
    // during the calls, a repeated start during the step.
    h.object("A/Hidden").setActive(false);
    h.object("A/Hidden").setActive(true);
    h.step();
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "create hidden"), 0);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "start hidden"), 0);
}

TEST(Lifecycle, PerFrameStepRunsOnlyWhileActiveAndEnabled) {
    EngineHarness h;
    h.loadText(kTree);
    h.step();
    // Counts at the time of the call, so the same lambda serves before and after the objects come
    // back.
    auto count = [](const std::string& call) { return std::count(journal().begin(), journal().end(), call); };
    Recorder::journal().clear();
    h.object("A").setActive(false);  // hides A1 with it
    h.object("B").getComponent<Recorder>()->setEnabled(false);
    h.step(3);
    // Counts can't be negative, so a sum of zero means that none of the three updated in the three
    // frames.
    EXPECT_EQ(count("update a") + count("update a1") + count("update b"), 0);
    h.object("A").setActive(true);
    h.object("B").getComponent<Recorder>()->setEnabled(true);
    // Two frames give exactly two updates each: the three frames spent hidden or disabled are not
    // made up for. A1 returns with its parent, without a call of its own.
    h.step(2);
    EXPECT_EQ(count("update a"), 2);
    EXPECT_EQ(count("update a1"), 2);
    EXPECT_EQ(count("update b"), 2);
}

TEST(Lifecycle, ComponentAddedToActiveObjectIsCreatedAtOnce) {
    EngineHarness h;
    h.loadText(kTree);
    Recorder::journal().clear();
    // B already carries a Recorder from the scene text, so this is a second one on the same
    // object. Creation happens inside the call, while the start waits for the next step.
    auto& r = h.object("B").addComponent<Recorder>();
    EXPECT_TRUE(r.created());
    EXPECT_FALSE(r.started());
    h.step();
    EXPECT_TRUE(r.started());
}

TEST(Lifecycle, RemovalTakesEffectAtEndOfFrameAndReferencesReadEmpty) {
    EngineHarness h;
    h.loadText(kTree);
    h.step();
    SceneObject& a = h.object("A");
    // One reference each to the removed object, to its child and to its component: removing A
    // alone must empty all three.
    Ref<SceneObject> refA = &a;
    Ref<SceneObject> refChild = &h.object("A/A1");
    Ref<Recorder> refComponent = a.getComponent<Recorder>();
    h.world().remove(&a);
    h.world().remove(&a);  // twice is harmless
    // Still there for the rest of the frame.
    EXPECT_TRUE(refA.alive());
    EXPECT_EQ(h.world().findPath("A"), &a);
    Recorder::journal().clear();
    h.step();
    EXPECT_FALSE(refA.alive());
    EXPECT_FALSE(refChild.alive());
    EXPECT_FALSE(refComponent.alive());
    EXPECT_EQ(h.world().findPath("A"), nullptr);
    // Going through an empty reference throws, so the stale use ends in an exception that can be
    // caught.
    EXPECT_THROW(refA->setActive(true), engine::NullReference);
    // Destroy steps ran; the removed objects got no later update.
    EXPECT_NE(std::find(journal().begin(), journal().end(), "destroy a1"), journal().end());
    h.step();
    // The journal was cleared after the first frame. The frame that carried out the removal still
    // updated A once, and this last step adds nothing, hence 1.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "update a"), 1);
}

// Removal runs the tree parent first, as creation does; objects removed one by
// one go in the order removed, and a child removed with its parent is destroyed
// once. Components never created (under a hidden object) get no destroy step.
TEST(Lifecycle, DestroysParentsBeforeChildrenAndRemovedObjectsInTheOrderRemoved) {
    const std::vector<std::string> parentFirst = {"destroy a", "destroy a1"};
    const std::vector<std::string> childFirst = {"destroy a1", "destroy a"};
    struct Case {
        const char* name;
        std::vector<const char*> removed;  // in this order, in one frame
        std::vector<std::string> destroyed;
    };
    const Case cases[] = {
        {"the parent", {"A"}, parentFirst},
        {"the parent, then its child", {"A", "A/A1"}, parentFirst},
        {"the child, then its parent", {"A/A1", "A"}, childFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        h.loadText(kTree);
        h.step();
        Recorder::journal().clear();
        // In the second case "A/A1" is looked up after A has been removed. That works because
        // removed objects can still be found until the frame ends.
        for (const char* path : c.removed) h.world().remove(&h.object(path));
        h.step();
        std::vector<std::string> destroyed;
        // The step also journals the updates of that frame, so only the destroy entries are kept
        // for the comparison.
        for (const auto& call : journal())
            if (call.starts_with("destroy")) destroyed.push_back(call);
        EXPECT_EQ(destroyed, c.destroyed);
    }
    // The end of the run goes the same way, every root in order.
    EngineHarness h;
    h.loadText(kTree);
    h.step();
    Recorder::journal().clear();
    // No step follows: shutdown itself runs the destroy calls. Hidden and Deep were never created
    // and so are absent from the expected list.
    h.world().shutdown();
    std::vector<std::string> destroyed;
    for (const auto& call : journal())
        if (call.starts_with("destroy")) destroyed.push_back(call);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"destroy a", "destroy a1", "destroy b"}));
}

TEST(Lifecycle, StaleReferenceStaysEmptyWhenItsSlotIsReused) {
    EngineHarness h;
    h.loadText(kTree);
    Ref<SceneObject> stale = &h.object("B");
    h.world().remove(&h.object("B"));
    h.step();
    // Several new objects give the place B left a chance to be taken again; the old reference must
    // not come alive by pointing at a newcomer.
    for (int i = 0; i < 10; ++i) h.world().createObject("New" + std::to_string(i));
    EXPECT_FALSE(stale.alive());
    EXPECT_EQ(stale.get(), nullptr);
}

TEST(Lifecycle, LookUps) {
    EngineHarness h;
    h.loadText(R"({"objects": [
      {"name": "Off", "tag": "Player", "active": false, "components": [{"type": "Holder", "number": 1}]},
      {"name": "On", "tag": "Player", "components": [{"type": "Holder", "number": 2}], "children": [
         {"name": "C0"}, {"name": "C1", "components": [{"type": "Holder", "number": 3}]}]}
    ]})");
    // Off has the same tag and comes first in the scene, but it is inactive and so passed over.
    EXPECT_EQ(h.world().findWithTag("Player"), &h.object("On"));
    EXPECT_EQ(h.world().findWithTag("Nobody"), nullptr);
    EXPECT_EQ(h.world().findFirst<Holder>()->number, 2);
    EXPECT_EQ(h.world().findAll<Holder>().size(), 2u);
    // Passing true counts inactive objects too, which adds the Holder on Off to the two under On.
    EXPECT_EQ(h.world().findAll<Holder>(true).size(), 3u);
    EXPECT_EQ(&h.object("On").child(1), &h.object("On/C1"));
    EXPECT_THROW(h.object("On").child(2), std::out_of_range);

    // Removed this frame: still there for the plain look-ups until the frame
    // ends; the live ones pass over it and what is under it.
    engine::World& w = h.world();
    EXPECT_EQ(w.findFirstLive<Holder>()->number, 2);
    EXPECT_EQ(w.findNamed("C1").size(), 1u);
    EXPECT_EQ(w.findNamed("Off").size(), 1u);  // active or not
    // This takes C1 along, so Holders 2 and 3 both stop being live. Off is still inactive, which
    // leaves the live look-ups nothing to return until it is shown below.
    w.remove(&h.object("On"));
    EXPECT_EQ(w.findFirst<Holder>()->number, 2);
    EXPECT_EQ(w.findFirstLive<Holder>(), nullptr);
    EXPECT_TRUE(w.findAllLive<Holder>().empty());
    EXPECT_TRUE(w.findNamed("C1").empty());
    EXPECT_FALSE(engine::World::live(h.object("On/C1")));
    h.object("Off").setActive(true);
    EXPECT_EQ(w.findFirstLive<Holder>()->number, 1);
}

// findFirst keeps its answer between changes: every kind of change must show in the next answer.
TEST(Lifecycle, FirstLookUpFollowsEveryChange) {
    EngineHarness h;
    h.loadText(R"({"objects": [
      {"name": "Bare"},
      {"name": "Off", "active": false, "components": [{"type": "Holder", "number": 1}]},
      {"name": "On", "components": [{"type": "Holder", "number": 2}]}
    ]})");
    engine::World& w = h.world();
    // Zero stands for "none found", so no Holder in this test may carry the number 0.
    auto first = [&] { return w.findFirst<Holder>() ? w.findFirst<Holder>()->number : 0; };
    EXPECT_EQ(first(), 2);
    h.object("Off").setActive(true);  // an earlier object shown
    EXPECT_EQ(first(), 1);
    h.object("Off").setActive(false);
    EXPECT_EQ(first(), 2);
    h.object("Bare").addComponent<Holder>().number = 5;  // an earlier object gains one
    EXPECT_EQ(first(), 5);
    w.remove(&h.object("Bare"));
    w.remove(&h.object("On"));
    // The step is needed before the check, since findFirst still returns removed objects until the
    // frame ends. Off was hidden again above, so its Holder doesn't count either.
    h.step();
    EXPECT_EQ(first(), 0);  // the kept answer was removed: none left on an active object
    // Covers the change from no answer to one: a remembered "none" must not outlive the new
    // component.
    w.createObject("Late").addComponent<Holder>().number = 7;
    EXPECT_EQ(first(), 7);
}

TEST(Lifecycle, FaultInOneCallbackIsLoggedAndTheFrameGoesOn) {
    struct Case {
        const char* fault;
        const char* expected;
    };
    // Each case puts a different fault into the same scene: a reference left unset, then an index
    // used on a list of one number. The expected text is only a part of the logged message.
    for (const Case& c : {Case{R"({"type": "Faulty"})", "empty reference to SceneObject"},
                          Case{R"({"type": "Faulty", "useIndex": true, "numbers": [1]})", "vector"}}) {
        EngineHarness h;
        h.loadText(std::string(R"({"objects": [
          {"name": "Bad", "components": [)") +
                   c.fault + R"(]},
          {"name": "Good", "components": [{"type": "Recorder", "label": "good"}]}]})");
        h.step(2);
        // Good stands after Bad in the scene, so two updates in two steps show that the fault
        // stopped neither the rest of its own frame nor the next one.
        EXPECT_EQ(std::count(journal().begin(), journal().end(), "update good"), 2) << c.fault;
        EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Error, "Faulty on 'Bad' in onUpdate")) << c.fault;
        EXPECT_TRUE(h.captured().containsSubstring(c.expected)) << c.fault;
    }
}
