// One run of the executable's set-up: what the console shows and what a start
// at any scene brings along.
#include "runtime.h"

#include "ads/morlend_ads.h"
#include "audio/audio_manager.h"
#include "menu/menu_master.h"
#include "mission/player_behaviour_controller.h"

#include "engine/render/render_components.h"
#include "engine/ui/ui.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Settings for a windowless run that starts at the given scene. Only the folder's path is copied,
// so the caller's TempDir must outlive every Runtime started with the result. Two calls with the
// same folder give two runs that share one preference store.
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
        // The capture begins after start, so start-up output stays out of the string, and ends
        // before shutdown for the same reason.
        testing::internal::CaptureStdout();
        runtime.log().info("typed letter");
        runtime.log().warning("low memory");
        const std::string out = testing::internal::GetCapturedStdout();
        // Comparing the search result with the flag checks both directions: a quiet run must not
        // print the line, a verbose one must.
        EXPECT_EQ(out.find("typed letter") != std::string::npos, verbose) << out;
        runtime.world().shutdown();
        std::stringstream file;
        // The runtime is still alive here, so the lines have to be in the file without waiting for
        // its destructor.
        file << std::ifstream(o.logFile).rdbuf();
        EXPECT_NE(file.str().find("info: typed letter"), std::string::npos);
        EXPECT_NE(file.str().find("warning: low memory"), std::string::npos);
    }
}

// Each scene gets its own folder and Runtime, so no preference saved under one start can help the
// other.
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
        // The consent screen must be gone while the audio and ads objects checked above remain.
        EXPECT_EQ(world.findPath("Canvas/ConsentScreen"), nullptr) << "only the survivors of the first scene stay";
        runtime.world().shutdown();
    }
}

// Progress outlives the run: a win, a character and a skin chosen in one
// run are there in the next one on the same preference folder.
TEST(Runtime, ARestartKeepsOpenMissionsTheCharacterAndTheSkin) {
    const test::TempDir folder;
    // Presses a button through its component, without touch or layout. The ASSERT leaves only this
    // lambda when the path is missing; the test itself carries on with its next line.
    auto click = [](engine::World& world, const std::string& path) {
        engine::SceneObject* o = world.findPath(path);
        ASSERT_NE(o, nullptr) << path;
        world.findPath(path)->requireComponent<engine::Button>().click();
    };
    {
        // The inner block destroys this Runtime before the second one opens the same folder, so
        // what the second sees can only have come through stored files or process-wide state.
        app::Runtime runtime;
        std::string error;
        ASSERT_TRUE(runtime.start(headlessAt("MainMenu", folder), false, &error)) << error;
        engine::World& world = runtime.world();
        world.step(1.0 / 60.0);
        click(world, "Canvas/StartMenu/Characters");
        world.step(1.0 / 60.0);
        click(world, "Canvas/Characters/Pick2");
        click(world, "Canvas/Characters/Back");
        click(world, "Canvas/StartMenu/Skins");
        world.step(1.0 / 60.0);
        click(world, "Canvas/WeaponSkins/Skin3");
        world.loadScene("Mission");
        // The mission needs frames to load before the controller's instance can be used; the
        // frames after the win run before shutdown ends the first run.
        for (int i = 0; i < 3; ++i) world.step(1.0 / 60.0);
        PlayerBehaviourController::instance->levelComplete();
        for (int i = 0; i < 3; ++i) world.step(1.0 / 60.0);
        world.shutdown();
    }
    app::Runtime runtime;
    std::string error;
    ASSERT_TRUE(runtime.start(headlessAt("MainMenu", folder), false, &error)) << error;
    engine::World& world = runtime.world();
    world.step(1.0 / 60.0);
    click(world, "Canvas/StartMenu/Play");
    world.step(1.0 / 60.0);
    // A fresh count of 1 open mission becomes 2 with the win, which opens Mission1 and leaves
    // Mission2 locked.
    EXPECT_TRUE(world.findPath("Canvas/LevelSelection/Mission1")->requireComponent<engine::Button>().interactable)
        << "mission 1 is open after the earlier run's win";
    EXPECT_FALSE(world.findPath("Canvas/LevelSelection/Mission1/Lock")->activeSelf());
    EXPECT_FALSE(world.findPath("Canvas/LevelSelection/Mission2")->requireComponent<engine::Button>().interactable);
    click(world, "Canvas/LevelSelection/Back");
    click(world, "Canvas/StartMenu/Characters");
    world.step(1.0 / 60.0);
    EXPECT_TRUE(world.findPath("Canvas/Characters/Previews/Heavy")->activeSelf()) << "the chosen character";
    EXPECT_FALSE(world.findPath("Canvas/Characters/Previews/Ranger")->activeSelf());
    // The skins panel has not been opened in this run yet, so the preview must already wear the
    // skin from the restored choice. The pointer is borrowed from the renderer and is used only
    // while the world is up.
    const auto* material =
        world.findPath("Canvas/WeaponSkins/WeaponPreview")->requireComponent<engine::MeshRenderer>().material.get();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetTexture("_BaseMap").path(), "textures/skin_crimson.png") << "the chosen skin";
    // The panels mark what is chosen.
    EXPECT_TRUE(world.findPath("Canvas/Characters/Pick2/Chosen")->activeSelf());
    EXPECT_FALSE(world.findPath("Canvas/Characters/Pick0/Chosen")->activeSelf());
    click(world, "Canvas/Characters/Back");
    click(world, "Canvas/StartMenu/Skins");
    world.step(1.0 / 60.0);
    EXPECT_TRUE(world.findPath("Canvas/WeaponSkins/Skin3/Chosen")->activeSelf());
    EXPECT_FALSE(world.findPath("Canvas/WeaponSkins/Skin0/Chosen")->activeSelf());
    // Restoring the choices leaves the record's own two fields as its file has them.
    const PlayerData& record = *world.findPath("Menu")->requireComponent<MenuMaster>().playerData;
    EXPECT_EQ(record.characeterChoosen, "");
    // Still 0 although Skin3 was picked and is shown as chosen, so the restored choice does not
    // pass through this field.
    EXPECT_EQ(record.weaponSkinChoosen, 0);
    runtime.world().shutdown();
}

}  // namespace

