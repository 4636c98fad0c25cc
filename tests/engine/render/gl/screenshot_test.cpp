// The real executable renders a scene with OpenGL (Mesa's software renderer
// through SDL's offscreen driver) and saves a frame: the frame holds the
// panel in its rectangle and colour, a label's text, a half-filled bar, the
// lit, textured shapes with their material colours and a flash, with both
// OpenGL 3.3 core and OpenGL ES 3.0, and the layout scales with the window.
#include "harness.h"
#include "picture.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using test::Picture;
using test::Region;
using test::Rgb;

constexpr int kNoWindow = 3;  // the game's exit code when no OpenGL window can be made

const Rgb kPanel = Picture::of(0.15f, 0.65f, 0.25f);
const Rgb kBar = Picture::of(1.0f, 0.55f, 0.1f);
const Rgb kToggle = Picture::of(0.2f, 0.35f, 0.85f);

struct Shot {
    Picture picture;
    test::Finished run;
};

// Runs the game on the test scene and reads frame `frame`; skips the test when no GL context can be made here.
Shot shoot(const test::TempDir& dir, std::vector<std::string> extra,
           const std::string& content = NIGHTJAR_RENDER_CONTENT) {
    const auto file = dir.path() / "frame.png";
    std::vector<std::string> args = {
        NIGHTJAR_GAME,  "--content",  content, "--prefs-dir", (dir.path() / "prefs").string(),
        "--screenshot", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Shot shot;
    shot.run = test::run(args, {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, 120.0);
    if (shot.run.exitCode == kNoWindow) return shot;
    EXPECT_EQ(shot.run.exitCode, 0) << shot.run.output;
    if (shot.run.exitCode == 0) shot.picture = Picture::load(file);
    return shot;
}

#define SKIP_WITHOUT_GL(shot)                                                                                          \
    if ((shot).run.exitCode == kNoWindow) GTEST_SKIP() << "no OpenGL context here: " << (shot).run.output

class ScreenshotTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenshotTest, DrawsTheInterfaceOverTheLitScene) {
    test::TempDir dir;
    const Shot shot = shoot(dir, {"--at-frame", "3", "--gl", GetParam(), "--verbose"});
    SKIP_WITHOUT_GL(shot);
    const Picture& p = shot.picture;
    ASSERT_EQ(p.width(), 1280);
    ASSERT_EQ(p.height(), 720);
    EXPECT_NE(shot.run.output.find("screenshot of frame 3 saved"), std::string::npos) << shot.run.output;

    // The panel (40,40)-(440,240), between its label and its bar.
    EXPECT_GE(p.shareNear({48, 148, 432, 172}, kPanel, 10), 0.99) << p.average({48, 148, 432, 172});
    EXPECT_LT(p.shareNear({0, 250, 440, 260}, kPanel, 10), 0.01) << "nothing of the panel below its rectangle";
    // The label's text: white glyphs on the panel in (60,60)-(420,140).
    const Region label{60, 60, 420, 140};
    EXPECT_GT(p.countAway(label, kPanel, 60), 800) << "text drawn in the label's rectangle";
    EXPECT_GT(p.shareNear(label, {255, 255, 255}, 30), 0.05) << "in the label's white";
    EXPECT_GT(p.shareNear(label, kPanel, 10), 0.5) << "on the panel";
    // The bar (60,180)-(420,220) filled half way.
    EXPECT_GE(p.shareNear({64, 184, 236, 216}, kBar, 10), 0.99) << p.average({64, 184, 236, 216});
    EXPECT_GE(p.shareNear({244, 184, 416, 216}, kPanel, 10), 0.99) << p.average({244, 184, 416, 216});
    // The button's image behind its caption.
    EXPECT_GE(p.shareNear({984, 584, 1236, 600}, kToggle, 10), 0.99) << p.average({984, 584, 1236, 600});

    // The scene: a sky, and the shapes in their colours.
    const Rgb sky = p.average({500, 20, 1200, 120});
    EXPECT_GT(sky.r + sky.g + sky.b, 300) << "not black: " << sky;
    EXPECT_GT(sky.b, sky.r) << sky;
    const Rgb box = p.average({790, 300, 870, 380});
    EXPECT_GT(box.r, 60) << "the red material, lit: " << box;
    EXPECT_GT(box.r, 3 * box.g) << box;
    EXPECT_GT(box.r, 3 * box.b) << box;
    const Rgb capsule = p.average({425, 300, 465, 400});
    EXPECT_GT(capsule.b, 2 * capsule.r) << "the capsule's own colour: " << capsule;
    const Region ball{615, 320, 665, 370};
    EXPECT_GT(p.shareNear(ball, {235, 235, 225}, 60), 0.15) << "the checker texture's light squares";
    EXPECT_GT(p.shareNear(ball, {40, 60, 150}, 50), 0.15) << "and its dark ones";
    const Rgb flash = p.at(640, 203);
    const Rgb beside = p.at(700, 203);
    EXPECT_GT(flash.r, 240) << "the flash, added brightly over the sky: " << flash;
    EXPECT_GT(flash.g, 200) << flash;
    EXPECT_GT(flash.r + flash.g + flash.b, beside.r + beside.g + beside.b + 150) << flash << " beside " << beside;
}

INSTANTIATE_TEST_SUITE_P(BothApis, ScreenshotTest, ::testing::Values("core", "es"));

TEST(Screenshot, TheLayoutScalesWithTheWindow) {
    test::TempDir dir;
    const Shot shot = shoot(dir, {"--size", "640x360"});
    SKIP_WITHOUT_GL(shot);
    const Picture& p = shot.picture;
    ASSERT_EQ(p.width(), 640);
    EXPECT_GE(p.shareNear({24, 74, 216, 86}, kPanel, 10), 0.99) << "the panel at half size: (20,20)-(220,120)";
    EXPECT_LT(p.shareNear({24, 130, 216, 140}, kPanel, 10), 0.01);
    EXPECT_GT(p.countAway({30, 30, 210, 70}, kPanel, 60), 200) << "the label at half size";
    EXPECT_GE(p.shareNear({492, 292, 618, 300}, kToggle, 10), 0.99) << "the button keeps to the bottom-right corner";
}

// The game's first screen is the consent panel: a dark blue card of 1040x620
// interface units in the middle of the window (where the display's density is
// not known, a unit is a pixel of a 1280x720 window), its title and text in
// white, and its three buttons in a row near its foot, each outlined in gold
// with a white caption.
TEST(Screenshot, TheGamesFirstSceneDrawsSomething) {
    test::TempDir dir;
    const Shot shot = shoot(dir, {"--at-frame", "30"}, NIGHTJAR_CONTENT_DIR);
    SKIP_WITHOUT_GL(shot);
    const Picture& p = shot.picture;
    ASSERT_EQ(p.width(), 1280);
    const Rgb corner = p.at(640, 5);
    EXPECT_GT(p.countAway({0, 0, 1280, 720}, corner, 40), 500) << "more than a blank screen";

    const Rgb backdrop{18, 20, 28};
    const Rgb card{19, 26, 35};  // the card's colour (0.08, 0.1, 0.14) at 0.92 over the backdrop
    const Rgb gold{255, 214, 115};
    const Rgb white{255, 255, 255};
    // The card (120,50)-(1160,670), and the backdrop round it.
    EXPECT_GE(p.shareNear({0, 0, 1280, 46}, backdrop, 3), 0.99) << p.average({0, 0, 1280, 46});
    EXPECT_GE(p.shareNear({0, 674, 1280, 720}, backdrop, 3), 0.99) << p.average({0, 674, 1280, 720});
    EXPECT_GE(p.shareNear({0, 54, 116, 666}, backdrop, 3), 0.99) << p.average({0, 54, 116, 666});
    EXPECT_GE(p.shareNear({1164, 54, 1280, 666}, backdrop, 3), 0.99) << p.average({1164, 54, 1280, 666});
    EXPECT_FALSE(Picture::close(p.average({124, 54, 156, 666}), backdrop, 3)) << "the card stands out";
    for (const Region& margin : {Region{124, 54, 156, 666}, Region{1124, 54, 1156, 666}, Region{124, 626, 1156, 666}}) {
        EXPECT_GE(p.shareNear(margin, card, 3), 0.99) << "the card's margin: " << p.average(margin);
    }
    // Its title (74-174 down) and its text (190-440), white on it.
    EXPECT_GT(p.shareNear({160, 74, 1120, 174}, white, 30), 0.02) << "the title";
    EXPECT_GT(p.shareNear({180, 190, 1100, 440}, white, 30), 0.025) << "the text";
    EXPECT_GE(p.shareNear({160, 446, 1120, 506}, card, 3), 0.99) << "nothing between the text and the buttons";
    // The buttons (510-620 down): privacy, continue, quit.
    struct Button {
        const char* name;
        int left, right;
    };
    for (const Button& b : {Button{"privacy", 160, 460}, Button{"continue", 490, 790}, Button{"quit", 820, 1120}}) {
        SCOPED_TRACE(b.name);
        EXPECT_GE(p.shareNear({b.left + 4, 511, b.right - 4, 512}, gold, 20), 0.95) << "its top edge in gold";
        EXPECT_GE(p.shareNear({b.left + 4, 618, b.right - 4, 619}, gold, 20), 0.95) << "its bottom edge";
        EXPECT_GT(p.shareNear({b.left + 4, 515, b.right - 4, 615}, white, 30), 0.015) << "its caption";
    }
    EXPECT_GE(p.shareNear({464, 514, 486, 616}, card, 3), 0.99) << "the card between two buttons";
}

TEST(Screenshot, AFileThatCannotBeWrittenIsNamedAndExitsWith1) {
    test::TempDir dir;
    const auto file = dir.path() / "missing-folder" / "frame.png";
    const test::Finished run = test::run({NIGHTJAR_GAME, "--content", NIGHTJAR_RENDER_CONTENT, "--prefs-dir",
                                          (dir.path() / "prefs").string(), "--screenshot", file.string()},
                                         {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, 120.0);
    if (run.exitCode == kNoWindow) GTEST_SKIP() << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(file.string()), std::string::npos) << run.output;
}

// A window run ends after --frames N as a headless one does; a DISPLAY with
// no X server behind it (SDL would fall back to its offscreen driver, an
// invisible window that never ends) is said and the run exits.
TEST(WindowRun, FramesEndItAndAStaleDisplayIsRefused) {
    test::TempDir dir;
    const std::vector<std::string> args = {
        NIGHTJAR_GAME, "--content", NIGHTJAR_RENDER_CONTENT, "--prefs-dir", (dir.path() / "prefs").string(),
        "--frames",    "20"};
    const test::EnvChanges quietLeaks = {{"SDL_AUDIODRIVER", "dummy"},
                                         {"LSAN_OPTIONS", std::string("suppressions=") + NIGHTJAR_LSAN_SUPPRESSIONS}};
    test::EnvChanges offscreen = quietLeaks;
    offscreen.push_back({"SDL_VIDEODRIVER", "offscreen"});
    const test::Finished drawn = test::run(args, offscreen, 120.0);
    if (drawn.exitCode == kNoWindow) GTEST_SKIP() << drawn.output;
    EXPECT_EQ(drawn.exitCode, 0) << drawn.output;

    int number = 97;  // a display no X server here serves
    while (std::filesystem::exists(std::string("/tmp/.X11-unix/X").append(std::to_string(number)))) ++number;
    const std::string display = std::string(":").append(std::to_string(number));
    test::EnvChanges stale = quietLeaks;
    stale.push_back({"SDL_VIDEODRIVER", std::nullopt});
    stale.push_back({"WAYLAND_DISPLAY", std::nullopt});
    stale.push_back({"DISPLAY", display});
    const test::Finished refused = test::run(args, stale, 60.0);
    EXPECT_EQ(refused.exitCode, kNoWindow) << refused.output;
    EXPECT_NE(refused.output.find("no usable display: DISPLAY=\"" + display + "\" reaches no display server"),
              std::string::npos)
        << refused.output;
}

}  // namespace

