// Trigger volumes, shape overlaps, ray casts and the push that keeps
// characters out of walls.
#include "physics_fixture.h"

#include "engine/services/log.h"

using namespace test;
using engine::SceneObject;

namespace {

using Events = std::vector<std::string>;
// The numeric values matter in a failure trace, which prints them as int: 0 is a box, 1 a sphere,
// 2 a capsule.
enum class Shape { Box, Sphere, Capsule };

}  // namespace

// All pairs live in one world and step together, but each object has its own Contacts. A pair that
// misses an event or hears one twice fails under its own trace, with the shape numbers in it.
TEST_F(PhysicsTest, EachCrossingOfATriggerEntersAndExitsOnceOnBothSides) {
    // Every trigger shape with every solid shape, each pair far from the others.
    struct Case {
        Shape volume, mover;
        // Filled in once the objects exist. Nothing is removed in this test, so the raw pointers
        // hold to its end.
        SceneObject* moverObject = nullptr;
        Contacts* volumeLog = nullptr;
        Contacts* moverLog = nullptr;
        glm::vec3 at{0.0f};
    };
    std::vector<Case> cases;
    // Two volume shapes by three mover shapes give six cases. A capsule appears only as a mover,
    // because the setup below builds a volume either as a box or, failing that, as a sphere.
    for (Shape v : {Shape::Box, Shape::Sphere})
        for (Shape m : {Shape::Box, Shape::Sphere, Shape::Capsule}) cases.push_back({v, m});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The vector is complete before this loop, so taking a reference into it is fine; growing
        // it here could leave the reference dangling.
        Case& c = cases[i];
        c.at = {100.0f * static_cast<float>(i), 0.0f, 0.0f};
        SceneObject& volume = object("Volume", c.at + glm::vec3(0, 1, 0));
        if (c.volume == Shape::Box) box(volume, {4, 2, 4}, true);
        else sphere(volume, 2.0f, true);
        c.volumeLog = &volume.addComponent<Contacts>();
        // 50 m along z is far outside the volume, which reaches 2 m from its centre along that
        // axis, so the log starts with the first deliberate move.
        SceneObject& mover = object("Mover", c.at + glm::vec3(0, 0, 50));
        if (c.mover == Shape::Box) box(mover, {1, 1, 1});
        else if (c.mover == Shape::Sphere) sphere(mover, 0.5f);
        else capsule(mover);
        c.moverLog = &mover.addComponent<Contacts>();
        c.moverObject = &mover;
    }
    // Positions are set from the case's own origin, not added to the last one, so each call says
    // exactly where every mover stands.
    auto moveAll = [&](glm::vec3 offset) {
        for (Case& c : cases) c.moverObject->transform.position = c.at + offset;
    };

    h.step(2);
    // Well inside both volume shapes. For the sphere, whose centre is at height 1, the offset
    // leaves the mover's position about 0.71 m from the centre against a radius of 2.
    moveAll({0.5f, 0.5f, 0.0f});
    h.step(3);  // inside for three frames: one entry
    moveAll({0.0f, 0.0f, 50.0f});
    h.step(2);
    // Coming back at a different spot shows that the exit ended the old contact: the pair must
    // report a second entry, and one step is enough for it.
    moveAll({-0.5f, 0.5f, 0.5f});
    h.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << int(c.volume) << ", mover " << int(c.mover));
        // Every mover has the same name, so an event from a neighbouring pair would show up as an
        // extra entry, not as a different name.
        EXPECT_EQ(c.volumeLog->events, (Events{"enter Mover", "exit Mover", "enter Mover"}));
        EXPECT_EQ(c.moverLog->events, (Events{"enter Volume", "exit Volume", "enter Volume"}));
    }
}

