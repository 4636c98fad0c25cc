// Interface layout: rectangles from UiRect anchors and reference-pixel
// offsets, scaled with the window, panels fading in, and the scene data that
// describes them.
#include "harness.h"

#include "engine/ui/animator.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"

#include <gtest/gtest.h>

namespace {

// Tests how interface rectangles are worked out, first through the free functions placeRect and
// uiScale with tables of input and expected result, then through a UiLayout built over a scene
// loaded from text. A layout holds what its last build found, so the tests change the scene, build
// again and only then read nodes and rectangles. The last test stays with loading and checks the
// errors that bad component fields give.
engine::UiRect rect(engine::UiVector2 aMin, engine::UiVector2 aMax, engine::UiVector2 oMin, engine::UiVector2 oMax) {
    engine::UiRect r;
    r.anchorMin = aMin;
    r.anchorMax = aMax;
    r.offsetMin = oMin;
    r.offsetMax = oMax;
    return r;
}

TEST(UiLayout, PlacesRectanglesByAnchorsAndScaledOffsets) {
    // Spans x 100 to 900 and y 50 to 450. Its corner is off the origin so that a result that
    // forgot to add it would differ.
    const engine::ScreenRect parent{100, 50, 800, 400};
    struct Case {
        const char* what;
        engine::UiRect r;
        float scale;
        engine::ScreenRect expected;
    };
    // Each corner is the parent's corner plus anchor times parent size plus offset times scale.
    // For the half-scale row, x is 100 + 0.5 * 800 - 100 * 0.5 = 450 and the width is 200 * 0.5 =
    // 100. Crossed anchors keep the minimum corner, 100 + 0.6 * 800 = 580, and the negative size
    // becomes 0.
    const Case cases[] = {
        {"defaults fill the parent", engine::UiRect{}, 1.0f, parent},
        {"fixed size centred", rect({0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -30}, {100, 30}), 1.0f, {400, 220, 200, 60}},
        {"centred, half scale", rect({0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -30}, {100, 30}), 0.5f, {450, 235, 100, 30}},
        {"strip along the top", rect({0, 0}, {1, 0}, {0, 0}, {0, 90}), 1.0f, {100, 50, 800, 90}},
        {"stretched with margins", rect({0, 0}, {1, 1}, {10, 20}, {-10, -20}), 2.0f, {120, 90, 760, 320}},
        {"bottom-right corner", rect({1, 1}, {1, 1}, {-300, -140}, {-40, -40}), 1.0f, {600, 310, 260, 100}},
        {"crossed corners give no area", rect({0.6f, 0.6f}, {0.4f, 0.4f}, {0, 0}, {0, 0}), 1.0f, {580, 290, 0, 0}},
    };
    // Large enough to hold the whole parent, so cutting to it changes nothing in the table.
    const engine::ScreenRect all{0, 0, 2000, 1000};
    for (const Case& c : cases) EXPECT_EQ(engine::placeRect(parent, &c.r, c.scale, all), c.expected) << c.what;
    EXPECT_EQ(engine::placeRect(parent, nullptr, 3.0f, all), parent) << "no UiRect fills the parent";

    // Kept in the safe area: the parent is cut to it first, whatever the anchors.
    const engine::ScreenRect safe{150, 0, 700, 420};
    engine::UiRect fill;
    fill.safeArea = true;
    // The parent's right edge 900 is cut to 850 and its bottom 450 to 420, leaving 700 by 370 from
    // (150, 50).
    EXPECT_EQ(engine::placeRect(parent, &fill, 1.0f, safe), (engine::ScreenRect{150, 50, 700, 370}));
    engine::UiRect corner = rect({1, 1}, {1, 1}, {-100, -40}, {0, 0});
    corner.safeArea = true;
    // Anchored to the corner of the cut parent: 850 - 100 = 750 and 420 - 40 = 380.
    EXPECT_EQ(engine::placeRect(parent, &corner, 1.0f, safe), (engine::ScreenRect{750, 380, 100, 40}));
    // With the flag off, the same rectangle hangs from the parent's own corner (900, 450) and may
    // reach past the safe area.
    corner.safeArea = false;
    EXPECT_EQ(engine::placeRect(parent, &corner, 1.0f, safe), (engine::ScreenRect{800, 410, 100, 40}));
}

TEST(UiLayout, ScaleKeepsAUnitsMillimetresAndTheCanvasInsideTheSafeArea) {
    struct Case {
        const char* what;
        // Width and height in pixels, then density in pixels per millimetre, then the insets. Rows
        // that leave density out count as unknown. The first and third insets narrow the width;
        // the fourth takes from the height.
        engine::UiScreen screen;
        float scale;
    };
    const float phone = 400.0f / 25.4f;  // 400 pixels per inch
    // The fit is the smaller of width / 1280 and height / 720 after the insets, so 720 by 1280
    // gives 0.5625. A known density can only lower it: the tablet would fit at 1.6 but stays at
    // 1.5, while the smaller phone is held to 900 / 720 = 1.25. A screen with no usable area gives
    // 1 rather than zero or a negative scale.
    const Case cases[] = {
        // Density unknown: the reference canvas fitted to the screen.
        {"unknown, reference size", {1280, 720}, 1.0f},
        {"unknown, half", {640, 360}, 0.5f},
        {"unknown, wide", {2560, 720}, 1.0f},
        {"unknown, tall", {720, 1280}, 0.5625f},
        {"unknown, no screen", {0, 720}, 1.0f},
        // Known: a unit keeps its millimetres, up to what still fits.
        {"phone the unit is made for", {2400, 1080, phone}, 1.5f},
        {"tablet: more room, same millimetres", {2048, 1536, phone}, 1.5f},
        {"a smaller phone: fitted", {2400, 900, phone}, 1.25f},
        {"a denser display seen further off", {3840, 2160, phone * 2}, 3.0f},
        // The safe area is what the canvas must fit in.
        {"insets fit the canvas in the rest", {2400, 1080, phone, {0, 0, 0, 180}}, 1.25f},
        {"insets on the short edges", {1920, 1080, phone, {160, 0, 160, 0}}, 1.25f},
        {"insets larger than the screen", {100, 100, phone, {80, 0, 80, 0}}, 1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(engine::uiScale(c.screen), c.scale) << c.what;
}

TEST(UiLayout, LaysOutActiveObjectsParentsFirstAndNestsRectangles) {
    test::Harness h;
    // Canvas and Filler have no UiRect, so they take their parent's rectangle, which for Canvas is
    // the window.
    h.loadText(R"({"objects": [
      {"name": "Canvas", "children": [
        {"name": "Panel", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                          "offsetMin": [40, 40], "offsetMax": [440, 240]}],
         "children": [
           {"name": "Label", "components": [{"type": "UiRect", "offsetMin": [20, 20], "offsetMax": [-20, -100]},
                                            {"type": "Text", "text": "x"}]},
           {"name": "Filler", "components": [{"type": "Text", "text": "y"}]},
           {"name": "Hidden", "active": false, "components": [{"type": "Text", "text": "z"}]}
         ]}
      ]},
      {"name": "Second"}
    ]})");
    engine::UiLayout layout;
    layout.build(h.world(), 640, 360);
    std::vector<std::string> order;
    // Nodes come depth first, siblings in scene order. The pointer tests rely on this order too,
    // since a later node lies on top of an earlier one.
    for (const auto& n : layout.nodes()) order.push_back(n.object->path());
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "Canvas/Panel", "Canvas/Panel/Label", "Canvas/Panel/Filler",
                                               "Second"}));
    EXPECT_FLOAT_EQ(layout.scale(), 0.5f);
    EXPECT_EQ(*layout.rectOf(h.object("Canvas")), (engine::ScreenRect{0, 0, 640, 360}));
    // At scale 0.5 the offsets 40 and 440 become 20 and 220, hence a width of 200.
    EXPECT_EQ(*layout.rectOf(h.object("Canvas/Panel")), (engine::ScreenRect{20, 20, 200, 100}));
    // Nested in the panel, which spans x 20 to 220 and y 20 to 120: the left edge is 20 + 10 and
    // the bottom is 120 - 50 = 70, so the height is 40.
    EXPECT_EQ(*layout.rectOf(h.object("Canvas/Panel/Label")), (engine::ScreenRect{30, 30, 180, 40}));
    EXPECT_EQ(*layout.rectOf(h.object("Canvas/Panel/Filler")), (engine::ScreenRect{20, 20, 200, 100}));
    // An object left out of the last build has no rectangle, so a caller must check for null
    // before using the result.
    EXPECT_EQ(layout.rectOf(h.object("Canvas/Panel/Hidden")), nullptr);

    h.object("Canvas/Panel").setActive(false);
    layout.build(h.world(), 640, 360);
    EXPECT_EQ(layout.rectOf(h.object("Canvas/Panel/Label")), nullptr) << "a hidden parent hides its children";
}

