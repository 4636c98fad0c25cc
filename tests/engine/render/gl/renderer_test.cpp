// The renderer in-process on a real OpenGL context (SDL's offscreen driver):
// fades play over a second of real time, flashes burn in their own colour
// and go, a material's texture change shows on every shape using it, text
// keeps its colour and alignment, what is hidden or disabled is not drawn,
// held and disabled buttons look apart, the scene drawn at a lower
// resolution fills the window under an interface drawn at full size, and a
// plain shape that moves casts its shadow without the still shapes' shadow
// map being drawn again every frame, and a figure far enough to be drawn a
// box a part keeps its size and colours.
#include "harness.h"
#include "picture.h"

#include "engine/ui/animator.h"
#include "engine/render/effects.h"
#include "engine/render/gl_window.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using test::Picture;
using test::Rgb;

// The tests below name pixels by number for a 320x180 window: (160, 90) is its middle and (316,
// 176) lies close to its bottom-right corner. Changing either size means working out those points
// and regions again.
constexpr int kW = 320;
constexpr int kH = 180;

// An opaque 4x4 sprite of one colour, 16 pixels of four bytes each, 64 bytes in all. With every
// texel alike, it makes no difference where on a shape a test samples it.
std::shared_ptr<engine::Sprite> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto s = std::make_shared<engine::Sprite>();
    s->width = s->height = 4;
    for (int i = 0; i < 16; ++i) s->pixels.insert(s->pixels.end(), {r, g, b, 255});
    return s;
}

class RendererTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and the test body is then not run, so a test never meets a
    // null window. The api kept here is used again by every later remake().
    void SetUp() override {
        engine::WindowSettings ws;
        ws.width = kW;
        ws.height = kH;
        ws.vsync = false;
        ws.offscreenFallback = true;
        std::string error;
        window = engine::GlWindow::open(ws, &error);
        if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
        api = ws.api;
        remake(engine::kDefaultSceneScale);
    }
    // Replaces the renderer while the window and its context stay open, because the scene scale is
    // handed over when a renderer is created. The old one is released before the new one is made.
    // ASSERT_TRUE needs a function returning void, which is why this hands nothing back.
    void remake(float sceneScale) {
        renderer.reset();
        engine::RendererSettings rs;
        rs.api = api;
        rs.contentRoot = NIGHTJAR_CONTENT_DIR;
        rs.log = &h.log();
        rs.sceneScale = sceneScale;
        std::string error;
        renderer = engine::Renderer::create(rs, &error);
        ASSERT_TRUE(renderer) << error;
    }
    // The renderer goes first, while the window that holds its OpenGL context is still there.
    // After a skipped SetUp both pointers are null and the resets do nothing.
    void TearDown() override {
        renderer.reset();
        window.reset();
    }
    // Lays out the interface, renders, and reads the pixels before the swap, since the back
    // buffer's contents are undefined after it. It does not run the world itself: a test moves
    // time on with h.runSeconds, so two calls in a row show the same moment unless the test
    // changes something between them.
    Picture frame(const engine::UiPointer* pointer = nullptr) {
        layout.build(h.world(), kW, kH);
        renderer->render(h.world(), layout, pointer);
        Picture p(kW, kH, renderer->readPixels(kW, kH));
        window->swap();
        return p;
    }

    test::Harness h;
    std::unique_ptr<engine::GlWindow> window;
    std::unique_ptr<engine::Renderer> renderer;
    engine::RenderApi api = engine::defaultRenderApi();
    engine::UiLayout layout;
};

