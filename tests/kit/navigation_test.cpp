// Walking routes on the navigation mesh baked from a level's boxes: around
// walls rather than through them, to the goal or as near as the level lets,
// the same for the same boxes, and baked again when a level is switched on.
#include "kit_fixture.h"

#include "kit/navigation.h"

#include <array>

using namespace test;
using kit::Navigation;
using Route = kit::Navigation::Route;

namespace {

struct Box {
    glm::vec3 at, size;
};

struct Layout {
    const char* name;
    std::vector<Box> walls;
    glm::vec3 from, to;
};

// Ground 30 x 30 m, its top at y = 0; walls 2 m high stand on it.
const Layout kLayouts[] = {
    {"wall across the way, open at one end", {{{-3, 1, 0}, {18, 2, 0.5f}}}, {0, 0, -5}, {0, 0, 5}},
    {"out of a pocket open away from the goal",
     {{{0, 1, 3}, {6, 2, 0.5f}}, {{-3, 1, 0}, {0.5f, 2, 6}}, {{3, 1, 0}, {0.5f, 2, 6}}},
     {0, 0, 0},
     {0, 0, 8}},
    {"row of crates with one gap", {{{-7, 1, 0}, {12, 2, 1}}, {{7, 1, 0}, {12, 2, 1}}}, {-8, 0, -4}, {8, 0, 4}},
};

}  // namespace

class NavigationTest : public KitTest {
protected:
    static constexpr float kBody = 0.3f;
    void level(const std::vector<Box>& walls) {
        box(object("Ground", {0, -0.5f, 0}), {30, 1, 30});
        for (const Box& w : walls) box(object("Wall", w.at), w.size);
    }
    Navigation& nav() { return h.world().part<Navigation>(); }
    Route route(glm::vec3 from, glm::vec3 to) {
        count = 0;
        return nav().findRoute(from, to, corners.data(), corners.size(), count);
    }
    std::vector<glm::vec3> routeCorners() const {
        return {corners.begin(), corners.begin() + static_cast<long>(count)};
    }
    // True when a body of `radius` (a little under the mesh's margin, which
    // the outline's simplification may shave at corners) anywhere on the route's segments (sampled
    // every 5 cm, from knee to head height) overlaps no solid collider.
    bool routeClear(glm::vec3 from, float radius) {
        glm::vec3 a = from;
        for (std::size_t i = 0; i < count; ++i) {
            const glm::vec3 b = corners[i];
            const int steps = 1 + static_cast<int>(glm::distance(a, b) / 0.05f);
            for (int s = 0; s <= steps; ++s) {
                const glm::vec3 p = glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps));
                const glm::vec3 push = physics().separation({p.x, 0.0f, p.z}, radius, 0.5f, 1.5f);
                if (glm::dot(push, push) > 1e-8f) {
                    ADD_FAILURE() << "the route passes through a collider at " << p.x << ", " << p.z;
                    return false;
                }
            }
            a = b;
        }
        return true;
    }

    std::array<glm::vec3, 32> corners{};
    std::size_t count = 0;
};

class NavigationLayoutTest : public NavigationTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(NavigationLayoutTest, RouteGoesAroundTheWallsAndAWalkerArrives) {
    const Layout& l = GetParam();
    level(l.walls);
    ASSERT_EQ(route(l.from, l.to), Route::Full);
    ASSERT_GE(count, 2u) << "a straight line would cross a wall";
    EXPECT_FLOAT_EQ(corners[count - 1].x, l.to.x);
    EXPECT_FLOAT_EQ(corners[count - 1].z, l.to.z);
    EXPECT_TRUE(routeClear(l.from, kBody));

    // A character walking it gets there (a straight walk stalls against the wall).
    auto& motor = character("Walker", l.from).requireComponent<kit::CharacterMotor>();
    ASSERT_EQ(motor.moveTo(l.to), Route::Full);
    for (int i = 0; i < 20 * 60 && !motor.arrived(); ++i) h.step();
    EXPECT_TRUE(motor.arrived());
    EXPECT_LT(glm::distance(motor.object().worldPosition(), l.to), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NavigationLayoutTest, ::testing::ValuesIn(kLayouts), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.name; *c; ++c) n += std::isalnum(*c) ? *c : '_';
    return n;
});

