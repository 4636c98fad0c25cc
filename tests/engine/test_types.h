/*
 * Gives the engine tests a set of components whose effects can be checked from outside. The
 * registration function names the types to a registry, and each type's static describe lists its
 * members by name. EngineHarness hands that function to its base together with the content folder,
 * then empties the journal that all Recorder objects share.
 */
#pragma once
// Component types used only by the engine tests.
#include "harness.h"

#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/world.h"

#include <string>
#include <vector>

namespace test {

// Records its lifecycle calls, in order, into one shared journal.
class Recorder : public engine::Component {
public:
    static std::vector<std::string>& journal() {
        // A local static in an inline member function is one vector for the whole program, built
        // on the first call, so entries outlive the components that wrote them.
        static std::vector<std::string> calls;
        return calls;
    }
    std::string label;
    void onCreate() override { journal().push_back("create " + label); }
    void onStart() override { journal().push_back("start " + label); }
    void onUpdate() override { journal().push_back("update " + label); }
    void onDestroy() override { journal().push_back("destroy " + label); }
    void Hello() { journal().push_back("hello " + label); }
    // The label comes first here, unlike the other entries: label "A" with word "hi" gives "A says
    // hi", while Hello gives "hello A".
    void Say(std::string word) { journal().push_back(label + " says " + word); }
    static void describe(engine::TypeBuilder<Recorder>& t) {
        t.field("label", &Recorder::label).op("Hello", &Recorder::Hello).op("Say", &Recorder::Say);
    }
};

// Faults on purpose: an empty reference, an index out of range.
class Faulty : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    std::vector<int> numbers;
    bool useIndex = false;
    void onUpdate() override {
        // at() throws std::out_of_range only while numbers holds five elements or fewer; with six
        // or more the write succeeds and nothing faults.
        if (useIndex) numbers.at(5) = 1;
        else target->setActive(false);
    }
    static void describe(engine::TypeBuilder<Faulty>& t) {
        t.field("target", &Faulty::target).field("numbers", &Faulty::numbers).field("useIndex", &Faulty::useIndex);
    }
};

struct Wave {
    int count = 0;
    engine::Ref<engine::SceneObject> spawnPoint;
    static void describe(engine::RecordBuilder<Wave>& r) {
        r.field("count", &Wave::count).field("spawnPoint", &Wave::spawnPoint);
    }
};

// Holds one field of each kind the loader knows.
class Holder : public engine::Component {
public:
    int number = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string words;
    std::vector<std::string> list;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<Recorder> recorder;
    engine::Template prefab;
    std::vector<Wave> waves;
    static void describe(engine::TypeBuilder<Holder>& t) {
        t.field("number", &Holder::number)
            .field("speed", &Holder::speed)
            .field("flag", &Holder::flag)
            .field("words", &Holder::words)
            .field("list", &Holder::list)
            .field("target", &Holder::target)
            .field("recorder", &Holder::recorder)
            .field("prefab", &Holder::prefab)
            .field("waves", &Holder::waves);
    }
};

inline void registerTestTypes(engine::Registry& r) {
    r.component<Recorder>("Recorder");
    r.component<Faulty>("Faulty");
    r.component<Holder>("Holder");
    // Wave is not a Component and its describe takes a RecordBuilder, so it is registered as a
    // record.
    r.record<Wave>("Wave");
}

// A harness on the engine tests' own small content folder.
class EngineHarness : public Harness {
public:
    // The base is constructed before this body runs, so the clear also drops anything journalled
    // during that construction. Building a second harness wipes the entries of the first.
    EngineHarness() : Harness(registerTestTypes, testDataDir() / "content") { Recorder::journal().clear(); }
};

}  // namespace test