TEST_F(RendererTest, AFadeCoverGoesFromOpaqueToClearAndBackOverASecondOfRealTime) {
    h.loadText(R"({"objects": [{"name": "Fade", "components": [{"type": "Image"}, {"type": "Animator"}]}]})");
    const Rgb background = frame().at(5, 5);  // the cover with no state yet: white
    EXPECT_EQ(background.r, 255);
    h.object("Fade").setActive(false);
    // With the cover inactive this is the bare background, the colour that the fades below are
    // measured against.
    const Rgb clear = frame().at(5, 5);
    h.object("Fade").setActive(true);

    h.world().time().timeScale = 0.0f;  // the game paused: fades still play
    auto& animator = h.object("Fade").requireComponent<engine::Animator>();
    auto mid = [&](int a, int b) { return (a + b) / 2; };
    animator.SetTrigger("fadein");
    // Half of the one-second fade leaves the cover half transparent. If the clear red were 55, the
    // middle would be (255 + 55) / 2 = 155, and 143 to 167 would pass.
    h.runSeconds(0.5);
    Rgb c = frame().at(160, 90);
    EXPECT_NEAR(c.r, mid(255, clear.r), 12) << c;
    EXPECT_NEAR(c.b, mid(255, clear.b), 12) << c;
    // This brings the total to 1.1 s, a little past the end of the fade, so the check does not
    // hang on the exact last step.
    h.runSeconds(0.6);
    EXPECT_TRUE(Picture::close(frame().at(160, 90), clear, 2)) << "faded in: the scene shows";

    animator.SetTrigger("fadeout");
    h.runSeconds(0.25);
    c = frame().at(160, 90);
    // A quarter of the way back to white: from a clear green of 55 that is 55 + 200 / 4 = 105,
    // give or take 12.
    EXPECT_NEAR(c.g, clear.g + (255 - clear.g) / 4, 12) << c;
    h.runSeconds(1.0);
    EXPECT_TRUE(Picture::close(frame().at(160, 90), {255, 255, 255}, 2)) << "faded out: covered";
}

TEST_F(RendererTest, AFlashBurnsInItsOwnColourAndIsGoneAfterItsLifetime) {
    h.loadText(R"({"objects": [
      {"name": "Camera", "components": [{"type": "Camera"}]},
      {"name": "Wall", "position": [0, 0, 10], "components": [
        {"type": "MeshRenderer", "size": [50, 50, 1], "color": {"r": 0, "g": 0, "b": 0}}]},
      {"name": "Muzzle", "position": [0, 0, 5], "components": [
        {"type": "Flash", "size": [1, 1, 1], "color": {"r": 1, "g": 0.5, "b": 0}, "intensity": 3, "lifetime": 0.1}]}
    ]})");
    // The reference for the end of the test as well: the wall is black, so whatever the flash adds
    // stands out, and the same pixel must return to this value.
    const Rgb dark = frame().at(160, 90);
    EXPECT_LT(dark.r + dark.g + dark.b, 60) << "the black wall: " << dark;
    EXPECT_EQ(renderer->stats().flashes, 0) << "not fired yet";

    // No time is run between firing and drawing, so the frame shows the flash at the very start of
    // its 0.1 s.
    h.object("Muzzle").requireComponent<engine::Flash>().Fire();
    const Rgb lit = frame().at(160, 90);
    EXPECT_GT(lit.r, 240) << lit;
    // Colour times intensity is (3, 1.5, 0). Cutting each channel off at 1 would give yellow with
    // green at 255, so a green near 128 shows that the proportions of the colour were kept.
    EXPECT_NEAR(lit.g, 128, 30) << "orange, not blown out to white: " << lit;
    EXPECT_LT(lit.b, 50) << lit;
    EXPECT_EQ(renderer->stats().flashes, 1);

    h.runSeconds(0.15);
    EXPECT_TRUE(Picture::close(frame().at(160, 90), dark, 3)) << "the flash is over";
}