// The graphics_resolution setting fixes the scene's resolution, drawn and
// said in the log. Looked at on the textured ball: at the default 0.5 (fixed
// steps with the setting automatic) each scene pixel is a 2x2 block, so
// neighbouring columns pair up; at full size they do not; at 0.35 the
// stretch blends, so the ball's colours change in smaller steps than at full size.
TEST(Screenshot, TheResolutionSettingFixesTheScenesResolution) {
    struct Case {
        int setting;
        const char* said;  // in the log; empty: nothing said (the default scale)
    };
    const Case cases[] = {{0, ""}, {1, "drawn at 0.35 of the window"}, {3, "drawn at 1.00 of the window"}};
    std::vector<double> paired;  // share of columns 2k and 2k+1 alike on the ball
    std::vector<long> change;    // how much the colour changes from column to column there
    for (const Case& c : cases) {
        test::TempDir dir;
        std::filesystem::create_directories(dir.path() / "prefs");
        std::ofstream(dir.path() / "prefs" / "prefs.json") << "{\"graphics_resolution\": " << c.setting << "}";
        const Shot shot = shoot(dir, {"--at-frame", "3", "--verbose"});
        SKIP_WITHOUT_GL(shot);
        const std::string said = shot.run.output;
        if (*c.said) EXPECT_NE(said.find(c.said), std::string::npos) << c.setting << ": " << said;
        else EXPECT_EQ(said.find("the scene is drawn at"), std::string::npos) << said;
        const Picture& p = shot.picture;
        long alike = 0, pairs = 0, total = 0;
        for (int y = 320; y < 370; ++y)
            for (int x = 616; x < 664; x += 2) {
                const Rgb a = p.at(x, y), b = p.at(x + 1, y), next = p.at(x + 2, y);
                alike += a.r == b.r && a.g == b.g && a.b == b.b;
                ++pairs;
                total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(b.r - next.r) +
                         std::abs(b.g - next.g) + std::abs(b.b - next.b);
            }
        paired.push_back(static_cast<double>(alike) / static_cast<double>(pairs));
        change.push_back(total);
    }
    ASSERT_EQ(paired.size(), 3u);
    EXPECT_GT(paired[0], 0.95) << "0.5: every scene pixel two columns wide";
    EXPECT_LT(paired[2], 0.8) << "full size: a scene pixel a column";
    EXPECT_LT(paired[1], 0.8) << "0.35: blended, not in pairs";
    EXPECT_LT(change[1], change[2]) << "0.35 blurs the checker squares' edges";
}
