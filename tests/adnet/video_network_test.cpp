// The offline video network: support and initialisation, readiness in real
// time, showing, outcomes (scripted, by itself, by the player) and delivery
// of the result through the object named in the options.
#include "adnet_fixture.h"

using namespace test;
using adnet::ShowResult;

namespace {

// Turns each result into its name and records it as an arrival, so names() lists the results in
// the order they were delivered.
class VideoNetworkTest : public AdnetTest {
protected:
    adnet::ShowOptions options(engine::SceneObject* through) {
        adnet::ShowOptions o;
        // note() makes a callable and the trailing call runs it, so the arrival is recorded when
        // the result comes in and not when the options are built.
        o.resultCallback = [this](ShowResult r) { note(adnet::toString(r))(); };
        o.deliverThrough = through;
        return o;
    }
    // Tests that need other settings change them before calling this, because start() comes first
    // in it.
    void startInitialised() {
        start();
        video->initialize("game-1", false);
    }
};

}  // namespace

// Being unsupported does not silence a show: its callback still gets "failed", so a caller waiting
// for a result is not left hanging. shown() stays empty because it lists only videos that really
// started.
TEST_F(VideoNetworkTest, UnsupportedNetworkNeverStartsAndFailsEveryShow) {
    settings.video.supported = false;
    start();
    EXPECT_FALSE(video->isSupported());
    video->initialize("game-1", false);
    EXPECT_FALSE(video->isInitialized());
    // Five seconds of running rules out a placement that merely becomes ready late.
    h.runSeconds(5.0);
    EXPECT_FALSE(video->isReady("video"));
    video->show("video", options(host));
    h.step();
    EXPECT_EQ(names(), std::vector<std::string>{"failed"});
    EXPECT_TRUE(video->shown().empty());
}

TEST_F(VideoNetworkTest, RecordsMetadataAndInitialisesOnce) {
    start();
    adnet::MetaData gdpr("gdpr");
    gdpr.set("consent", "true");
    video->setMetaData(gdpr);
    video->initialize("game-1", false);
    video->initialize("game-2", true);  // a second start changes nothing
    ASSERT_EQ(video->metaData().size(), 1u);
    EXPECT_EQ(video->metaData()[0].category, "gdpr");
    ASSERT_NE(video->metaData()[0].get("consent"), nullptr);
    EXPECT_EQ(*video->metaData()[0].get("consent"), "true");
    // The consent entry was set ahead of the first initialize() call, so it is counted here.
    EXPECT_EQ(video->metaDataBeforeInitialize(), 1u);
    EXPECT_EQ(video->gameId(), "game-1");
    EXPECT_FALSE(video->testMode());
    // Both calls are counted although only the first took effect, which is why the game id and
    // test mode above are still those of the first.
    EXPECT_EQ(video->initializeCalls(), 2);
}

TEST_F(VideoNetworkTest, PlacementsBecomeReadyAfterTheDelayInRealTime) {
    settings.video.readyDelay = 1.0;
    start();
    EXPECT_FALSE(video->isReady("video")) << "not initialised";
    video->initialize("game-1", false);
    // With scaled time stopped, readiness can come only from real time: 0.9 s is short of the 1.0
    // s delay, and 0.9 + 0.2 = 1.1 s is past it.
    h.world().time().timeScale = 0.0f;
    h.runSeconds(0.9);
    EXPECT_FALSE(video->isReady("video"));
    h.runSeconds(0.2);
    EXPECT_TRUE(video->isReady("video"));
    EXPECT_TRUE(video->isReady("rewardedVideo"));
    EXPECT_FALSE(video->isReady("elsewhere"));
    // Withdrawing the fill acts on a placement that is already ready, and without a frame in
    // between.
    video->setFill("rewardedVideo", false);
    EXPECT_FALSE(video->isReady("rewardedVideo"));
}

