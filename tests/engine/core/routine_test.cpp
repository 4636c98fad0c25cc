// Timed routines: first step inside the start call, scaled-time waits, wait 0,
// time scale 0, and the ways a routine ends.
#include "test_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace test;

namespace {

// Ticks a counter each time it resumes, waiting `wait` seconds in between.
class Ticker : public engine::Component {
public:
    int ticks = 0;
    bool finished = false;
    engine::Routine run(double wait, int count) {
        for (int i = 0; i < count; ++i) {
            ++ticks;
            co_await engine::waitSeconds(wait);
        }
        finished = true;
    }
    engine::Routine hideSelfThenContinue() {
        ++ticks;
        object().setActive(false);  // ends this routine from inside its own step
        co_await engine::nextFrame();
        ++ticks;
    }
    engine::Routine faultAfterOneFrame() {
        co_await engine::nextFrame();
        engine::Ref<engine::SceneObject> nothing;
        nothing->setActive(true);
    }
};

// Routines of many wait lengths writing down each resume: when it was due
// (game time when it began waiting, plus its wait) and in which order it
// began waiting.
struct Resume {
    std::uint64_t frame;
    double due;
    int order;
};
class Waits : public engine::Component {
public:
    std::vector<Resume> log;
    int order = 0;
    // Forty lengths (more than the scheduler keeps queues for), changing each time.
    std::function<double(int id, int step)> length = [](int id, int i) {
        return 0.004 + 0.0125 * static_cast<double>((id * 7 + i * 3) % 40);
    };
    engine::Routine run(int id, int steps) {
        for (int i = 0; i < steps; ++i) {
            const double wait = length(id, i);
            const double due = world().time().time + wait;
            const int mine = order++;
            co_await engine::waitSeconds(wait);
            log.push_back({world().time().frame, due, mine});
        }
    }
};

struct Rig {
    EngineHarness h;
    Ticker* ticker = nullptr;
    Rig() {
        h.loadText(R"({"objects": [{"name": "T"}]})");
        ticker = &h.object("T").addComponent<Ticker>();
    }
};
struct RoutineTest : ::testing::Test, Rig {};

// Each resume in the first frame at or after it was due, and those of one
// frame earliest due first (of two due together, the first to begin waiting).
void expectDueOrder(const std::vector<Resume>& log) {
    for (std::size_t i = 0; i < log.size(); ++i) {
        const Resume& r = log[i];
        const double frameTime = static_cast<double>(r.frame) * kStep;
        EXPECT_GE(frameTime + 1e-6, r.due) << i;
        EXPECT_LT(frameTime - kStep + 1e-6, r.due) << i;
        if (i > 0 && log[i - 1].frame == r.frame) {
            const Resume& p = log[i - 1];
            EXPECT_TRUE(p.due < r.due || (p.due == r.due && p.order < r.order)) << i;
        }
    }
}

}  // namespace

TEST_F(RoutineTest, TimedWaitsOfManyLengthsResumeInTheFrameTheyAreDueEarliestFirst) {
    auto& w = h.object("T").addComponent<Waits>();
    for (int id = 0; id < 300; ++id) w.startRoutine(std::string("r").append(std::to_string(id % 5)), w.run(id, 12));
    // One name's routines stop part way; the others go on.
    h.step(20);
    const std::size_t before = w.routineCount();
    w.stopRoutine("r3");
    EXPECT_EQ(w.routineCount(), before - 60);
    h.step(60 * 8);
    EXPECT_EQ(w.routineCount(), 0u);
    EXPECT_EQ(h.world().scheduler().liveCount(), 0u);

    ASSERT_GT(w.log.size(), 2800u);
    expectDueOrder(w.log);
}

// Every routine its own length, as a crowd's bursts are: lengths shorter than
// a frame, over a quarter of an hour, and a crowd of them stopped while they
// wait (the stale entries are cleared away in between).
TEST_F(RoutineTest, EveryRoutineItsOwnLengthResumesInTheFrameItIsDueEarliestFirst) {
    auto& w = h.object("T").addComponent<Waits>();
    w.length = [](int id, int i) {
        switch (id % 4) {
        case 0:
            return 0.0005 * (1 + id % 7);  // next frame
        case 1:
            return 0.3 + 0.0137 * id + 0.01 * i;  // a second or so
        case 2:
            return 16.0 + 0.031 * id;  // beyond the near slots
        default:
            return 2.0 + 0.00001 * id;  // many alike, not equal
        }
    };
    for (int id = 0; id < 400; ++id) w.startRoutine(id % 3 ? "stopped" : "kept", w.run(id, 6));
    h.step(30);
    w.stopRoutine("stopped");
    h.step(60 * 180);
    EXPECT_EQ(w.routineCount(), 0u);
    ASSERT_GT(w.log.size(), 134u * 6 - 1);
    expectDueOrder(w.log);
}

