// What is drawn is what is hit: the soldier model drawn in each pose (a real
// OpenGL context, SDL's offscreen driver), its head painted red and its
// torso green; a ray through the middle of every red pixel meets the posed
// head, through every green one the torso, and through every pixel of the
// sky well clear of the figure nothing of it.
#include "harness.h"
#include "picture.h"

#include "engine/core/transform.h"
#include "engine/render/gl_window.h"
#include "engine/render/model.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_layout.h"

#include <gtest/gtest.h>

namespace {

using test::Picture;
using test::Rgb;

constexpr int kW = 320;
constexpr int kH = 240;

enum class Pose { Standing, Crouched, InCover, Running, Falling };

struct Case {
    const char* what;
    Pose pose;
    float yaw;  // the figure's turn; 180 faces the camera
};

class PoseHitTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        engine::WindowSettings ws;
        ws.width = kW;
        ws.height = kH;
        ws.vsync = false;
        ws.offscreenFallback = true;
        std::string error;
        window = engine::GlWindow::open(ws, &error);
        if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
        engine::RendererSettings rs;
        rs.api = ws.api;
        rs.log = &h.log();
        rs.sceneScale = 1.0f;  // one scene pixel a window pixel: no stretching
        renderer = engine::Renderer::create(rs, &error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
    }
    Picture frame() {
        layout.build(h.world(), kW, kH);
        renderer->render(h.world(), layout);
        Picture p(kW, kH, renderer->readPixels(kW, kH));
        window->swap();
        return p;
    }

    test::Harness h;
    std::unique_ptr<engine::GlWindow> window;
    std::unique_ptr<engine::Renderer> renderer;
    engine::UiLayout layout;
};

TEST_P(PoseHitTest, RaysThroughDrawnHeadAndTorsoPixelsHitThemAndTheSkyMisses) {
    const Case c = GetParam();
    h.loadText(R"({"objects": [
      {"name": "Camera", "position": [0.5, 1.1, -3.2], "components": [{"type": "Camera", "fieldOfView": 50}]},
      {"name": "Figure", "children": [
        {"name": "Body", "components": [{"type": "RigRenderer", "model": "models/soldier_rifleman.glb"}]}]}
    ]})");
    engine::SceneObject& figure = h.object("Figure");
    auto& rig = h.object("Figure/Body").requireComponent<engine::RigRenderer>();
    // The model as loaded, its head and torso painted apart (before its first drawing).
    auto* model = const_cast<engine::Model*>(rig.model.get());
    ASSERT_TRUE(model);
    int head = -1, torso = -1;
    for (std::size_t i = 0; i < model->parts.size(); ++i) {
        engine::ModelPart& part = model->parts[i];
        const bool isHead = part.name == "head", isTorso = part.name == "torso";
        if (isHead) head = static_cast<int>(i);
        if (isTorso) torso = static_cast<int>(i);
        for (std::size_t k = 0; k + 2 < part.colors.size(); k += 3) {
            part.colors[k] = isHead ? 1.0f : 0.1f;
            part.colors[k + 1] = isTorso ? 1.0f : 0.1f;
            part.colors[k + 2] = 0.1f;
        }
    }
    ASSERT_GE(head, 0);
    ASSERT_GE(torso, 0);

    // The pose, as the character kit drives it: a second of it.
    const float lean = c.pose == Pose::Falling ? 50.0f : 0.0f;  // the motor lays the falling down
    figure.transform.rotation = engine::fromEulerDegrees({-lean, c.yaw, 0.0f});
    const bool crouched = c.pose == Pose::Crouched || c.pose == Pose::InCover;
    for (int i = 0; i < 60; ++i) {
        rig.setStance(crouched, c.pose == Pose::InCover, c.pose != Pose::Falling || i < 30);
        if (c.pose == Pose::Running) figure.transform.position.x += 3.5f / 60.0f * (i < 30 ? 1.0f : -1.0f);
        h.step();
    }
    h.object("Camera").transform.rotation = engine::fromEulerDegrees({8.0f, -8.0f, 0.0f});

    figure.setActive(false);
    const Picture sky = frame();
    figure.setActive(true);
    const Picture p = frame();
    const auto& camera = h.object("Camera").requireComponent<engine::Camera>();
    auto ray = [&](int x, int y, engine::RaycastHit& hit) {
        const engine::Camera::Ray r =
            camera.rayThrough({(x + 0.5f) / kW, (y + 0.5f) / kH}, static_cast<float>(kW) / kH);
        return rig.rayHit(r.origin, r.direction, 50.0f, hit);
    };
    auto figureAt = [&](int x, int y) { return !Picture::close(p.at(x, y), sky.at(x, y), 12); };

    long heads = 0, torsos = 0, clear = 0;
    long headsMissed = 0, torsosMissed = 0, clearHit = 0;
    for (int y = 1; y + 1 < kH; ++y)
        for (int x = 1; x + 1 < kW; ++x) {
            const Rgb col = p.at(x, y);
            engine::RaycastHit hit;
            if (!figureAt(x, y)) {
                // The sky, with no figure pixel beside it (edges are a matter of rounding).
                bool nearFigure = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) nearFigure = nearFigure || figureAt(x + dx, y + dy);
                if (nearFigure) continue;
                ++clear;
                clearHit += ray(x, y, hit);
            } else if (col.r > col.g + 60 && col.r > col.b + 60) {
                ++heads;
                headsMissed += !(ray(x, y, hit) && hit.part == head);
            } else if (col.g > col.r + 60 && col.g > col.b + 60) {
                ++torsos;
                torsosMissed += !(ray(x, y, hit) && hit.part == torso);
            }
        }
    ASSERT_GT(heads, 150) << "the head shows";
    ASSERT_GT(torsos, 400) << "the torso shows";
    // A pixel or two where the picture and the ray round an edge differently.
    EXPECT_LE(headsMissed, heads / 100 + 2) << "of " << heads << " head pixels";
    EXPECT_LE(torsosMissed, torsos / 100 + 2) << "of " << torsos << " torso pixels";
    EXPECT_EQ(clearHit, 0) << "of " << clear << " sky pixels";
}

INSTANTIATE_TEST_SUITE_P(Poses, PoseHitTest,
                         ::testing::Values(Case{"standing", Pose::Standing, 180.0f},
                                           Case{"crouched", Pose::Crouched, 150.0f},
                                           Case{"in_cover", Pose::InCover, 210.0f},
                                           Case{"running", Pose::Running, 120.0f},
                                           Case{"falling", Pose::Falling, 180.0f}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
