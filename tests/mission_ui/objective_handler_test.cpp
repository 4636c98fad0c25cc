// The mission briefing: typing, the "Fire1" skip, the OK button, and the live instance.
#include "harness.h"

#include "mission_ui/objective_handler.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"
#include "adnet/pump.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

// texts is pasted in as the raw JSON value of ObjectiveDescriptions, so callers pass a whole
// array. OK starts inactive, which lets a test tell when the briefing shows it.
std::string scene(const std::string& texts, float letterPause) {
    return R"({"objects": [
      {"name": "Panel", "children": [
        {"name": "Label", "components": [{"type": "Text"}]},
        {"name": "OK", "active": false}]},
      {"name": "Briefing", "components": [{"type": "ObjectiveHandler", "playerdata": "assets/player_data.json",
        "_text": "Panel/Label", "OkButton": "Panel/OK", "letterPause": )" +
           std::to_string(letterPause) + R"(, "ObjectiveDescriptions": )" + texts + "}]}]}";
}

struct Briefing {
    Harness h;
    // The mission number is written for each Briefing, 0 included, so that a number left in the
    // shared record by an earlier test cannot pick this one's text. The Holder scene serves to get
    // that record loaded.
    explicit Briefing(const std::string& texts, float letterPause = 0.5f, int levelChosen = 0) {
        // The player data record is an asset shared by the whole run: set the
        // chosen mission before the briefing's first activation reads it.
        h.loadText(R"({"objects": [{"name": "Holder", "components": [{"type": "ObjectiveHandler",
            "playerdata": "assets/player_data.json", "_text": null, "OkButton": null}]}]})");
        // std::type_index has no default constructor, so it starts as void just to have an object
        // to pass. The cast below checks nothing and relies on this path holding a PlayerData.
        std::type_index type = typeid(void);
        static_cast<PlayerData*>(h.world().loadedAsset("assets/player_data.json", &type))->levelChosen = levelChosen;
        h.loadText(scene(texts, letterPause));
    }
    std::string label() { return h.text("Panel/Label"); }
    bool ok() { return h.object("Panel/OK").activeSelf(); }
};

}  // namespace

TEST(ObjectiveBriefing, TypesOneLetterPerPauseAndShowsOkAtTheEnd) {
    Briefing b(R"(["0123456789"])", 0.5f);
    b.h.step(1, 0.1);  // first activation: the first letter in the same frame
    EXPECT_EQ(b.label(), "0");
    // A letter falls due every 0.5 s: by 4.4 s eight more have come (0.5 to 4.0), nine in all.
    b.h.step(44, 0.1);  // 4.4 s
    EXPECT_EQ(b.label(), "012345678");
    b.h.step(1, 0.1);  // 4.5 s: the last letter
    EXPECT_EQ(b.label(), "0123456789");
    EXPECT_FALSE(b.ok());
    b.h.step(4, 0.1);
    EXPECT_FALSE(b.ok());
    b.h.step(1, 0.1);  // 5 s: the pause after the last letter ends
    EXPECT_TRUE(b.ok());
    EXPECT_EQ(b.h.captured().count("0"), 1u);  // each letter is logged
    EXPECT_TRUE(b.h.captured().contains(engine::LogLevel::Info, "9"));
}

TEST(ObjectiveBriefing, EmptyTextShowsOkAtOnce) {
    Briefing b(R"([""])");
    // With no letters there is no pause to wait out: OK comes in the first frame although
    // letterPause is 0.5.
    b.h.step();
    EXPECT_EQ(b.label(), "");
    EXPECT_TRUE(b.ok());
}

TEST(ObjectiveBriefing, ChosenMissionPicksTheText) {
    Briefing b(R"(["zero", "one", "two", "three"])", 0.5f, 3);
    b.h.step();
    // "two" and "three" both begin with t, so it takes the text completed by Fire1 to prove that
    // index 3 was used.
    EXPECT_EQ(b.label(), "t");
    b.h.press("Fire1");
    b.h.step();
    EXPECT_EQ(b.label(), "three");
}

TEST(ObjectiveBriefing, TypesWholeCodePointsNeverHalfOfOne) {
    // Six code points in nine UTF-8 bytes: é takes two, ✓ three. At one letter per step, the
    // second step must add both bytes of é.
    Briefing b(R"(["héllo✓"])", 0.1f);
    b.h.step(1, 0.1);
    EXPECT_EQ(b.label(), "h");
    b.h.step(1, 0.1);
    EXPECT_EQ(b.label(), "hé");
    b.h.step(4, 0.1);
    EXPECT_EQ(b.label(), "héllo✓");
    EXPECT_TRUE(b.h.captured().contains("✓"));
}

TEST(ObjectiveBriefing, PausedTimeHoldsTheTypingAndFireCompletesIt) {
    Briefing b(R"(["abcdef"])", 0.5f);
    b.h.world().time().timeScale = 0.0f;
    // The first letter has no pause before it, so it appears even with time stopped; the second
    // waits on scaled time, and 120 frames do not bring it.
    b.h.step(120);
    EXPECT_EQ(b.label(), "a");
    b.h.world().time().timeScale = 1.0f;
    b.h.step(30);
    EXPECT_EQ(b.label(), "ab");
    b.h.world().time().timeScale = 0.0f;
    b.h.press("Fire1");
    b.h.step();
    EXPECT_EQ(b.label(), "abcdef");
    EXPECT_TRUE(b.ok());
}