// Two routines due at the same time from queues of different wait lengths:
// the one that began waiting first resumes first, even when the other went
// back into its queue first within the frame they both resumed in.
TEST_F(RoutineTest, EqualDeadlinesResumeInTheOrderTheyBeganWaiting) {
    struct Waiter : engine::Component {
        std::vector<std::string> log;
        engine::Routine run(std::string name, std::vector<double> waits) {
            for (double wait : waits) {
                co_await engine::waitSeconds(wait);
                log.push_back(name + " " + std::to_string(world().time().frame));
            }
        }
    };
    auto& w = h.object("T").addComponent<Waiter>();
    // Frames of 1/8 s, exact in binary. Both resume at 0.5 s (frame 4), P
    // first (due at 7/16 s), then each waits half a second: due together at 1 s.
    w.startRoutine("q", w.run("Q", {0.5, 0.5, 0.5}));
    w.startRoutine("p", w.run("P", {0.4375, 0.5, 0.5}));
    h.step(12, 0.125);
    EXPECT_EQ(w.log, (std::vector<std::string>{"P 4", "Q 4", "P 8", "Q 8", "P 12", "Q 12"}));
}

// Routines due together from one queue, one of which stops a later one and
// starts another as they resume: the stopped one never resumes, and the new
// one, which began waiting inside the step of the one that started it, comes
// before that one from then on.
TEST_F(RoutineTest, StopsAndStartsAmongRoutinesDueTogetherKeepTheirOrder) {
    struct Chain : engine::Component {
        std::vector<std::string> log;
        engine::Routine run(std::string name) {
            for (int i = 0; i < 3; ++i) {
                co_await engine::waitSeconds(0.25);
                log.push_back(name + " " + std::to_string(world().time().frame));
                if (name == "r2" && i == 1) {
                    stopRoutine("r3");
                    startRoutine("n", run("n"));
                }
            }
        }
    };
    auto& c = h.object("T").addComponent<Chain>();
    for (const char* name : {"r0", "r1", "r2", "r3", "r4"}) c.startRoutine(name, c.run(name));
    h.step(6, 0.125);
    EXPECT_EQ(c.log, (std::vector<std::string>{"r0 2", "r1 2", "r2 2", "r3 2", "r4 2", "r0 4", "r1 4", "r2 4", "r4 4",
                                               "r0 6", "r1 6", "n 6", "r2 6", "r4 6"}));
}

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
    ticker->startRoutine("run", ticker->run(1.0, 3));
    EXPECT_EQ(ticker->ticks, 1);
    EXPECT_EQ(ticker->routineCount(), 1u);
}

TEST_F(RoutineTest, WaitsCountScaledGameTime) {
    ticker->startRoutine("run", ticker->run(0.5, 10));
    h.step(29);  // 0.483 s
    EXPECT_EQ(ticker->ticks, 1);
    h.step(1);  // 0.5 s
    EXPECT_EQ(ticker->ticks, 2);
    h.world().time().timeScale = 2.0f;
    h.step(15);  // 0.5 s more of game time in 0.25 s of real time
    EXPECT_EQ(ticker->ticks, 3);
}

TEST_F(RoutineTest, WaitZeroResumesOnTheNextFrameEvenWhenPaused) {
    h.world().time().timeScale = 0.0f;
    ticker->startRoutine("run", ticker->run(0.0, 3));
    EXPECT_EQ(ticker->ticks, 1);
    h.step();
    EXPECT_EQ(ticker->ticks, 2);
    h.step();
    EXPECT_EQ(ticker->ticks, 3);
}

TEST_F(RoutineTest, NothingElseAdvancesAtTimeScaleZero) {
    ticker->startRoutine("run", ticker->run(0.1, 5));
    h.world().time().timeScale = 0.0f;
    h.step(600);
    EXPECT_EQ(ticker->ticks, 1);
    h.world().time().timeScale = 1.0f;
    h.step(6);
    EXPECT_EQ(ticker->ticks, 2);
}

TEST(Routine, EndsWhenItsObjectIsHiddenOrRemovedOrItIsStopped) {
    struct Case {
        const char* how;
        std::function<void(Rig&)> end;
    };
    const Case cases[] = {
        {"hide", [](Rig& t) { t.h.object("T").setActive(false); }},
        {"hide parent",
         [](Rig& t) {
             auto& parent = t.h.world().createObject("P");
             t.h.object("T").setParent(&parent);
             parent.setActive(false);
         }},
        {"remove", [](Rig& t) { t.h.world().remove(&t.h.object("T")); }},
        {"stop all", [](Rig& t) { t.ticker->stopAllRoutines(); }},
        {"stop by name", [](Rig& t) { t.ticker->stopRoutine("run"); }},
    };
    for (const Case& c : cases) {
        Rig t;
        t.ticker->startRoutine("run", t.ticker->run(0.0, 100));
        t.h.step();
        const int before = t.ticker->ticks;
        c.end(t);
        t.h.step(3);
        if (c.how != std::string("remove")) {
            EXPECT_EQ(t.ticker->ticks, before) << c.how;
            EXPECT_EQ(t.ticker->routineCount(), 0u) << c.how;
            // Showing the object again does not bring the routine back.
            auto& o = t.ticker->object();
            o.setActive(true);
            if (o.parent()) o.parent()->setActive(true);
            t.h.step(2);
            EXPECT_EQ(t.ticker->ticks, before) << c.how;
        }
        EXPECT_EQ(t.h.world().scheduler().liveCount(), 0u) << c.how;
    }
}

