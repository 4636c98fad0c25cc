// The order of one frame's phases, input latching, and preferences reaching
// the disk by the end of the frame that set them.
#include "test_types.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <sstream>

using namespace test;

namespace {

class PhaseProbe : public engine::Component {
public:
    std::vector<std::string> seen;
    bool posted = false;
    engine::Routine watch() {
        for (;;) {
            seen.push_back("routine");
            co_await engine::nextFrame();
        }
    }
    void onStart() override {
        seen.push_back("start");
        startRoutine("watch", watch());
    }
    void onUpdate() override {
        seen.push_back(world().input().pressedThisFrame("Fire1") ? "update+Fire1" : "update");
        if (!posted) {
            posted = true;
            world().post(*this, "probe event", [this] { seen.push_back("event"); });
        }
    }
};

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(Frame, PhasesRunInTheirStatedOrder) {
    EngineHarness h;
    h.loadText(R"({"objects": [{"name": "P"}]})");
    auto& probe = h.object("P").addComponent<PhaseProbe>();
    probe.seen.clear();
    h.step();
    // start (routine's first step runs inside it), then update; the routine resumes next frame.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"start", "routine", "update"}));
    probe.seen.clear();
    h.press("Fire1");
    h.step();
    // posted events come between first-activation and per-frame steps; routines after updates.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"event", "update+Fire1", "routine"}));
    probe.seen.clear();
    h.step();
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"update", "routine"}));  // a press lasts one frame
}

TEST(Frame, PostedEventForATargetRemovedMeanwhileIsDropped) {
    // Posted during a frame's updates, the event comes next frame; the target's
    // removal (end of this frame) comes first, so the event is dropped.
    class Poster : public engine::Component {
    public:
        engine::Ref<engine::SceneObject> victim;
        bool* ran = nullptr;
        void onUpdate() override {
            if (!victim) return;
            bool* flag = ran;
            world().post(*victim->components().front(), "late", [flag] { *flag = true; });
            world().remove(victim.get());
            victim = nullptr;
        }
    };
    EngineHarness h;
    h.loadText(R"({"objects": [{"name": "Victim", "components": [{"type": "Recorder"}]}, {"name": "P"}]})");
    bool ran = false;
    auto& poster = h.object("P").addComponent<Poster>();
    poster.victim = &h.object("Victim");
    poster.ran = &ran;
    h.step(3);
    EXPECT_FALSE(ran);
    EXPECT_EQ(h.world().findPath("Victim"), nullptr);
}

// The frame hands the change to the store's writer thread and goes on; the
// file follows without anyone asking for a save.
TEST(Frame, PreferenceSetDuringAFrameReachesTheDiskWhenTheFrameEnds) {
    EngineHarness h;
    h.loadText(R"({"objects": []})");
    h.prefs().setInt("PolicyAgreed", 1);
    h.prefs().setString("sounds_settings_key", "False");
    const auto file = h.prefsDir() / "prefs.json";
    h.step();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (h.prefs().dirty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string text = readFile(file);
    EXPECT_NE(text.find("\"PolicyAgreed\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"False\""), std::string::npos) << text;
    EXPECT_FALSE(h.prefs().dirty());
}