TEST_F(PhysicsTest, AColliderHiddenOrDisabledInsideLeavesWithoutAnExitAndEntersAgainWhenBack) {
    SceneObject& volume = object("Volume", {0, 1, 0});
    box(volume, {4, 2, 4}, true);
    auto& log = volume.addComponent<Contacts>();
    SceneObject& hidden = object("Hidden", {0, 0, 0});
    capsule(hidden);
    SceneObject& disabled = object("Disabled", {1, 0, 0});
    auto& disabledCapsule = capsule(disabled);
    h.step();
    ASSERT_EQ(log.events, (Events{"enter Hidden", "enter Disabled"}));

    // Two ways of leaving the scene without moving: one hides the whole object, the other switches
    // off only its collider component.
    hidden.setActive(false);
    disabledCapsule.setEnabled(false);
    h.step(2);
    // Still the two entries from the start: neither way of vanishing writes an exit.
    EXPECT_EQ(log.events.size(), 2u);
    hidden.setActive(true);
    disabledCapsule.setEnabled(true);
    h.step();
    EXPECT_EQ(log.events, (Events{"enter Hidden", "enter Disabled", "enter Hidden", "enter Disabled"}));

    // A hidden volume hears nothing, and a removed collider is simply gone.
    volume.setActive(false);
    // Removed while the volume is hidden, so the volume has to come back to a scene in which this
    // capsule no longer exists.
    h.world().remove(&hidden);
    h.step();
    volume.setActive(true);
    h.step(2);
    EXPECT_EQ(log.events.back(), "enter Disabled");
    // Four entries from before plus one new entry for Disabled. Hidden adds neither an entry nor
    // an exit.
    EXPECT_EQ(log.events.size(), 5u);
}

TEST_F(PhysicsTest, TriggerVolumesNeverPairWithEachOtherOrWithTheirOwnObject) {
    SceneObject& a = object("A", {0, 1, 0});
    box(a, {4, 2, 4}, true);
    box(a, {0.2f, 0.2f, 0.2f});  // a solid inside the volume, on its own object
    auto& log = a.addComponent<Contacts>();
    SceneObject& b = object("B", {1.5f, 1, 0});  // inside A's volume, clear of A's solid
    // The sphere spans x from 1 to 2 while A's solid ends at 0.1. If they touched, B's trigger and
    // A's solid would be a proper pair and the log would rightly not be empty.
    sphere(b, 0.5f, true);
    h.step(2);
    EXPECT_EQ(log.events, Events{});
}

TEST_F(PhysicsTest, TriggerEventsComeBeforeTheFramesPerFrameSteps) {
    SceneObject& volume = object("Volume");
    sphere(volume, 1.0f, true);
    auto& journal = volume.addComponent<Journal>();
    SceneObject& mover = object("Mover", {10, 0, 0});
    sphere(mover, 0.5f);
    h.step();
    // The first step already wrote an update. Clearing it leaves only the events of the frame
    // under test.
    journal.events.clear();
    mover.transform.position = glm::vec3(0.0f);  // moved between frames
    h.step();
    EXPECT_EQ(journal.events, (Events{"enter Mover", "update"}));
}

