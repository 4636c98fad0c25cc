// Content that used to hang, crash or silently break a mission: each case is
// refused with a message saying what and where, and costs bounded time and
// memory. Every case runs in a child process under an alarm and its peak
// memory is measured, so a case that hangs or balloons fails rather than
// taking the suite with it.
#include "harness.h"

#include "engine/core/world.h"
#include "engine/data/registry.h"
#include "kit/navigation.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

using namespace test;

namespace {

// Spawns the template its path names when it is created: a spawn the loader
// cannot see, so only the world's bound on spawn chains stops it.
class Replicator : public engine::Component {
public:
    std::string path;
    void onCreate() override { world().spawn(world().loadTemplate(path), {}, glm::quat(1, 0, 0, 0)); }
    static void describe(engine::TypeBuilder<Replicator>& t) { t.field("path", &Replicator::path); }
};

// A solid box of `size` at the origin: a level's floor.
std::string floorScene(const std::string& size) {
    return R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": )" +
           size + "}]}]}";
}

struct Case {
    const char* what;
    std::string scene;
    // The message expected: the scene's load error, or else an error logged
    // once the level is played (spawning, baking its walking mesh).
    std::string message;
    bool loads = false;
    bool meshBaked = false;  // for a level that loads: whether routes work on it
};

// Runs `body` in a child with `seconds` to finish; its peak memory in MiB, or -1 when it failed or ran out of time.
long inChild(int seconds, const std::function<bool()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(static_cast<unsigned>(seconds));
        const bool ok = body();
        std::fflush(nullptr);
        ::_exit(ok && !testing::Test::HasFailure() ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss / 1024;
}

}  // namespace

TEST(BadContent, IsRefusedWithItsMessageInBoundedTimeAndMemory) {
    TempDir content;
    std::filesystem::create_directories(content.path() / "templates");
    const auto tmpl = [&](const char* name, const std::string& object) {
        std::ofstream(content.path() / "templates" / name) << R"({"object": )" << object << "}";
    };
    tmpl("self.json",
         R"({"name": "Bomb", "components": [{"type": "ObjectExplosion", "bombPrefab": "templates/self.json"}]})");
    tmpl("a.json", R"({"name": "A", "components": [{"type": "ObjectExplosion", "ExplosionFX": "templates/b.json"}]})");
    tmpl("b.json", R"({"name": "B", "children": [{"name": "Fx", "components": [
        {"type": "ObjectExplosion", "bombPrefab": "templates/a.json"}]}]})");
    tmpl("replicator.json",
         R"({"name": "Copy", "components": [{"type": "Replicator", "path": "templates/replicator.json"}]})");

    const Case cases[] = {
        {"a template that spawns itself",
         R"({"objects": [{"name": "Site", "components": [{"type": "ObjectExplosion", "bombPrefab": "templates/self.json"}]}]})",
         "templates/self.json: object 'Bomb', component 'ObjectExplosion', field 'bombPrefab': spawn cycle: "
         "templates/self.json -> templates/self.json"},
        {"a spawn cycle through two templates",
         R"({"objects": [{"name": "Site", "components": [{"type": "ObjectExplosion", "ExplosionFX": "templates/a.json"}]}]})",
         "templates/b.json: object 'B/Fx', component 'ObjectExplosion', field 'bombPrefab': spawn cycle: "
         "templates/a.json -> templates/b.json -> templates/a.json"},
        {"a spawn chain the loader cannot see",
         R"({"objects": [{"name": "Start", "components": [{"type": "Replicator", "path": "templates/replicator.json"}]}]})",
         "a chain of 32 copies each spawned by the one before", true},
        {"a 2,000 m floor", floorScene("[2000, 1, 2000]"),
         "navigation: no walking mesh for this level: the level's solid boxes span 2000 by 2000 m", true},
        {"a 9,000 m strip", floorScene("[9000, 1, 1]"),
         "navigation: no walking mesh for this level: the level's solid boxes span 9000 by 1 m", true},
        {"a 1,000 m floor (baked with coarser cells)", floorScene("[1000, 1, 1000]"), "", true, true},
        {"a 1e6 m strip", floorScene("[1e6, 1, 1]"),
         "object 'Floor', component 'BoxCollider', field 'size[0]': 1000000.0 is outside the plausible range"},
        {"a crate scaled to 3e38", R"({"objects": [{"name": "Crate", "scale": [3e38, 1, 1]}]})",
         "object 'Crate', field 'scale[0]': 3e+38 is outside the plausible range"},
        {"a position past float range", R"({"objects": [{"name": "Crate", "position": [0, 1e39, 0]}]})",
         "object 'Crate', field 'position[1]': 1e+39 is outside the plausible range"},
        {"a number past double range (infinity)", R"({"objects": [{"name": "Crate", "position": [0, 1e400, 0]}]})",
         "bad.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        const long peakMiB = inChild(60, [&] {
            Harness h([](engine::Registry& r) { r.component<Replicator>("Replicator"); }, content.path());
            std::string error;
            const bool loaded = h.world().loadSceneFromText(c.scene, "bad.json", &error);
            EXPECT_EQ(loaded, c.loads) << c.what << ": " << error;
            if (!loaded) {
                EXPECT_NE(error.find(c.message), std::string::npos) << c.what << "\n  error: " << error;
                return true;
            }
            h.step(2);
            EXPECT_EQ(h.world().part<kit::Navigation>().ready(), c.meshBaked) << c.what;
            h.step(2);
            std::size_t errors = 0, matching = 0;
            for (const engine::LogEntry& e : h.captured().entries())
                if (e.level == engine::LogLevel::Error) {
                    ++errors;
                    matching += e.message.find(c.message) != std::string::npos;
                }
            if (c.message.empty()) EXPECT_EQ(errors, 0u) << c.what;
            else EXPECT_EQ(matching, 1u) << c.what << ": said once, not every frame";
            return true;
        });
        EXPECT_GE(peakMiB, 0) << c.what << ": the case failed, crashed or ran over its minute (its messages are above)";
        EXPECT_LT(peakMiB, 1536) << c.what << ": peak memory in MiB";
    }
}
