// The physics' broad phase against a scan of every collider: on random scenes
// of every shape (turned, tilted, nested, hidden, disabled, made and removed
// within a frame, characters moving between queries) the queries and the
// trigger events must come out the same, bit for bit.
#include "physics_fixture.h"

#include <random>
#include <sstream>

using namespace test;
using engine::SceneObject;

namespace {

// Writes "<self> enter <other>" / "<self> exit <other>" into one list for the whole scene.
class SceneLog : public engine::Component {
public:
    std::vector<std::string>* out = nullptr;
    void onTriggerEnter(SceneObject& other) override { out->push_back(object().name + " enter " + other.name); }
    void onTriggerExit(SceneObject& other) override { out->push_back(object().name + " exit " + other.name); }
};

void types(engine::Registry& r) {
    physicsTestTypes(r);
    r.component<SceneLog>("SceneLog");
}

// A random level in one world, built the same for the same seed.
struct RandomScene {
    std::mt19937 rng;
    engine::World& world;
    // Held by reference: removed ones read as gone.
    std::vector<engine::Ref<SceneObject>> objects;
    std::vector<engine::Ref<SceneObject>> movers;  // objects with capsules
    std::vector<std::string> log;                  // trigger events in the order heard

    RandomScene(engine::World& w, unsigned seed) : rng(seed), world(w) {
        SceneObject& ground = w.createObject("Ground");
        ground.transform.position = {0, -0.5f, 0};
        ground.addComponent<engine::BoxCollider>().size = {80, 1, 80};
        objects.push_back(&ground);
        for (int i = 0; i < 260; ++i) add(i);
    }

    // The object at `i` if it is there and not on its way out.
    SceneObject* live(int i) {
        SceneObject* o = objects[static_cast<std::size_t>(i)].get();
        return o && !o->removalPending() ? o : nullptr;
    }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    glm::vec3 somewhere() { return {uniform(-35, 35), uniform(-1, 3), uniform(-35, 35)}; }

    void add(int i) {
        const int kind = pick(10);
        SceneObject* parent = objects.size() > 1 && pick(6) == 0 ? live(pick(int(objects.size()))) : nullptr;
        SceneObject& o = world.createObject(std::string("O").append(std::to_string(i)), parent);
        o.transform.position = parent ? glm::vec3(uniform(-2, 2), uniform(0, 1), uniform(-2, 2)) : somewhere();
        if (kind < 4) {
            // Turned about the up axis, and now and then tilted.
            o.transform.rotation = engine::fromEulerDegrees(
                {pick(5) == 0 ? uniform(-60, 60) : 0.0f, uniform(0, 360), pick(5) == 0 ? uniform(-60, 60) : 0.0f});
            auto& b = o.addComponent<engine::BoxCollider>();
            b.size = {uniform(0.2f, 6), uniform(0.2f, 4), uniform(0.2f, 6)};
            b.isTrigger = pick(8) == 0;
            if (pick(6) == 0) o.transform.scale = {uniform(0.5f, 3), 1, uniform(0.5f, 2)};
        } else if (kind < 6) {
            auto& s = o.addComponent<engine::SphereCollider>();
            s.radius = uniform(0.1f, 2.5f);
            s.isTrigger = pick(5) == 0;
        } else {
            auto& c = o.addComponent<engine::CapsuleCollider>();
            c.radius = uniform(0.25f, 0.5f);
            c.height = uniform(1.0f, 2.0f);
            c.center = {0, c.height * 0.5f, 0};
            if (!parent) movers.push_back(&o);
        }
        o.addComponent<SceneLog>().out = &log;
        if (pick(12) == 0) o.setActive(false);
        if (pick(15) == 0) o.components().front()->setEnabled(false);
        objects.push_back(&o);
    }

    // Characters walk a little; now and then one is hidden, shown, made or removed.
    void shuffle(int frame) {
        for (auto& ref : movers)
            if (SceneObject* m = ref.get())
                m->transform.position += glm::vec3(uniform(-0.2f, 0.2f), 0, uniform(-0.2f, 0.2f));
        SceneObject* o = live(1 + pick(int(objects.size()) - 1));
        if (!o) return;
        switch (pick(4)) {
        case 0:
            o->setActive(!o->activeSelf());
            break;
        case 1:
            add(1000 + frame);
            break;
        case 2:
            world.remove(o);
            break;
        default:
            break;
        }
    }