TEST_F(PhysicsTest, ShapesOverlapByTheirTrueShapeNotTheirBounds) {
    struct Case {
        const char* what;
        // Receives two bare objects at the origin, unturned and unscaled, and gives each one
        // collider.
        std::function<void(SceneObject& a, SceneObject& b)> build;
        bool overlap;
    };
    // Most gaps and overlaps are a few centimetres, so a sloppy shape test gets them wrong. The
    // capsule's radius is 0.35: a box side at 0.9 - 0.5 = 0.4 is clear of it, one at 0.8 - 0.5 =
    // 0.3 is not.
    const Case cases[] = {
        {"capsule 5 cm from a box side",
         [&](SceneObject& a, SceneObject& b) {
             capsule(a);
             b.transform.position = {0.9f, 1, 0};
             box(b, {1, 2, 1});
         },
         false},
        {"capsule touching a box side",
         [&](SceneObject& a, SceneObject& b) {
             capsule(a);
             b.transform.position = {0.8f, 1, 0};
             box(b, {1, 2, 1});
         },
         true},
        {"capsule standing above a box",
         [&](SceneObject& a, SceneObject& b) {
             a.transform.position = {0, 1.05f, 0};
             capsule(a);
             box(b, {2, 2, 2});
         },
         false},
        {"sphere inside the bounds of a box turned 45 degrees, clear of its face",
         [&](SceneObject& a, SceneObject& b) {
             // The centre is 1.2 * 1.414 = 1.70 from the box's centre along the diagonal, and the
             // turned face lies at 1. Less the radius of 0.3, that leaves a gap of about 0.4,
             // although the box's bounds reach 1.41 on x and z and the sphere starts at 0.9.
             a.transform.position = {1.2f, 0, 1.2f};
             sphere(a, 0.3f);
             b.transform.rotation = engine::fromEulerDegrees({0, 45, 0});
             box(b, {2, 2, 2});
         },
         false},
        {"sphere touching the corner of a box turned 45 degrees",
         [&](SceneObject& a, SceneObject& b) {
             // The turned corner points along x and reaches 1.41; the sphere begins at 1.6 - 0.3 =
             // 1.3.
             a.transform.position = {1.6f, 0, 0};
             sphere(a, 0.3f);
             b.transform.rotation = engine::fromEulerDegrees({0, 45, 0});
             box(b, {2, 2, 2});
         },
         true},
        {"two boxes whose bounds meet but whose sides do not",
         [&](SceneObject& a, SceneObject& b) {
             a.transform.rotation = engine::fromEulerDegrees({0, 45, 0});
             box(a, {2, 2, 2});
             // Along the diagonal the second centre is at 1.91 and its near face at 1.41, clear of
             // the first box's face at 1. On the x axis alone the bounds do meet: 1.41 against
             // 1.35 - 0.71 = 0.64.
             b.transform.position = {1.35f, 0, 1.35f};
             b.transform.rotation = engine::fromEulerDegrees({0, 45, 0});
             box(b, {1, 1, 1});
         },
         false},
        {"two turned boxes overlapping",
         [&](SceneObject& a, SceneObject& b) {
             a.transform.rotation = engine::fromEulerDegrees({30, 45, 10});
             box(a, {2, 2, 2});
             b.transform.position = {1.5f, 0.2f, 0};
             box(b, {1, 1, 1});
         },
         true},
        {"capsule and sphere apart",
         [&](SceneObject& a, SceneObject& b) {
             capsule(a);
             // Height 1 is beside the capsule's straight part, so only the radii count: 0.35 + 0.5
             // = 0.85, which 0.9 clears and the 0.8 of the next case does not.
             b.transform.position = {0.9f, 1, 0};
             sphere(b, 0.5f);
         },
         false},
        {"capsule and sphere touching",
         [&](SceneObject& a, SceneObject& b) {
             capsule(a);
             b.transform.position = {0.8f, 1, 0};
             sphere(b, 0.5f);
         },
         true},
        {"sphere grown by its object's scale",
         [&](SceneObject& a, SceneObject& b) {
             a.transform.scale = glm::vec3(2.0f);
             sphere(a, 0.5f);
             // Scaled, the first radius is 1 and the sum 1.5, more than the distance of 1.4.
             // Unscaled the sum would be 1 and the spheres would miss.
             b.transform.position = {1.4f, 0, 0};
             sphere(b, 0.5f);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& a = object("A");
        SceneObject& b = object("B");
        c.build(a, b);
        const auto shapeOf = [](SceneObject& o) { return o.getComponent<engine::Collider>()->worldShape(); };
        EXPECT_EQ(engine::Physics::overlaps(shapeOf(a), shapeOf(b)), c.overlap);
        // Asked both ways round, since the answer must not depend on which shape is passed first.
        EXPECT_EQ(engine::Physics::overlaps(shapeOf(b), shapeOf(a)), c.overlap);
        h.world().remove(&a);
        h.world().remove(&b);
        // Steps the world after the removals, before the next case makes new objects under the
        // same names.
        h.step();
    }
}

TEST_F(PhysicsTest, RayCastsFindTheNearestSolidCollider) {
    SceneObject& near = object("Near", {0, 1, 5});
    box(near, {2, 2, 1});
    SceneObject& far = object("Far", {0, 1, 10});
    box(far, {2, 2, 1});
    SceneObject& volume = object("Volume", {0, 1, 2});
    box(volume, {4, 4, 1}, true);
    SceneObject& shooter = object("Shooter");
    capsule(shooter);
    // A child of the shooter, in the path of the ray from z 0. That ray must still reach Near at
    // 4.5, so ignoring an object has to cover the colliders of its children too.
    SceneObject& gun = h.world().createObject("Gun", &shooter);
    gun.transform.position = {0, 1, 0.5f};
    sphere(gun, 0.2f);
    SceneObject& guard = object("Guard", {5, 0, 0});
    capsule(guard);
    SceneObject& ball = object("Ball", {0, 6, 0});
    sphere(ball, 1.0f);
    // The 45 degree turn points an edge along x, 1.41 from the centre, so it ends near x -4.59. A
    // ray along z at x -4.5 passes it, and one along -x at z 0 meets that edge, where the normal
    // of the face towards +z is expected.
    SceneObject& turned = object("Turned", {-6, 1, 0}, {0, 45, 0});
    box(turned, {2, 2, 2});

    struct Case {
        const char* what;
        glm::vec3 origin, direction;
        float range;
        const SceneObject* ignore;
        const SceneObject* expected;  // null: no hit
        // In world units, whatever the length of the direction given: a direction of length 5 from
        // height 3 still reaches the ball's underside at 5 after 2.
        float distance;
        glm::vec3 normal;
    };
    // Distances come from the surfaces. From z 0.9 the face of Near at 5 - 0.5 = 4.5 is 3.6 away,
    // so the same ray with a range of 3 must miss.
    const Case cases[] = {
        {"the nearer of two boxes, through a trigger volume",
         {0, 1, 0.9f},
         {0, 0, 1},
         100,
         &shooter,
         &near,
         3.6f,
         {0, 0, -1}},
        {"the shooter's own colliders are skipped", {0, 1, 0}, {0, 0, 1}, 100, &shooter, &near, 4.5f, {0, 0, -1}},
        {"without skipping, a ray from inside hits at once",
         {0, 1, 0},
         {0, 0, 1},
         100,
         nullptr,
         &shooter,
         0.0f,
         {0, 0, -1}},
        {"out of range", {0, 1, 0.9f}, {0, 0, 1}, 3.0f, &shooter, nullptr, 0, {}},
        {"a capsule's side", {0, 1, 0}, {1, 0, 0}, 100, &shooter, &guard, 4.65f, {-1, 0, 0}},
        {"a capsule's rounded top", {5, 10, 0}, {0, -2, 0}, 100, nullptr, &guard, 8.2f, {0, 1, 0}},
        {"a sphere, direction not unit length", {0, 3, 0}, {0, 5, 0}, 100, &shooter, &ball, 2.0f, {0, -1, 0}},
        {"past the cut corner of a turned box", {-4.5f, 1, 1.3f}, {0, 0, -1}, 100, nullptr, nullptr, 0, {}},
        {"the face of a turned box",
         {-3, 1, 0},
         {-1, 0, 0},
         100,
         nullptr,
         &turned,
         3.0f - 1.41421f,
         {0.7071f, 0, 0.7071f}},
        {"nothing along the way", {0, 1, 0}, {0, 0, -1}, 100, &shooter, nullptr, 0, {}},
    };
    h.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RaycastHit hit;
        const bool got = physics().raycast(c.origin, c.direction, c.range, &hit, c.ignore);
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.object, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        // A distance of 0 means the ray began inside the collider; for such a hit only the object
        // and the distance are compared.
        if (c.distance > 0.0f) {
            EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-3);
            EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * c.distance), 0.0f, 1e-3);
        }
    }
}