TEST_F(RoutineTest, EndsWhenItsSceneIsReplaced) {
    h.world().setBuildOrder({"First"});
    ticker->startRoutine("run", ticker->run(0.0, 100));
    ASSERT_TRUE(h.world().loadScene("First"));
    h.step();
    EXPECT_EQ(h.world().scheduler().liveCount(), 0u);
}

TEST_F(RoutineTest, HidingItsOwnObjectFromInsideAStepEndsItSafely) {
    ticker->startRoutine("hide", ticker->hideSelfThenContinue());
    EXPECT_EQ(ticker->ticks, 1);
    h.object("T").setActive(true);
    h.step(3);
    EXPECT_EQ(ticker->ticks, 1);
    EXPECT_EQ(h.world().scheduler().liveCount(), 0u);
}

TEST_F(RoutineTest, FaultInsideARoutineIsLoggedWithItsName) {
    ticker->startRoutine("faulty", ticker->faultAfterOneFrame());
    h.step(2);
    EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Error, "in routine 'faulty': empty reference"));
    EXPECT_EQ(h.world().scheduler().liveCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    h.object("T").setActive(false);
    ticker->startRoutine("run", ticker->run(0.0, 3));
    EXPECT_EQ(ticker->ticks, 0);
    EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Warning, "Routine 'run' not started"));
}

// A component's routines that end out of order: each end moves the owner's
// last routine into the ended one's place, and the moved routine must still
// be found there by name, resumed, and stopped by stopAll.
TEST_F(RoutineTest, RoutinesMovedByAnotherEndingAreStillFoundAndStopped) {
    struct Counters : engine::Component {
        std::map<std::string, int> ticks;
        engine::Routine run(std::string name, int frames) {
            for (int i = 0; i < frames; ++i) {
                ++ticks[name];
                co_await engine::nextFrame();
            }
        }
    };
    auto& c = h.object("T").addComponent<Counters>();
    c.startRoutine("a", c.run("a", 1));  // ends first: "d" moves into its place
    c.startRoutine("b", c.run("b", 100));
    c.startRoutine("c", c.run("c", 3));  // ends next, from the place before the last
    c.startRoutine("d", c.run("d", 100));
    h.step(4);
    ASSERT_EQ(c.routineCount(), 2u);
    EXPECT_EQ(c.ticks["d"], 5) << "the moved routine goes on resuming";
    c.stopRoutine("d");
    EXPECT_EQ(c.routineCount(), 1u);
    h.step(2);
    EXPECT_EQ(c.ticks["d"], 5) << "stopped by name from its new place";
    EXPECT_EQ(c.ticks["b"], 7) << "and only it";
    c.stopRoutine("b");
    h.step(2);
    EXPECT_EQ(c.ticks["b"], 7);
    EXPECT_EQ(c.routineCount(), 0u);
    EXPECT_EQ(h.world().scheduler().liveCount(), 0u);
}

// A routine that waits again and again counts each wait from the frame it
// resumed in, not from the deadline it had: with frames of 1/60 s a wait of
// 0.04 s ends in the third frame after it began (0.05 s), every time.
TEST_F(RoutineTest, ARepeatedTimedWaitCountsFromTheFrameItResumedIn) {
    struct Repeater : engine::Component {
        std::map<std::string, std::vector<std::uint64_t>> frames;
        engine::Routine run(std::string name, int times) {
            for (int i = 0; i < times; ++i) {
                co_await engine::waitSeconds(0.04);
                frames[name].push_back(world().time().frame);
            }
        }
    };
    const std::vector<std::uint64_t> every3 = {3, 6, 9, 12, 15};
    const std::vector<std::uint64_t> every3From1 = {4, 7, 10, 13, 16};
    // Alone in its wait's queue (the whole queue due at once), and beside one
    // of the same wait a frame behind (the queue partly due).
    auto& r = h.object("T").addComponent<Repeater>();
    r.startRoutine("alone", r.run("alone", 5));
    h.step(20);
    EXPECT_EQ(r.frames["alone"], every3);
    auto& pair = h.world().createObject("P").addComponent<Repeater>();
    const std::uint64_t start = h.world().time().frame;
    pair.startRoutine("first", pair.run("first", 5));
    h.step();
    pair.startRoutine("second", pair.run("second", 5));
    h.step(20);
    std::vector<std::uint64_t> first, second;
    for (std::uint64_t f : pair.frames["first"]) first.push_back(f - start);
    for (std::uint64_t f : pair.frames["second"]) second.push_back(f - start);
    EXPECT_EQ(first, every3);
    EXPECT_EQ(second, every3From1);
}