TEST_F(NavigationTest, AnUnreachableGoalEndsNearestOrNowhere) {
    // A closed room in the middle of the ground.
    level({{{0, 1, 3}, {6.5f, 2, 0.5f}},
           {{0, 1, -3}, {6.5f, 2, 0.5f}},
           {{3, 1, 0}, {0.5f, 2, 6}},
           {{-3, 1, 0}, {0.5f, 2, 6}}});
    const glm::vec3 start{0, 0, -9}, inRoom{0, 0, 0};

    EXPECT_EQ(route(start, inRoom), Route::Partial);
    ASSERT_GE(count, 1u);
    EXPECT_GT(glm::distance(corners[count - 1], inRoom), 3.0f) << "the route ends outside the room";
    EXPECT_TRUE(routeClear(start, kBody));
    EXPECT_EQ(route(start, {40, 0, 40}), Route::None) << "beyond the ground is on no mesh";

    // The walker does not claim to have arrived where it could not go, and
    // is sent nowhere by a goal with no route.
    auto& motor = character("Walker", start).requireComponent<kit::CharacterMotor>();
    ASSERT_EQ(motor.moveTo(inRoom), Route::Partial);
    h.step(10 * 60);
    EXPECT_FALSE(motor.arrived());
    EXPECT_GT(glm::distance(motor.object().worldPosition(), inRoom), 3.0f);
    EXPECT_EQ(motor.moveTo({40, 0, 40}), Route::None);
    EXPECT_FALSE(motor.hasDestination());
}

TEST_F(NavigationTest, ASwitchedOnWallIsBakedInAndTheSameBoxesGiveTheSameRoute) {
    const Layout& l = kLayouts[2];
    level(l.walls);
    engine::SceneObject& plug = object("Plug", {0, 1, 0});
    box(plug, {2.5f, 2, 1});
    plug.setActive(false);
    h.step();
    ASSERT_EQ(route(l.from, l.to), Route::Full);
    const std::vector<glm::vec3> throughGap = routeCorners();
    const int bakes = nav().bakes();

    // The plug closes the gap: the way round the row's far end is longer.
    plug.setActive(true);
    h.step();
    ASSERT_EQ(route(l.from, l.to), Route::Full);
    EXPECT_EQ(nav().bakes(), bakes + 1);
    EXPECT_TRUE(routeClear(l.from, kBody));
    EXPECT_NE(routeCorners(), throughGap);

    // Switched off again: baked anew, and the very same route as before.
    plug.setActive(false);
    h.step();
    ASSERT_EQ(route(l.from, l.to), Route::Full);
    EXPECT_EQ(nav().bakes(), bakes + 2);
    EXPECT_EQ(routeCorners(), throughGap);
}

TEST_F(NavigationTest, ACharacterGoneBakesNothingAgain) {
    const Layout& l = kLayouts[2];
    // Made before the level: when its collider goes, the physics moves the
    // level's last box into its place in the list.
    engine::SceneObject& fallen = character("Fallen", {10, 0, 10});
    level(l.walls);
    h.step();
    ASSERT_EQ(route(l.from, l.to), Route::Full);
    const int bakes = nav().bakes();
    h.world().remove(&fallen);
    h.step();
    ASSERT_EQ(route(l.from, l.to), Route::Full);
    EXPECT_EQ(nav().bakes(), bakes) << "the same boxes, listed in another order";
}

// Boxes the bake cannot grid (thinner than a cell across; found by the
// navigation fuzzer, a crash inside Recast) give no mesh, not a crash.
TEST_F(NavigationTest, BoxesThinnerThanACellGiveNoMesh) {
    box(object("Sliver", {3, 0, 3}), {0.05f, 1, 0.05f});
    box(object("Sliver", {3, 0.5f, 3}), {0.0f, 0, 0.0f});
    h.step();
    EXPECT_FALSE(nav().ready());
    EXPECT_EQ(route({3, 0, 3}, {4, 0, 4}), Route::None);
}

// With a character about, a level switched on is baked on the baking thread
// before its first route, to the mesh the route would have baked itself; a
// box changed after that bake began is not missed.
TEST_F(NavigationTest, ALevelSwitchedOnIsBakedAheadToTheSameMesh) {
    const Layout& l = kLayouts[2];
    struct Alone : NavigationTest {
        using NavigationTest::level, NavigationTest::nav, NavigationTest::route, NavigationTest::routeCorners,
            PhysicsTest::h;
        void TestBody() override {}
    } alone;  // no character: the first route bakes
    alone.level(l.walls);
    alone.h.step();
    ASSERT_EQ(alone.route(l.from, l.to), Route::Full);
    EXPECT_EQ(alone.nav().bakedAhead(), 0);

    character("Watcher", {10, 0, 10});
    level(l.walls);
    h.step(3);
    ASSERT_EQ(route(l.from, l.to), Route::Full);
    EXPECT_EQ(nav().bakes(), 1);
    EXPECT_EQ(nav().bakedAhead(), 1);
    EXPECT_EQ(routeCorners(), alone.routeCorners());

    // A plug in the gap after its bake began: the route goes round it.
    engine::SceneObject& plug = object("Plug", {0, 1, 0});
    box(plug, {2.5f, 2, 1});
    plug.setActive(false);
    h.step();
    plug.setActive(true);
    ASSERT_EQ(route(l.from, l.to), Route::Full);
    EXPECT_NE(routeCorners(), alone.routeCorners());
    EXPECT_TRUE(routeClear(l.from, kBody));
}