TEST_F(RendererTest, ChangingAMaterialsBaseMapRepaintsEveryShapeUsingIt) {
    h.loadText(R"({"objects": [{"name": "Camera", "components": [{"type": "Camera"}]}]})");
    auto material = std::make_shared<engine::Material>();
    material->SetTexture("_BaseMap", engine::AssetRef<engine::Sprite>(solid(230, 20, 20), "red"));
    // Both shapes are given this one reference, so they share a single Material object and a
    // change made through the material pointer reaches both.
    const engine::AssetRef<engine::Material> shared(material, "skin");
    auto shape = [&](const char* name, float x) {
        engine::SceneObject& o = h.world().createObject(name);
        o.transform.position = {x, 0, 4};
        auto& mr = o.addComponent<engine::MeshRenderer>();
        mr.material = shared;
        return &mr;
    };
    shape("Left", -1.2f);
    engine::MeshRenderer* right = shape("Right", 1.2f);

    // Comparing channels by ratio allows for lighting, which darkens a colour but roughly keeps
    // its hue. The floor of 60 keeps nearly black pixels from counting.
    auto redness = [](Rgb c) { return c.r > 2 * c.g && c.r > 2 * c.b && c.r > 60; };
    auto greenness = [](Rgb c) { return c.g > 2 * c.r && c.g > 2 * c.b && c.g > 60; };
    Picture p = frame();
    // With a 60 degree view the offset is 1.2 / 4 * 90 / tan(30 degrees), about 47 pixels. The
    // near face, at 3.5 m, spans about 31 to 76 pixels from the middle, so 48 is well inside it.
    const int leftX = 160 - 48;  // where the two unit boxes sit, 1.2 m either side at 4 m
    const int rightX = 160 + 48;
    EXPECT_TRUE(redness(p.at(leftX, 90))) << p.at(leftX, 90);
    EXPECT_TRUE(redness(p.at(rightX, 90))) << p.at(rightX, 90);

    // Only the material is touched, not the shapes, and a frame has already been drawn with the
    // red texture. The renderer therefore has to notice the change by itself.
    material->SetTexture("_BaseMap", engine::AssetRef<engine::Sprite>(solid(20, 220, 30), "green"));
    p = frame();
    EXPECT_TRUE(greenness(p.at(leftX, 90))) << "the shared material changed: " << p.at(leftX, 90);
    EXPECT_TRUE(greenness(p.at(rightX, 90))) << p.at(rightX, 90);
    EXPECT_EQ(renderer->stats().shapes, 2);

    // Two separate ways to hide a shape: one renderer component is disabled, the other object is
    // made inactive as a whole. Both must also drop out of the shape count.
    right->setEnabled(false);
    h.object("Left").setActive(false);
    p = frame();
    EXPECT_FALSE(greenness(p.at(leftX, 90))) << "hidden objects are not drawn";
    EXPECT_FALSE(greenness(p.at(rightX, 90))) << "disabled renderers are not drawn";
    EXPECT_EQ(renderer->stats().shapes, 0);
}

TEST_F(RendererTest, TextKeepsItsColourAndAlignment) {
    h.loadText(R"({"objects": [
      {"name": "Left", "components": [{"type": "UiRect", "anchorMax": [1, 0.5]},
        {"type": "Text", "text": "Ab", "fontSize": 60, "alignment": "left", "color": {"r": 1, "g": 0, "b": 0}}]},
      {"name": "Right", "components": [{"type": "UiRect", "anchorMin": [0, 0.5]},
        {"type": "Text", "text": "Ab", "fontSize": 60, "alignment": "right", "color": {"r": 0, "g": 1, "b": 0}}]}
    ]})");
    const Picture p = frame();
    const Rgb bg = p.at(160, 2);
    // Turns the share of matching pixels back into a number of pixels: a share of 0.01 in the
    // 80x90 region is 72. The wide tolerance of 90 lets in softened glyph edges.
    auto count = [&](test::Region r, Rgb c) {
        return static_cast<long>(p.shareNear(r, c, 90) * (r.x1 - r.x0) * (r.y1 - r.y0));
    };
    EXPECT_GT(count({0, 0, 80, 90}, {255, 0, 0}), 20) << "red text on the left of the top half";
    EXPECT_EQ(count({160, 0, 320, 90}, {255, 0, 0}), 0);
    EXPECT_GT(count({240, 90, 320, 180}, {0, 255, 0}), 20) << "green text on the right of the bottom half";
    EXPECT_EQ(count({0, 90, 160, 180}, {0, 255, 0}), 0);
    EXPECT_EQ(p.countAway({100, 0, 220, 180}, bg, 8), 0) << "nothing in the middle";
}