TEST_F(VideoNetworkTest, AShownVideoEndsAsScriptedOrFinishesByItself) {
    struct Case {
        const char* name;
        std::vector<ShowResult> script;
        const char* result;
        // Seconds from the show to the earliest moment the result may arrive: the video's length
        // of 6, the skip time of 2, or 0 for a failure.
        double endsAt;
    };
    const Case cases[] = {
        {"finishes after its length", {}, "finished", 6.0},
        {"scripted skip at the skip time", {ShowResult::Skipped}, "skipped", 2.0},
        {"scripted failure at once", {ShowResult::Failed}, "failed", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own for each case, so the script starts from its first outcome and no
        // earlier arrival is left in the list.
        AdnetWorld w;
        w.settings.video.readyDelay = 0.0;
        w.settings.video.length = 6.0;
        w.settings.video.skippableAfter = 2.0;
        w.settings.video.outcomes = c.script;
        w.start();
        w.video->initialize("game-1", false);
        adnet::ShowOptions o;
        o.resultCallback = [&w](ShowResult r) { w.note(adnet::toString(r))(); };
        o.deliverThrough = w.host;
        const double shownAt = w.h.world().time().unscaledTime;
        w.video->show("video", std::move(o));
        // Even a failure due at 0 s is not delivered from inside show(); the callback runs in a
        // later frame.
        EXPECT_TRUE(w.arrivals.empty());
        // One second more than the longest case needs, so a second result arriving late would also
        // show up in names().
        w.h.runSeconds(7.0);
        ASSERT_EQ(w.names(), std::vector<std::string>{c.result});
        EXPECT_GE(w.arrivals[0].at - shownAt, c.endsAt);
        // The result may lag by up to three frames, while the check above forbids it to come
        // early.
        EXPECT_LE(w.arrivals[0].at - shownAt, c.endsAt + 3 * kStep);
        EXPECT_EQ(w.video->shown(), std::vector<std::string>{"video"});
    }
}

TEST_F(VideoNetworkTest, OneVideoAtATimeAndThePlacementReadiesAgainAfterIt) {
    settings.video.readyDelay = 0.5;
    settings.video.length = 2.0;
    startInitialised();
    h.runSeconds(0.6);
    video->show("rewardedVideo", options(host));
    EXPECT_FALSE(video->isReady("video")) << "another video is showing";
    EXPECT_FALSE(video->isReady("rewardedVideo"));
    auto screen = video->screen();
    EXPECT_TRUE(screen.showing);
    EXPECT_EQ(screen.placement, "rewardedVideo");
    h.runSeconds(1.5);
    // 2.0 s of length less 1.5 s of running leaves 0.5 s, give or take two frames.
    EXPECT_NEAR(video->screen().timeLeft, 0.5, 2 * kStep);
    // Now 2.1 s after the show, just past the end at 2.0 s. The placement's 0.5 s delay starts
    // again from that end, so it is still not ready here but is at 2.7 s, after the next 0.6 s.
    h.runSeconds(0.6);
    EXPECT_EQ(names(), std::vector<std::string>{"finished"});
    EXPECT_FALSE(video->screen().showing);
    EXPECT_TRUE(video->isReady("video"));
    EXPECT_FALSE(video->isReady("rewardedVideo")) << "its next video is still on the way";
    h.runSeconds(0.6);
    EXPECT_TRUE(video->isReady("rewardedVideo"));

    video->show("elsewhere", options(host));  // not ready: fails, and nothing shows
    h.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"finished", "failed"}));
    EXPECT_EQ(video->shown(), std::vector<std::string>{"rewardedVideo"});
}

TEST_F(VideoNetworkTest, PlayerSkipsOnlyASkippablePlacementOnceItsSkipTimeHasPassed) {
    settings.video.readyDelay = 0.0;
    settings.video.skippableAfter = 1.0;
    startInitialised();
    video->show("rewardedVideo", options(host));
    // Well past the skip time of 1.0 s, so the refusal below can come only from the placement not
    // being skippable.
    h.runSeconds(2.0);
    EXPECT_FALSE(video->screen().skippable);
    EXPECT_FALSE(video->skip()) << "rewarded videos cannot be skipped";
    h.runSeconds(20.0);
    ASSERT_EQ(names(), std::vector<std::string>{"finished"});

    video->show("video", options(host));
    h.runSeconds(0.5);
    EXPECT_FALSE(video->skip()) << "too early";
    // 0.5 + 0.6 = 1.1 s after the show, which passes the skip time of 1.0 s.
    h.runSeconds(0.6);
    EXPECT_TRUE(video->screen().skippable);
    EXPECT_TRUE(video->skip());
    // Runs on for long enough to prove that a skipped video does not report "finished" as well.
    h.runSeconds(20.0);
    EXPECT_EQ(names(), (std::vector<std::string>{"finished", "skipped"}));
}

TEST_F(VideoNetworkTest, ResultIsDroppedWhenTheObjectItGoesThroughIsGone) {
    settings.video.readyDelay = 0.0;
    settings.video.length = 1.0;
    startInitialised();
    auto& other = h.world().createObject("Other");
    video->show("video", options(&other));
    // Lets the video run for a frame before the object goes, so the object is lost between the
    // show and its result.
    h.step();
    h.world().remove(&other);
    h.runSeconds(2.0);
    // Without an object to go through the result is dropped too. The show itself still counts, and
    // it also proves that the first video ended and freed the network although nobody heard its
    // result.
    video->show("video", options(nullptr));
    h.runSeconds(2.0);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_EQ(video->shown().size(), 2u);
}

// Within the frequency cap of the last video shown no placement is ready,
// whichever was shown; 0 turns the cap off.
TEST(VideoCap, NoPlacementIsReadyWithinTheCapOfTheLastVideoShown) {
    for (const double cap : {90.0, 0.0}) {
        SCOPED_TRACE(cap);
        AdnetWorld w;
        w.settings.video.readyDelay = 0.5;
        w.settings.video.length = 5.0;
        w.settings.video.frequencyCap = cap;
        w.start();
        w.video->initialize("game", false);
        w.h.runSeconds(0.6);
        ASSERT_TRUE(w.video->isReady("video"));
        adnet::ShowOptions o;
        // No result callback is set, as this test looks only at readiness and at the number of
        // videos shown.
        o.deliverThrough = w.host;
        w.video->show("video", o);
        w.h.runSeconds(6.0);  // finished, and the placements' own delay is past
        EXPECT_EQ(w.video->isReady("video"), cap == 0.0);
        EXPECT_EQ(w.video->isReady("rewardedVideo"), cap == 0.0);
        w.video->show("rewardedVideo", o);  // not ready within the cap: fails, shows nothing
        EXPECT_EQ(w.video->shown().size(), cap == 0.0 ? 2u : 1u);
        if (cap == 0.0) continue;
        // The cap runs from the start of the show, not from its end at 5 s: 6.0 + 83.9 = 89.9 s is
        // still inside 90, and the next 0.2 s leads to 90.1 s.
        w.h.runSeconds(cap - 6.0 - 0.1);
        EXPECT_FALSE(w.video->isReady("rewardedVideo")) << "just inside the cap";
        w.h.runSeconds(0.2);
        EXPECT_TRUE(w.video->isReady("rewardedVideo"));
        EXPECT_TRUE(w.video->isReady("video"));
    }
}
