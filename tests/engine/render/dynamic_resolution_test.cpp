// Dynamic resolution on made-up devices: each frame's time comes from a cost
// model of the scale (a fixed part plus a part per scene pixel), shown on a
// 60 Hz display that rounds a frame up to whole refreshes, so the controller
// sees what a player's window would. It must find a level that holds 60
// frames a second and then stay there, not hunt.
#include "engine/render/dynamic_resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double kTarget = 1.0 / 60.0;

struct Trace {
    std::vector<float> scales;  // one per frame
    int changes = 0;            // times the scale moved
    int changesAfter(double seconds) const {
        int n = 0;
        for (std::size_t i = static_cast<std::size_t>(seconds / kTarget) + 1; i < scales.size(); ++i)
            n += scales[i] != scales[i - 1];
        return n;
    }
};

// `cost` gives a frame's seconds of work at a scale; `vsync` rounds it up to whole refreshes.
Trace play(engine::DynamicResolution& dr, double seconds, const std::function<double(float, int)>& cost,
           bool vsync = true) {
    Trace run;
    double now = 0.0;
    for (int frame = 0; now < seconds; ++frame) {
        const float scale = dr.scale();
        double t = cost(scale, frame);
        if (vsync) t = std::ceil(t / kTarget - 1e-9) * kTarget;
        now += t;
        dr.frameDrawn(t, now);
        if (!run.scales.empty() && dr.scale() != run.scales.back()) ++run.changes;
        run.scales.push_back(dr.scale());
    }
    return run;
}

// A device whose frame costs `fixed` seconds plus `full` seconds at full size, in proportion to the pixels.
std::function<double(float, int)> device(double fixed, double full) {
    return [=](float s, int) { return fixed + full * s * s; };
}

TEST(DynamicResolution, SettlesAtTheLevelThatHoldsTheRateAndStaysThere) {
    struct Case {
        const char* device;
        float start;
        double fixed, full;
        float lowest, highest;  // where it must end up
    };
    const Case cases[] = {
        {"a fast GPU climbs to full size", 0.5f, 0.002, 0.006, 1.0f, 1.0f},
        {"a two-core desktop at full size (18 ms) steps down a level or two", 1.0f, 0.003, 0.015, 0.71f, 0.9f},
        // 5.2 ms fixed and 10.9 ns a pixel at 1280x720: the software renderer measured here.
        {"a software renderer from half size", 0.5f, 0.0052, 10.9e-9 * 1280 * 720, 0.9f, 1.0f},
        {"a browser twice as slow as that", 0.5f, 0.0104, 2 * 10.9e-9 * 1280 * 720, 0.45f, 0.63f},
        {"a device too slow for any level stays at the lowest", 0.5f, 0.030, 0.05, 0.35f, 0.35f},
    };
    for (const Case& c : cases) {
        engine::DynamicResolution dr(c.start, kTarget);
        const Trace run = play(dr, 180.0, device(c.fixed, c.full));
        EXPECT_GE(dr.scale(), c.lowest) << c.device;
        EXPECT_LE(dr.scale(), c.highest) << c.device;
        for (float s : run.scales) ASSERT_TRUE(s >= engine::kLowestSceneScale && s <= 1.0f) << c.device;
        // Once found, a level too costly is tried again only after a back-off
        // that doubles each time, to a minute: one try in the last minute at most.
        EXPECT_LE(run.changesAfter(120.0), 2) << c.device << ": hunting between levels";
        if (c.lowest == c.highest) {
            EXPECT_EQ(run.changesAfter(30.0), 0) << c.device;
        }
    }
}

TEST(DynamicResolution, AFrameThatHoldsTheRateAtTheLevelFoundMeetsTheTarget) {
    // Where it ends on a software renderer, frames come every refresh.
    engine::DynamicResolution dr(1.0f, kTarget);
    const auto cost = device(0.0052, 10.9e-9 * 1280 * 720);
    play(dr, 60.0, cost);
    EXPECT_LE(cost(dr.scale(), 0), kTarget);
}

TEST(DynamicResolution, OneHitchOrALoadMovesNothing) {
    // Fast frames with a 250 ms one every two seconds (a scene load, a collection).
    engine::DynamicResolution dr(0.5f, kTarget);
    int hitches = 0;
    play(dr, 40.0, [&](float s, int frame) {
        if (frame % 120 == 119) {
            ++hitches;
            return 0.25;
        }
        return 0.001 + 0.004 * s * s;
    });
    EXPECT_GT(hitches, 10);
    EXPECT_EQ(dr.scale(), 1.0f) << "a hitch held it down";
}

TEST(DynamicResolution, ALevelThatFailsWaitsLongerEachTime) {
    // 0.5 holds the rate and 0.56 does not, by a little: each raise fails.
    engine::DynamicResolution dr(0.5f, kTarget);
    // No vsync here: frames of 15 and 18.5 ms as they come.
    const Trace run = play(
        dr, 240.0, [](float s, int) { return s > 0.52f ? 0.0185 : 0.015; }, false);
    std::vector<double> raises;  // seconds into the run
    double now = 0.0;
    for (std::size_t i = 1; i < run.scales.size(); ++i) {
        now += run.scales[i - 1] > 0.52f ? 0.0185 : 0.015;
        if (run.scales[i] > run.scales[i - 1]) raises.push_back(now);
    }
    ASSERT_GE(raises.size(), 3u);
    EXPECT_LE(raises.size(), 7u) << "tried too often";
    for (std::size_t i = 2; i < raises.size(); ++i)
        EXPECT_GE(raises[i] - raises[i - 1], raises[i - 1] - raises[i - 2] - 0.5) << "the wait grows, raise " << i;
    EXPECT_GT(raises[2] - raises[1], raises[1] - raises[0] + 4.0) << "the wait doubles at first";
    for (float s : run.scales) EXPECT_GE(s, 0.5f) << "dropped below the level that holds";
}

}  // namespace