// A level's broad-phase area of 8 by 8 cells: a crate in each corner cell and
// lamps hung high over the cells between, out of the rays' way. Rays that
// start in the outermost cells, or outside them, and run along the edges or
// across the corners find the crate at the end, as shots along a level's far
// wall must.
TEST_F(PhysicsTest, RaysAlongTheEdgesOfTheFiledAreaFindWhatIsFiledThere) {
    SceneObject& ground = object("Ground", {8, -0.5f, 8});
    box(ground, {80, 1, 80});
    // Cells are 2 m wide, so the crates' centres are at 1 and 15. The first digit of the name is
    // the cell along x, the second along z: Crate70 stands at x 15, z 1.
    for (int i : {0, 7})
        for (int j : {0, 7})
            box(object("Crate" + std::to_string(i) + std::to_string(j), {2.0f * i + 1, 0.5f, 2.0f * j + 1}), {1, 1, 1});
    // The lamps' undersides are at 9.5, while no ray starts above 5 or points upwards. They share
    // one name, so a lamp hit by mistake would fail the name check.
    for (int i = 1; i < 7; ++i)
        for (int j = 1; j < 7; ++j) box(object("Lamp", {2.0f * i + 1, 10, 2.0f * j + 1}), {1, 1, 1});
    const float diagonal = 1.41421356f;
    struct Case {
        const char* what;
        glm::vec3 origin, direction;
        const char* expected;  // null: no hit
        float distance;
    };
    // A crate's face is 0.5 before its centre: from z 2 to 14.5 is 12.5. A diagonal ray covers the
    // same 12.5 on x and on z, hence the factor of root two.
    const Case cases[] = {
        {"up the farthest column", {15, 0.5f, 2}, {0, 0, 1}, "Crate77", 12.5f},
        {"down the farthest column", {15, 0.5f, 14}, {0, 0, -1}, "Crate70", 12.5f},
        {"into the farthest column from before it", {15, 0.5f, -3}, {0, 0, 1}, "Crate70", 3.5f},
        {"along the farthest row", {2, 0.5f, 15}, {1, 0, 0}, "Crate77", 12.5f},
        {"back along the farthest row", {14, 0.5f, 15}, {-1, 0, 0}, "Crate07", 12.5f},
        {"up the nearest column", {1, 0.5f, 2}, {0, 0, 1}, "Crate07", 12.5f},
        {"along the nearest row", {2, 0.5f, 1}, {1, 0, 0}, "Crate70", 12.5f},
        {"from the far corner's cell to the near corner", {14, 0.5f, 14}, {-1, 0, -1}, "Crate00", 12.5f * diagonal},
        {"from beyond the far edge, inwards", {20, 0.5f, 15}, {-1, 0, 0}, "Crate77", 4.5f},
        {"from beyond the far corner, inwards", {18, 0.5f, 18}, {-1, 0, -1}, "Crate77", 2.5f * diagonal},
        {"from beyond the near corner, inwards", {-2, 0.5f, -2}, {1, 0, 1}, "Crate00", 2.5f * diagonal},
        {"out of the farthest column, away", {15.9f, 0.5f, 5}, {1, 0, 0}, nullptr, 0},
        {"down onto the far corner's crate", {15, 5, 15}, {0, -1, 0}, "Crate77", 4.0f},
    };
    h.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RaycastHit hit;
        // The ground is ignored, so that a crate or a miss is the only right answer.
        const bool got = physics().raycast(c.origin, c.direction, 100, &hit, &ground);
        ASSERT_EQ(got, c.expected != nullptr) << (got ? hit.object->name : "miss");
        if (!got) continue;
        EXPECT_EQ(hit.object->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    }
}