TEST(ObjectiveBriefing, FireMidTypingCompletesAndStopsTheTyping) {
    Briefing b(R"(["abcdef"])", 0.5f);
    b.h.step(31);
    EXPECT_EQ(b.label(), "ab");
    b.h.press("Fire1");
    b.h.step();
    EXPECT_EQ(b.label(), "abcdef");
    EXPECT_TRUE(b.ok());
    // Ten seconds, where the four skipped letters would need about two: a routine still running
    // would append to the finished text here.
    b.h.step(600);
    EXPECT_EQ(b.label(), "abcdef");
}

TEST(ObjectiveBriefing, FireAfterClosingResetsTheTextAndShowsOkAgain) {
    Briefing b(R"(["abc"])", 0.1f);
    b.h.step(60);
    // Both are spoiled by hand so that the checks below can pass only through the key press, not
    // through what the typing left behind.
    b.h.object("Panel/OK").setActive(false);
    b.h.object("Panel/Label").getComponent<engine::Text>()->text = "changed";
    b.h.press("Fire1");
    b.h.step();
    EXPECT_EQ(b.label(), "abc");
    EXPECT_TRUE(b.ok());
}

TEST(ObjectiveBriefing, SecondWriteTextWhileTypingTypesBothIntoTheLabel) {
    Briefing b(R"(["aaaa"])", 0.5f);
    b.h.step();
    auto* handler = b.h.object("Briefing").getComponent<ObjectiveHandler>();
    // WriteText empties the label and types its first letter before returning, but does not stop
    // the routine already running. Half a second later the older one adds its a, then the new one
    // its b.
    handler->WriteText("bb");
    EXPECT_EQ(b.label(), "b");
    b.h.step(30);
    EXPECT_EQ(b.label(), "bab");  // both routines append
}

TEST(ObjectiveBriefing, LiveInstanceIsTheFirstAndIsReplacedAfterItsSceneGoes) {
    Harness h;
    h.loadText(scene(R"(["x"])", 0.5f));
    auto* first = h.object("Briefing").getComponent<ObjectiveHandler>();
    EXPECT_EQ(ObjectiveHandler::Instance.get(), first);
    h.object("Panel").addComponent<ObjectiveHandler>();  // a second one leaves Instance alone
    EXPECT_EQ(ObjectiveHandler::Instance.get(), first);
    h.loadText(scene(R"(["y"])", 0.5f));
    EXPECT_EQ(ObjectiveHandler::Instance.get(), h.object("Briefing").getComponent<ObjectiveHandler>());
}

TEST(ObjectiveBriefing, MissingObjectiveTextIsLoggedNotFatal) {
    Briefing b(R"(["only one"])", 0.5f, 5);
    b.h.step(3);
    EXPECT_TRUE(b.h.captured().containsSubstring(engine::LogLevel::Error, "ObjectiveHandler on 'Briefing' in onStart"));
}

// A video ad over the screen when the briefing begins: not a letter is typed
// under it, however long it runs; the typing starts once it has gone.
TEST(ObjectiveBriefing, WaitsForACoveringVideoToGoBeforeTyping) {
    Harness h;
    adnet::Settings settings;
    settings.video.readyDelay = 0.0;
    settings.video.length = 3.0;  // 180 frames
    auto videos = std::make_shared<adnet::OfflineVideoNetwork>(settings.video);
    adnet::installNetworks(
        std::make_shared<adnet::Networks>(std::make_shared<adnet::OfflineBannerNetwork>(settings), videos));
    videos->initialize("game", true);
    h.loadText(R"({"objects": [{"name": "Host"}]})");
    adnet::AdNetworkPump::on(h.object("Host"));
    h.step();
    ASSERT_TRUE(videos->isReady("video"));
    videos->show("video", {});
    ASSERT_TRUE(videos->screen().showing);

    // The briefing's scene, with something of its own to pump the networks.
    h.loadText(R"({"objects": [{"name": "Panel", "children": [
        {"name": "Label", "components": [{"type": "Text"}]}, {"name": "OK", "active": false}]},
      {"name": "Briefing", "components": [{"type": "ObjectiveHandler", "playerdata": "assets/player_data.json",
        "_text": "Panel/Label", "OkButton": "Panel/OK", "letterPause": 0.1, "ObjectiveDescriptions": ["Go"]}]}]})");
    // The pump on Host went with the first scene; without a new one the video would get no updates
    // and never end.
    adnet::AdNetworkPump::on(h.object("Briefing"));
    int frames = 0;
    // The label is checked before each step, so every frame that still has the video showing is
    // covered. The limit of 600 makes a video that never ends fail the next assertion instead of
    // hanging the run.
    for (; frames < 600 && videos->screen().showing; ++frames) {
        ASSERT_EQ(h.text("Panel/Label"), "") << "frame " << frames << " of the video";
        h.step();
    }
    ASSERT_FALSE(videos->screen().showing) << "the video ended";
    // 3 s at 60 frames per second is 180, less some slack. A video that ended early would leave
    // the loop with little to prove.
    EXPECT_GE(frames, 170);
    h.step(2);
    EXPECT_EQ(h.text("Panel/Label"), "G") << "typing once it has gone";
    h.step(6);
    EXPECT_EQ(h.text("Panel/Label"), "Go");
    adnet::resetNetworks();
}