TEST_F(RendererTest, HeldAndDisabledButtonsAreDrawnApartAndADisabledOneNeverLooksHeld) {
    // Each button is a quarter of the window wide, 80 pixels, and runs from 54 to 126 down. Plain
    // starts at x 16, Held at 120 and Disabled at 224, which gives the centres 56, 160 and 264
    // used below.
    auto button = [](const char* name, float x, bool interactable) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "UiRect", "anchorMin": [)" +
               std::to_string(x) + R"(, 0.3], "anchorMax": [)" + std::to_string(x + 0.25f) +
               R"(, 0.7]}, {"type": "Text", "text": "M", "fontSize": 80}, {"type": "Button", "interactable": )" +
               (interactable ? "true" : "false") + "}]}";
    };
    h.loadText(R"({"objects": [)" + button("Plain", 0.05f, true) + "," + button("Held", 0.375f, true) + "," +
               button("Disabled", 0.7f, false) + "]}");
    // The presses below are looked up in this layout, so it has to be built before the first
    // frame() call, which would otherwise be the first to build it.
    layout.build(h.world(), kW, kH);
    engine::UiPointer pointer(h.world());
    // One finger on Held and one on Disabled, with different ids so that both are down at once.
    // Neither is lifted, so both presses still stand when the frame is drawn.
    for (auto [id, x] : {std::pair{1, 160.0f}, std::pair{2, 264.0f}}) {
        engine::Pointer finger;
        finger.id = id;
        finger.kind = engine::PointerKind::Touch;
        finger.position = {x, 60.0f};
        ASSERT_TRUE(pointer.down(layout, finger)) << "both take the press";
    }
    const Picture p = frame(&pointer);
    auto brightest = [&](test::Region r) {
        int most = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) most = std::max(most, p.at(x, y).r + p.at(x, y).g + p.at(x, y).b);
        return most;
    };
    // The fill below the label, and the label's brightest pixel.
    const Rgb plain = p.at(56, 120), held = p.at(160, 120), disabled = p.at(264, 120);
    EXPECT_GT(held.r, plain.r + 40) << "held lights up: " << held << " against " << plain;
    EXPECT_GT(held.r, held.b + 30) << "in the edge's gold: " << held;
    EXPECT_LT(disabled.r, plain.r + 25) << "a held disabled button does not light up: " << disabled;
    const int plainLabel = brightest({36, 70, 76, 110});
    EXPECT_GT(plainLabel, 600) << "a white label";
    // Whole-number form of "below 70 %": against a plain label of 765, the disabled one may reach
    // 535 at most.
    EXPECT_LT(brightest({244, 70, 284, 110}) * 10, plainLabel * 7) << "the disabled label is greyed";
}

TEST_F(RendererTest, TheSceneDrawnSmallerFillsTheWindowUnderAnInterfaceDrawnAtFullSize) {
    // A lit red wall filling the view, and a line of the interface one window pixel wide (x 160).
    h.loadText(R"({"objects": [
      {"name": "Camera", "components": [{"type": "Camera"}]},
      {"name": "Wall", "position": [0, 0, 10], "components": [
        {"type": "MeshRenderer", "size": [50, 50, 1], "color": {"r": 0.9, "g": 0.1, "b": 0.1}}]},
      {"name": "Line", "components": [{"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 1],
                                       "offsetMin": [0, 0], "offsetMax": [4, 0]}, {"type": "Image"}]}
    ]})");
    Rgb fullSizeWall;
    // Full size has to come first: that pass stores the wall colour which the half-size pass is
    // compared with.
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        remake(scale);
        const Picture p = frame();
        EXPECT_EQ(renderer->stats().sceneWidth, static_cast<int>(kW * scale));
        EXPECT_EQ(renderer->stats().sceneHeight, static_cast<int>(kH * scale));
        const Rgb wall = p.at(80, 45);
        if (scale == 1.0f) fullSizeWall = wall;
        EXPECT_TRUE(Picture::close(wall, fullSizeWall, 3)) << wall << " against " << fullSizeWall;
        auto red = [](Rgb c) { return c.r > 120 && c.g < 60 && c.b < 60; };
        // At scale 0.5 the scene is only 160x90 pixels, so red here means it was stretched over
        // the whole window rather than left in one corner.
        EXPECT_TRUE(red(p.at(316, 176))) << "to the window's far corner: " << p.at(316, 176);
        EXPECT_TRUE(Picture::close(p.at(160, 90), {255, 255, 255}, 3)) << p.at(160, 90);
        // The line is 4 interface units wide, 4 * 320 / 1280 = 1 pixel here. Drawn into the
        // half-size scene it would spill onto a neighbouring column, so red on both sides shows it
        // was drawn after the stretch.
        for (int x : {159, 161}) EXPECT_TRUE(red(p.at(x, 90))) << "sharp: " << p.at(x, 90);
    }
}