TEST_F(PhysicsTest, SeparationPushesAnUprightCylinderOutOfWallsAndOtherCharacters) {
    SceneObject& wall = object("Wall", {0, 1.5f, 0});
    box(wall, {1, 3, 10});  // x from -0.5 to 0.5
    // Its top is at 0.2, below the 0.3 where the tested cylinder begins.
    SceneObject& curb = object("Curb", {3, 0.1f, 0});
    box(curb, {2, 0.2f, 2});  // lower than a step
    SceneObject& other = object("Other", {-3, 0, 0});
    capsule(other);
    h.step();
    const float r = 0.35f;
    // Overlapping the wall's side by 0.15 m: pushed out along +x by that much.
    glm::vec3 push = physics().separation({0.7f, 0, 0}, r, 0.3f, 1.8f);
    // The cylinder reaches back to 0.7 - 0.35 = 0.35, which is 0.15 inside the wall's side at 0.5.
    EXPECT_NEAR(push.x, 0.15f, 1e-4);
    EXPECT_NEAR(push.z, 0.0f, 1e-6);
    // Centre inside the wall: out through the nearer side, clear by the radius.
    push = physics().separation({-0.3f, 0, 2}, r, 0.3f, 1.8f);
    // 0.2 to the side at -0.5 plus the radius of 0.35. Leaving through the other side would take
    // 0.8 plus the radius.
    EXPECT_NEAR(push.x, -0.55f, 1e-4);
    // A curb lower than the step and a wall above the head do not block.
    EXPECT_EQ(physics().separation({3, 0, 0}, r, 0.3f, 1.8f), glm::vec3(0.0f));
    // Bottom and top are world heights, not offsets from the position: feet at -5 give -4.7 to
    // -3.2, all below the wall's foot at 0.
    EXPECT_EQ(physics().separation({0, -5, 0}, r, -4.7f, -3.2f), glm::vec3(0.0f));
    // Another character: pushed apart to the sum of the radii.
    push = physics().separation({-2.5f, 0, 0}, r, 0.3f, 1.8f);
    // The centres are 0.5 apart and the radii add up to 0.7, which leaves 0.2 to make up.
    EXPECT_NEAR(push.x, 0.2f, 1e-4);
    // Skipping one's own colliders.
    EXPECT_EQ(physics().separation({-3, 0, 0}, r, 0.3f, 1.8f, &other), glm::vec3(0.0f));
}
