// The player's path, drawn: the real executable in a window (OpenGL through
// SDL's offscreen driver) with the autoplay playing mission 1 by touches at
// the controls where they are drawn, saving a screenshot of each screen it
// meets. Every screen shows something (not black, not one colour), each
// differs from the one before, the menu's column leaves the lit backdrop
// beside it, the fight stays readable while the bot aims, and the result
// panel shows its title and its buttons above the dimmed world.
#include "harness.h"
#include "picture.h"
#include "process.h"

#include <gtest/gtest.h>

namespace {

using test::Picture;
using test::Region;

constexpr int kNoWindow = 3;
constexpr int kWidth = 960;
constexpr int kHeight = 540;

// Pixels of `r` farther than 40 from its own average: text, edges, shapes.
long detail(const Picture& p, Region r) { return p.countAway(r, p.average(r), 40); }

// Pixels that differ by more than 30 in some channel between two pictures of one size.
long differing(const Picture& a, const Picture& b) {
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += Picture::close(a.at(x, y), b.at(x, y), 30) ? 0 : 1;
    return n;
}

TEST(PlayerPath, MissionOneByTouchFromConsentToTheNextBriefing) {
    test::TempDir dir;
    const auto shots = dir.path() / "shots";
    std::filesystem::create_directories(shots);
    const test::Finished run = test::run({NIGHTJAR_GAME, "--autoplay-missions", "1", "--autoplay-shots", shots.string(),
                                          "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seed",
                                          "7", "--prefs-dir", (dir.path() / "prefs").string()},
                                         {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, 280.0);
    if (run.exitCode == kNoWindow) GTEST_SKIP() << "no OpenGL context here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("mission 0: won"), std::string::npos) << run.output;

    const Region all{0, 0, kWidth, kHeight};
    Picture before;
    for (const char* screen : {"consent", "menu", "missions", "briefing", "fight", "result", "next-briefing"}) {
        SCOPED_TRACE(screen);
        const Picture p = Picture::load(shots / (std::string(screen) + ".png"));
        ASSERT_EQ(p.width(), kWidth);
        const test::Rgb mean = p.average(all);
        EXPECT_GT(mean.r + mean.g + mean.b, 30) << "not black: " << mean;
        EXPECT_GT(detail(p, all), 3000) << "more than one colour";
        if (before.width() == kWidth) {
            EXPECT_GT(differing(before, p), 5000) << "a screen of its own";
        }
        const auto brightness = [&](Region r) {
            const test::Rgb c = p.average(r);
            return c.r + c.g + c.b;
        };
        if (std::string(screen) == "menu") {
            EXPECT_GT(brightness({480, 54, 912, 486}), 240) << "the backdrop beside the menu, no card over it";
        }
        if (std::string(screen) == "fight") {
            EXPECT_GT(brightness({288, 135, 672, 324}), 250) << "the middle of the aim's view is clear and lit";
        }
        if (std::string(screen) == "result") {
            // The panel (0.22-0.78 across, 0.15-0.85 down): lit, with a title and three buttons' labels.
            const Region panel{215, 85, 745, 455};
            const test::Rgb inside = p.average(panel);
            EXPECT_GT(inside.r + inside.g + inside.b, 45) << "the panel above the fade: " << inside;
            EXPECT_GT(detail(p, {215, 85, 745, 160}), 1500) << "its title";
            EXPECT_GT(detail(p, {300, 180, 660, 380}), 3000) << "its buttons";
        }
        before = p;
    }
}

}  // namespace
