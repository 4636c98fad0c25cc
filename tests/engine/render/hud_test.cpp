// The target marker's distance label keeps off the crosshair: under the
// marker where that is clear of it, above where it is not, and under the
// crosshair when the marker sits on it.
#include "engine/render/hud.h"

#include <gtest/gtest.h>

namespace {

bool overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(MarkerLabel, KeepsOffTheCrosshair) {
    engine::Crosshair crosshair;
    crosshair.spread = 3.0f;
    const float scale = 1.5f, height = 1080.0f;
    const float r = crosshair.reach(height, scale, 60.0f);
    ASSERT_GT(r, crosshair.gap(height, scale, 60.0f) + crosshair.barLength * scale) << "the bars' far end and more";
    const engine::ScreenRect clear{1200.0f - r, 540.0f - r, 2 * r, 2 * r};
    const float radius = 12.0f;
    struct Case {
        const char* where;
        glm::vec2 marker;
        const char* expected;  // "below", "above", "under the crosshair" or "over the crosshair"
    };
    const Case cases[] = {
        {"far from the middle", {400.0f, 300.0f}, "below"},
        {"just above the crosshair", {1200.0f, 540.0f - r - 20.0f}, "above"},
        {"on the crosshair", {1200.0f, 540.0f}, "under the crosshair"},
        {"on the crosshair's upper part", {1200.0f, 540.0f - r * 0.5f}, "over the crosshair"},
        {"just below the crosshair", {1210.0f, 540.0f + r + 2.0f}, "below"},
        {"beside it, at its height", {1200.0f + r + 100.0f, 540.0f}, "below"},
    };
    for (const Case& c : cases) {
        const engine::ScreenRect label = engine::markerLabelRect(c.marker, radius, scale, clear);
        EXPECT_FALSE(overlap(label, clear)) << c.where;
        EXPECT_NEAR(label.centre().x, c.marker.x, 0.01f) << c.where;
        const bool touchesMarker =
            label.y < c.marker.y + radius + 10.0f && label.y + label.h > c.marker.y - radius - 10.0f;
        const std::string got = !touchesMarker ? (label.y > 540.0f ? "under the crosshair" : "over the crosshair")
                                : label.y > c.marker.y ? "below"
                                                       : "above";
        EXPECT_EQ(got, c.expected) << c.where;
    }
}

}  // namespace