TEST(UiLayout, APanelFadesInWithEverythingOnItEachTimeItIsShownEvenWhilePaused) {
    test::Harness h;
    h.loadText(R"({"objects": [
      {"name": "Panel", "active": false, "components": [{"type": "Image"}, {"type": "PanelFade", "seconds": 0.25}],
       "children": [{"name": "Button", "components": [{"type": "Button"}]}]}
    ]})");
    h.world().time().timeScale = 0.0f;  // the fade counts unscaled time
    engine::UiLayout layout;
    // Lays out again on each call, because opacity is taken at build time. Parents come first, so
    // index 0 is the panel and index 1 its button.
    auto opacities = [&] {
        layout.build(h.world(), 640, 360);
        std::vector<float> out;
        for (const auto& n : layout.nodes()) out.push_back(n.opacity);
        return out;
    };
    // The second pass shows that the fade starts over from clear and does not stay finished from
    // the first showing.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing ? "shown again" : "shown");
        h.object("Panel").setActive(true);
        EXPECT_EQ(opacities(), (std::vector<float>{0.0f, 0.0f})) << "clear in the frame it is shown";
        h.step(1);
        h.runSeconds(0.125);
        const std::vector<float> half = opacities();
        // 0.125 s of a 0.25 s fade is half. The tolerance of 0.08 stands for 0.02 s, room for the
        // extra step and for time moving in whole frames.
        EXPECT_NEAR(half[0], 0.5f, 0.08f);
        EXPECT_EQ(half[1], half[0]) << "the button on it fades with it";
        // Brings the total past 0.25 s, to at least 0.275 s, where opacity must stop at exactly 1.
        h.runSeconds(0.15);
        EXPECT_EQ(opacities(), (std::vector<float>{1.0f, 1.0f}));
        h.object("Panel").setActive(false);
        h.step(2);
    }
}

