// The window's options: screenshots of a chosen frame, the GL flavour and the
// window size, and what they refuse.
#include "options.h"

#include <gtest/gtest.h>

namespace {

// Mixes the two ways of giving a value, joined by an equals sign or as the next argument, in one
// command line. A size is split at the x, so 640x360 fills both the width and the height.
TEST(WindowOptions, ScreenshotFrameApiAndSize) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::parseOptions(
        {"--screenshot", "out.png", "--at-frame=120", "--gl", "es", "--size", "640x360", "--scene-scale", "0.75"}, o,
        &error))
        << error;
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.atFrame, 120);
    EXPECT_EQ(o.gl, "es");
    EXPECT_EQ(o.windowWidth, 640);
    EXPECT_EQ(o.windowHeight, 360);
    EXPECT_FLOAT_EQ(o.sceneScale, 0.75f);

    // A fresh Options, so the values checked below are defaults and not left over from the first
    // parse.
    app::Options defaults;
    ASSERT_TRUE(app::parseOptions({"--screenshot=a.png"}, defaults, &error)) << error;
    EXPECT_EQ(defaults.atFrame, 1) << "the first frame unless told";
    EXPECT_EQ(defaults.gl, "") << "the build's own flavour";
    EXPECT_EQ(defaults.windowWidth, 1280);
    EXPECT_EQ(defaults.windowHeight, 720);
}

TEST(WindowOptions, RefusesWhatCannotWork) {
    // The expected text is a fragment of the error, so a row can name just the part that matters
    // to it.
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // Rows cover a missing value, a value that is no number, one just out of range (frame 0, scale
    // 1.5) and options that clash. A frame of 5 is valid by itself and is refused only because no
    // screenshot is asked for.
    const Case cases[] = {
        {{"--screenshot"}, "--screenshot needs a file"},
        {{"--screenshot", "a.png", "--at-frame", "0"},
         "--at-frame needs a whole number of frames (1 or more), got '0'"},
        {{"--screenshot", "a.png", "--at-frame", "soon"}, "got 'soon'"},
        {{"--at-frame", "5"}, "--at-frame goes with --screenshot"},
        {{"--screenshot", "a.png", "--headless"}, "--screenshot needs the window"},
        {{"--screenshot", "a.png", "--script", "s.scenario"}, "--screenshot needs the window"},
        {{"--gl", "vulkan"}, "--gl needs 'core' or 'es', got 'vulkan'"},
        {{"--size", "1280"}, "--size needs a size like 1280x720"},
        {{"--size", "8x8"}, "16 to 16384 pixels a side), got '8x8'"},
        {{"--size", "640x-360"}, "got '640x-360'"},
        {{"--scene-scale", "0"}, "--scene-scale needs a share of the window from 0.1 to 1, got '0'"},
        {{"--scene-scale", "1.5"}, "got '1.5'"},
        {{"--scene-scale", "half"}, "got 'half'"},
    };
    for (const Case& c : cases) {
        // New options and error text for each row, so a message from an earlier row cannot satisfy
        // a later one.
        app::Options o;
        std::string error;
        EXPECT_FALSE(app::parseOptions(c.args, o, &error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

}  // namespace