    SceneObject* anyObjectOrNone() {
        if (pick(3) == 0) return nullptr;
        return live(pick(int(objects.size())));
    }
};

std::string describe(bool hit, const engine::RaycastHit& h) {
    if (!hit) return "miss";
    std::ostringstream s;
    s << h.object->name << " " << h.distance << " n(" << h.normal.x << "," << h.normal.y << "," << h.normal.z << ")";
    return s.str();
}

}  // namespace

TEST_F(PhysicsTest, TheBroadPhaseAnswersEveryQueryAsAScanOfEveryColliderDoes) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Harness world(types);
        RandomScene scene(world.world(), seed);
        engine::Physics& physics = world.world().part<engine::Physics>();
        int hits = 0, pushes = 0;
        for (int frame = 0; frame < 30; ++frame) {
            world.step();
            for (int q = 0; q < 60; ++q) {
                // The characters move between the queries of a frame.
                if (q % 20 == 10)
                    for (auto& ref : scene.movers)
                        if (SceneObject* m = ref.get()) m->transform.position.x += scene.uniform(-0.3f, 0.3f);
                if (q == 30) scene.shuffle(frame);
                const SceneObject* ignore = scene.anyObjectOrNone();
                const glm::vec3 at = scene.somewhere();
                const float radius = q == 0 ? -0.5f : scene.uniform(0.05f, 2.0f);
                const float bottom = scene.uniform(-1, 2), top = bottom + scene.uniform(0, 2);
                // Rays along the axes, straight down, long and short.
                glm::vec3 dir{scene.uniform(-1, 1), scene.uniform(-1, 1), scene.uniform(-1, 1)};
                if (q % 7 == 1) dir = {0, -1, 0};
                if (q % 7 == 2) dir = {1, 0, 0};
                if (q % 7 == 3) dir = {0, 0, -1};
                const float range = q % 5 == 0 ? 1000.0f : scene.uniform(0, 40);

                engine::RaycastHit broad, scan;
                physics.setBroadPhase(true);
                const glm::vec3 pushBroad = physics.separation(at, radius, bottom, top, ignore);
                const bool hitBroad = physics.raycast(at, dir, range, &broad, ignore);
                physics.setBroadPhase(false);
                const glm::vec3 pushScan = physics.separation(at, radius, bottom, top, ignore);
                const bool hitScan = physics.raycast(at, dir, range, &scan, ignore);
                physics.setBroadPhase(true);

                ASSERT_EQ(pushBroad.x, pushScan.x) << "frame " << frame << " query " << q;
                ASSERT_EQ(pushBroad.z, pushScan.z) << "frame " << frame << " query " << q;
                ASSERT_EQ(describe(hitBroad, broad), describe(hitScan, scan)) << "frame " << frame << " query " << q;
                if (hitBroad) {
                    ASSERT_EQ(broad.collider, scan.collider);
                }
                hits += hitBroad;
                pushes += pushBroad.x != 0.0f || pushBroad.z != 0.0f;
            }
            scene.shuffle(frame);
        }
        // The scenes are dense enough that the comparison means something.
        EXPECT_GT(hits, 300);
        EXPECT_GT(pushes, 200);
    }
}

TEST_F(PhysicsTest, TheBroadPhaseReportsTheSameTriggerEventsAsAScan) {
    Harness broadWorld(types), scanWorld(types);
    RandomScene broad(broadWorld.world(), 7), scan(scanWorld.world(), 7);
    scanWorld.world().part<engine::Physics>().setBroadPhase(false);
    for (int frame = 0; frame < 60; ++frame) {
        broadWorld.step();
        scanWorld.step();
        broad.shuffle(frame);
        scan.shuffle(frame);
    }
    EXPECT_EQ(broad.log, scan.log);
    EXPECT_GT(broad.log.size(), 50u);
}
