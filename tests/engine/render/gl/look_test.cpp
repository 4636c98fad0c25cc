// The outdoor look, from the real executable's frame of a small scene: the
// sky darkens and blues from the horizon up, a rigged figure shows each part
// in its own colour where its bones put it, and the sun's shadow darkens the
// ground behind a pillar.
#include "harness.h"
#include "picture.h"
#include "process.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using test::Picture;
using test::Region;
using test::Rgb;

constexpr int kNoWindow = 3;

// Where a world point lands on the 1280x720 frame of LookCheck's camera
// (at (0, 1.5, -5) looking along +z, 60 degrees high).
glm::ivec2 onScreen(glm::vec3 p) {
    const glm::vec3 eye{0.0f, 1.5f, -5.0f};
    const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(60.0f), 1280.0f / 720.0f, 0.1f, 500.0f) *
                         glm::lookAtLH(eye, eye + glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    const glm::vec4 c = vp * glm::vec4(p, 1.0f);
    return {static_cast<int>((c.x / c.w * 0.5f + 0.5f) * 1280.0f),
            static_cast<int>((0.5f - c.y / c.w * 0.5f) * 720.0f)};
}

Region around(glm::vec3 p, int half = 4) {
    const glm::ivec2 s = onScreen(p);
    return {s.x - half, s.y - half, s.x + half, s.y + half};
}

int brightness(Rgb c) { return c.r + c.g + c.b; }

class LookTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LookTest, SkyFigureAndShadow) {
    test::TempDir dir;
    const auto file = dir.path() / "frame.png";
    const test::Finished run = test::run({NIGHTJAR_GAME, "--content", NIGHTJAR_RENDER_CONTENT, "--scene", "LookCheck",
                                          "--prefs-dir", (dir.path() / "prefs").string(), "--screenshot", file.string(),
                                          "--at-frame", "3", "--gl", GetParam()},
                                         {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, 120.0);
    if (run.exitCode == kNoWindow) GTEST_SKIP() << "no OpenGL context here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture p = Picture::load(file);

    // The sky: at the top a deeper blue than near the horizon, which is pale.
    const Rgb top = p.average({600, 0, 680, 10});
    const Rgb low = p.average({600, 330, 680, 340});
    EXPECT_GT(top.b - top.r, low.b - low.r + 40) << top << " over " << low;
    EXPECT_GT(brightness(low), brightness(top)) << "paler at the horizon";
    EXPECT_GT(low.r, 150) << low;

    // The figure: a red torso under a yellow head, each where its bone is.
    const Rgb torso = p.average(around({-1.0f, 1.3f, -0.2f}));
    EXPECT_GT(torso.r, 2 * torso.g) << "the torso's vertex colour: " << torso;
    EXPECT_GT(torso.r, 2 * torso.b) << torso;
    const Rgb head = p.average(around({-1.0f, 1.85f, -0.15f}, 3));
    EXPECT_GT(head.g, 2 * head.b) << "the head's yellow, on the head bone above: " << head;
    EXPECT_GT(head.r, 2 * head.b) << head;
    const Rgb aboveHead = p.average(around({-1.0f, 2.15f, 0.0f}, 3));
    EXPECT_GT(aboveHead.b, aboveHead.g) << "sky above the head: " << aboveHead;

    // The sun's shadow: behind the pillar (away from the sun) the grey ground
    // is darker than ground in the open at the same distance.
    const Rgb shade = p.average(around({2.3f, 0.0f, 2.2f}));
    const Rgb open = p.average(around({-2.8f, 0.0f, 2.2f}));
    EXPECT_LT(brightness(shade) * 10, brightness(open) * 7) << shade << " in the shadow, " << open << " in the sun";
    EXPECT_GT(brightness(shade), 60) << "the sky still lights the shadow: " << shade;
}

INSTANTIATE_TEST_SUITE_P(Apis, LookTest, ::testing::Values("core", "es"));

// The game's character panel, reached by taps: no card dims the chosen
// figure and the lit backdrop in the middle, the picks stand to the right.
TEST(Look, TheCharacterPanelShowsTheFigureOverTheBackdrop) {
    test::TempDir dir;
    const auto file = dir.path() / "characters.png";
    const auto script = dir.path() / "characters.scenario";
    std::ofstream(script) << "frames 1\ntap Accept and continue\nframes 2\ntap Characters\nframes 30\nscreenshot "
                          << file.string() << "\n";
    const test::Finished run =
        test::run({NIGHTJAR_GAME, "--script", script.string(), "--prefs-dir", (dir.path() / "prefs").string()},
                  {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, 120.0);
    if (run.exitCode == kNoWindow) GTEST_SKIP() << "no OpenGL context here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture p = Picture::load(file);
    ASSERT_EQ(p.width(), 1280);
    EXPECT_GT(brightness(p.average({448, 216, 832, 576})), 225) << "the figure and the backdrop, undimmed";
    EXPECT_GT(p.countAway({448, 216, 832, 576}, p.average({448, 216, 832, 576}), 40), 20000) << "with their detail";
    const Rgb band = p.average({240, 50, 400, 110});
    EXPECT_LT(brightness(band), 250) << "the title's dark band: " << band;
}

}  // namespace