TEST(UiLayout, BadRenderFieldsNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* component;
        const char* expected;
    };
    // Covers a short array, a wrong type inside an array, an unknown field, names outside a fixed
    // set and a wrong plain type. Each expected text is only a part of the message.
    const Case cases[] = {
        {R"({"type": "UiRect", "anchorMin": [0.5]})", "field 'anchorMin': expected array of 2 numbers"},
        {R"({"type": "UiRect", "offsetMax": [0, "top"]})", "field 'offsetMax[1]': expected float, got string"},
        {R"({"type": "UiRect", "pivot": [0, 0]})", "pivot"},
        {R"({"type": "Text", "alignment": "middle"})", R"(field 'alignment': expected "left", "center" or "right")"},
        {R"({"type": "Flash", "shape": "cone"})", R"(field 'shape': expected "box", "sphere")"},
        {R"({"type": "PanelFade", "seconds": "soon"})", "field 'seconds': expected float, got string"},
    };
    for (const Case& c : cases) {
        test::Harness h;
        std::string error;
        const std::string scene =
            std::string(R"({"objects": [{"name": "Widget", "components": [)") + c.component + "]}]}";
        // The load must fail as a whole; the error text is then searched for the file label, the
        // object name and the field in turn.
        EXPECT_FALSE(h.world().loadSceneFromText(scene, "layout.json", &error)) << c.component;
        EXPECT_NE(error.find("layout.json"), std::string::npos) << error;
        EXPECT_NE(error.find("Widget"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

}  // namespace
