// One run of the executable's set-up: what the console shows and what a start
// at any scene brings along.
#include "runtime.h"

#include "ads/morlend_ads.h"
#include "audio/audio_manager.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

app::Options headlessAt(const std::string& scene, const test::TempDir& prefs) {
    app::Options o;
    o.headless = true;
    o.scene = scene;
    o.prefsDir = prefs.path().string();
    return o;
}

TEST(Runtime, ConsoleShowsInfoOnlyWhenVerboseAndTheLogFileGetsEverything) {
    const test::TempDir folder;
    for (const bool verbose : {false, true}) {
        app::Options o = headlessAt("Consent", folder);
        o.verbose = verbose;
        o.logFile = (folder.path() / "debug.log").string();
        app::Runtime runtime;
        std::string error;
        ASSERT_TRUE(runtime.start(o, false, &error)) << error;
        testing::internal::CaptureStdout();
        runtime.log().info("typed letter");
        runtime.log().warning("low memory");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("typed letter") != std::string::npos, verbose) << out;
        runtime.world().shutdown();
        std::stringstream file;
        file << std::ifstream(o.logFile).rdbuf();
        EXPECT_NE(file.str().find("info: typed letter"), std::string::npos);
        EXPECT_NE(file.str().find("warning: low memory"), std::string::npos);
    }
}

TEST(Runtime, AStartAtAnySceneBringsTheRunWideObjects) {
    for (const char* scene : {"MainMenu", "Mission"}) {
        const test::TempDir folder;
        app::Runtime runtime;
        std::string error;
        ASSERT_TRUE(runtime.start(headlessAt(scene, folder), false, &error)) << error;
        engine::World& world = runtime.world();
        for (int i = 0; i < 3; ++i) world.step(1.0 / 60.0);
        EXPECT_EQ(world.activeSceneName(), scene);
        EXPECT_TRUE(AudioManager::Instance) << scene;
        EXPECT_TRUE(MorlendAds::Instance) << scene;
        EXPECT_EQ(world.findPath("Canvas/ConsentScreen"), nullptr) << "only the survivors of the first scene stay";
        runtime.world().shutdown();
    }
}

} // namespace