TEST_F(RendererTest, AMovingShapeCastsItsShadowWithoutTheStillShadowMapDrawnAgain) {
    // A crate high above the camera, out of view, whose shadow falls on the
    // grey ground ahead; a pillar that stays put.
    h.loadText(R"({"objects": [
      {"name": "Camera", "position": [0, 2, -6], "components": [{"type": "Camera"}]},
      {"name": "Ground", "components": [
        {"type": "MeshRenderer", "shape": "plane", "size": [60, 1, 60], "color": {"r": 0.6, "g": 0.6, "b": 0.6}}]},
      {"name": "Pillar", "position": [-4, 1, 8], "components": [{"type": "MeshRenderer", "size": [1, 2, 1]}]},
      {"name": "Crate", "position": [-3, 8, -4], "components": [{"type": "MeshRenderer", "size": [1.5, 1.5, 1.5]}]}
    ]})");
    engine::SceneObject& crate = h.object("Crate");
    // Where the sun throws the crate's middle on the ground, on the window.
    auto shadowOnScreen = [&] {
        // Points from the ground towards the sun and has to match the renderer's light. The
        // crate's middle is followed back along it to height 0: from (-3, 8, -4) it lands near
        // (2.8, 0, 4.3), which the camera below sees at about pixel (202, 120).
        const glm::vec3 sun = glm::normalize(glm::vec3(-0.45f, 0.62f, -0.64f));
        const glm::vec3 c = crate.transform.position;
        const glm::vec3 ground = c - sun * (c.y / sun.y);
        const glm::vec3 eye{0, 2, -6};
        const glm::vec4 clip = glm::perspectiveLH_NO(glm::radians(60.0f), float(kW) / float(kH), 0.1f, 500.0f) *
                               glm::lookAtLH(eye, eye + glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)) * glm::vec4(ground, 1);
        // Clip coordinates run from -1 to 1 with y upwards, while picture rows count downwards,
        // hence the minus on y alone.
        return glm::ivec2((clip.x / clip.w * 0.5f + 0.5f) * kW, (0.5f - clip.y / clip.w * 0.5f) * kH);
    };
    auto brightness = [](Rgb c) { return c.r + c.g + c.b; };
    frame();
    EXPECT_TRUE(renderer->stats().stillShadowsDrawn) << "the first frame draws it";
    crate.setActive(false);
    const glm::ivec2 at = shadowOnScreen();
    ASSERT_TRUE(at.x > 20 && at.x < kW - 20 && at.y > 20 && at.y < kH - 2) << at.x << ", " << at.y;
    // The ground's brightness with the crate inactive, taken where its shadow would fall. The
    // position is still readable while the object is hidden, so the spot can be worked out
    // beforehand.
    const Rgb open = frame().average({at.x - 2, at.y - 1, at.x + 2, at.y + 1});
    crate.setActive(true);
    // Draws the crate back in at rest, so that the first step of the loop is what takes it out of
    // the still shapes.
    frame();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        crate.transform.position.x += 0.05f;
        const Picture p = frame();
        // Leaving the still shapes draws their map once.
        EXPECT_EQ(renderer->stats().stillShadowsDrawn, i == 0);
        const glm::ivec2 s = shadowOnScreen();
        const Rgb shade = p.average({s.x - 2, s.y - 1, s.x + 2, s.y + 1});
        // The shadow must be darker than 80 % of the open ground: for an open sum of 450, anything
        // below 360 passes.
        EXPECT_LT(brightness(shade) * 10, brightness(open) * 8)
            << shade << " under the crate, " << open << " without it";
    }
    // Standing for less than it takes to settle, then moving on: the still
    // map is left alone all the while.
    for (int i = 0; i < 10; ++i) {
        frame();
        EXPECT_FALSE(renderer->stats().stillShadowsDrawn) << "still settling, frame " << i;
    }
    // Moving again starts the wait afresh, so the ten frames it has just stood do not bring it
    // into the still shapes early.
    crate.transform.position.x += 0.05f;
    // Once it has stood a while (half a second) it joins the still shapes:
    // one more drawing, then none, and its shadow all along.
    int drawn = 0;
    // Stays -1 if the map is never drawn, which fails the check for at least 20 after the loop.
    int drawnAt = -1;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const Picture p = frame();
        if (renderer->stats().stillShadowsDrawn) {
            ++drawn;
            drawnAt = i;
        }
        const glm::ivec2 s = shadowOnScreen();
        const Rgb shade = p.average({s.x - 2, s.y - 1, s.x + 2, s.y + 1});
        EXPECT_LT(brightness(shade) * 10, brightness(open) * 8)
            << shade << " under the crate, " << open << " without it";
    }
    EXPECT_EQ(drawn, 1);
    EXPECT_GE(drawnAt, 20) << "only once it has stood still a while";
}