// Stored progress is read as what it can mean, whatever the file holds: a
// count of open missions from 1 to 10, so a win on top of it cannot overflow.
TEST(Runtime, StoredProgressIsHeldToItsMeaning) {
    // The limit applies when the count is read, not when a win is added: 2147483647 is read as 10
    // and a win makes it 11, while -5 is read as 1 and becomes 2. Values already in range, such as
    // 3, pass unchanged.
    const struct { int stored, read; } cases[] = {{2147483647, 10}, {-5, 1}, {3, 3}, {1, 1}};
    for (const auto& c : cases) {
        const test::TempDir folder;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the runtime starts and reads it.
        std::ofstream(folder.path() / "prefs.json") << "{\"progress_levelUnlocked\": " << c.stored << "}";
        app::Runtime runtime;
        std::string error;
        ASSERT_TRUE(runtime.start(headlessAt("Mission", folder), false, &error)) << error;
        engine::World& world = runtime.world();
        for (int i = 0; i < 3; ++i) world.step(1.0 / 60.0);
        // Taken by reference, so the check after the win sees the same record change. The
        // controller exists only once the mission has loaded, hence the frames before this.
        PlayerData& record = *PlayerBehaviourController::instance->playerData;
        EXPECT_EQ(record.levelUnlocked, c.read) << c.stored;
        PlayerBehaviourController::instance->levelComplete();
        for (int i = 0; i < 3; ++i) world.step(1.0 / 60.0);
        // Exactly one more, even after three further frames: a single win must not be counted
        // again by later steps.
        EXPECT_EQ(record.levelUnlocked, c.read + 1) << "a win on top of " << c.stored;
        world.shutdown();
    }
}

// A headless run refuses an unset link as the player's browser does: it is
// not counted as opened.
TEST(Runtime, AnEmptyLinkIsRefusedHeadlessAsInAWindow) {
    const test::TempDir folder;
    app::Options options = headlessAt("MainMenu", folder);
    options.logFile = (folder.path() / "log.txt").string();
    {
        // The block ends the Runtime before the log is opened for reading below.
        app::Runtime runtime;
        std::string error;
        ASSERT_TRUE(runtime.start(options, false, &error)) << error;
        runtime.world().browser().open("");
        EXPECT_TRUE(runtime.recordingBrowser()->opened().empty());
        runtime.world().shutdown();
    }
    std::ifstream in(options.logFile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The refusal must also leave a line in the log that gives its reason, besides keeping the
    // address off the opened list.
    EXPECT_NE(log.find("browser: refused to open \"\": the address is empty"), std::string::npos) << log;
}
