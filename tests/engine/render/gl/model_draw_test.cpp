// A model made in another tool draws (a real OpenGL context, SDL's offscreen
// driver): the hand-written box of tests/data/render_content, its buffer in a
// file beside it, shows its material's green where its node's scale (2 m
// along its own x) and turn (45 degrees) put it, and nothing beyond. (The
// hand-written two-part figure is drawn by the game itself in look_test.)
#include "harness.h"
#include "picture.h"

#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_layout.h"

#include <gtest/gtest.h>

namespace {

using test::Picture;
using test::Rgb;

constexpr int kW = 320;
constexpr int kH = 240;

TEST(ModelDraw, AHandWrittenBoxShowsItsColourWhereItsNodePutsIt) {
    test::Harness h({}, NIGHTJAR_RENDER_CONTENT);
    engine::WindowSettings ws;
    ws.width = kW;
    ws.height = kH;
    ws.vsync = false;
    ws.offscreenFallback = true;
    std::string error;
    auto window = engine::GlWindow::open(ws, &error);
    if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
    engine::RendererSettings rs;
    rs.api = ws.api;
    rs.log = &h.log();
    rs.sceneScale = 1.0f;
    auto renderer = engine::Renderer::create(rs, &error);
    ASSERT_TRUE(renderer) << error;
    engine::UiLayout layout;
    auto frame = [&] {
        layout.build(h.world(), kW, kH);
        renderer->render(h.world(), layout);
        Picture p(kW, kH, renderer->readPixels(kW, kH));
        window->swap();
        return p;
    };

    h.loadText(R"({"objects": [
      {"name": "Camera", "position": [0, 0, -4], "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"name": "Box", "components": [{"type": "MeshRenderer", "model": "models/box.gltf"}]}
    ]})");
    h.step();
    h.object("Box").setActive(false);
    const Picture sky = frame();
    h.object("Box").setActive(true);
    const Picture p = frame();

    // Across the middle row: where the box is drawn, and in what colour.
    // Seen from 4 m, a unit cube (the mesh as it is in the file) covers at
    // most the middle 74 pixels, turned or not; stretched and turned, 120.
    auto drawn = [&](int x) { return !Picture::close(p.at(x, kH / 2), sky.at(x, kH / 2), 12); };
    auto green = [&](int x) {
        const Rgb c = p.at(x, kH / 2);
        return c.g > c.r + 40 && c.g > c.b + 40;
    };
    for (int x : {kW / 2, kW / 2 - 48, kW / 2 + 48}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(drawn(x) && green(x)) << "the box in its material's green: " << p.at(x, kH / 2);
    }
    for (int x : {kW / 2 - 80, kW / 2 + 80}) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(drawn(x)) << "beyond the box the sky: " << p.at(x, kH / 2) << " against " << sky.at(x, kH / 2);
    }
}

}  // namespace