TEST_F(RendererTest, AFarFigureIsDrawnABoxAPartAndStillLooksLikeItself) {
    remake(1.0f);  // the scene as tall as the window: 180 pixels
    h.loadText(R"({"objects": [
      {"name": "Camera", "position": [0, 1, 0], "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"name": "Figure", "rotation": [0, 180, 0],
       "components": [{"type": "RigRenderer", "model": "models/soldier_rifleman.glb"}]}
    ]})");
    engine::SceneObject& figure = h.object("Figure");
    // Where a figure's 2 m stand kFigureDetailPixels tall.
    const float edge = 2.0f * kH / (engine::kFigureDetailPixels * 2.0f * std::tan(glm::radians(30.0f)));
    // The same view without the figure, so that look() can tell the figure's pixels from the sky
    // by comparing the two pictures point by point.
    figure.setActive(false);
    const Picture sky = frame();
    figure.setActive(true);
    // The figure's pixels: those the sky does not show, their count and mean colour.
    struct Seen {
        long pixels = 0;
        Rgb mean;
        int blocks = 0;
    };
    auto look = [&](float distance) {
        // The camera is 1 m up and looks level, so a 2 m figure standing at height 0 is centred in
        // the view at each distance.
        figure.transform.position = {0.0f, 0.0f, distance};
        const Picture p = frame();
        Seen s;
        s.blocks = renderer->stats().blockFigures;
        long r = 0, g = 0, b = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Rgb c = p.at(x, y);
                // A pixel close to the sky's colour counts as sky, so a part of the figure that
                // happens to match it is left out of both the count and the mean.
                if (Picture::close(c, sky.at(x, y), 12)) continue;
                ++s.pixels;
                r += c.r;
                g += c.g;
                b += c.b;
            }
        // Guards the division when no pixel differs from the sky; the mean then keeps its default
        // value.
        if (s.pixels)
            s.mean = {static_cast<int>(r / s.pixels), static_cast<int>(g / s.pixels), static_cast<int>(b / s.pixels)};
        return s;
    };
    // Height on screen falls in proportion to distance, so 3 % nearer than the edge is just tall
    // enough for full detail and 3 % farther is just too small.
    const Seen full = look(edge * 0.97f);
    const Seen blocks = look(edge * 1.03f);
    EXPECT_EQ(full.blocks, 0);
    EXPECT_EQ(blocks.blocks, 1);
    // An empty picture would make the comparisons below meaningless, so the test stops here. Area
    // falls with the square of distance: 100 pixels at 1.03 of the edge count as about 113 at
    // 0.97.
    ASSERT_GT(full.pixels, 100) << "the figure in full, about 32 pixels tall";
    // About as many pixels, of about the same colours, scaled for the 6 % farther.
    EXPECT_NEAR(static_cast<double>(blocks.pixels) * 1.03 * 1.03 / 0.97 / 0.97, static_cast<double>(full.pixels),
                full.pixels * 0.3)
        << "the boxes cover about what the parts do";
    EXPECT_TRUE(Picture::close(blocks.mean, full.mean, 25)) << blocks.mean << " in boxes, " << full.mean << " in full";
}

}  // namespace
