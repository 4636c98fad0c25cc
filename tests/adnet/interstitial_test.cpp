// Interstitials of the offline network: show rules, how a shown one ends
// (by itself, by the player, by the system) and the order of its callbacks.
#include "adnet_fixture.h"

using namespace test;
using adnet::Answer;
using adnet::InterstitialEnding;

namespace {

// An interstitial on the host that records every callback, asked to load, one frame on.
std::shared_ptr<adnet::Interstitial> makeLoaded(AdnetWorld& w) {
    auto ad = w.banner->createInterstitial("placement-2");
    ad->attachTo(*w.host);
    ad->onLoaded = w.note("loaded");
    // The error text becomes part of the recorded name, so a failure with "Network error" is
    // listed as "failed: Network error". The world is captured by reference and has to outlive the
    // ad.
    ad->onFailed = [&w](const std::string& e) { w.note("failed: " + e)(); };
    ad->onImpression = w.note("impression");
    ad->onClicked = w.note("clicked");
    ad->onClosing = w.note("closing");
    ad->onClosed = w.note("closed");
    ad->onScreenDestroyed = w.note("destroyed");
    // Every callback is set before the load is asked for, so an early answer cannot slip past
    // unrecorded.
    ad->loadAd();
    // One frame is enough for an answer without a delay. With a delayed answer the caller has to
    // run the world further before it looks at the names.
    w.h.step();
    return ad;
}

using InterstitialTest = AdnetTest;

}  // namespace

TEST_F(InterstitialTest, ShowsOnlyALoadedAdAndOnlyOnce) {
    settings.interstitial.answer = Answer::filled(0.5);
    start();
    auto ad = banner->createInterstitial("p");
    // A show is refused both before any load was asked for and while the load is still on its way.
    EXPECT_FALSE(ad->show());
    ad->loadAd();
    EXPECT_FALSE(ad->show()) << "still loading";
    // 0.6 s takes the load past its 0.5 s answer delay, so the same call that was refused twice
    // now succeeds.
    h.runSeconds(0.6);
    EXPECT_TRUE(ad->show());
    EXPECT_TRUE(banner->interstitialShowing());
    EXPECT_FALSE(ad->show());
    // Of the four show() calls only the accepted one is counted; the three refusals leave no trace
    // in the record.
    EXPECT_EQ(banner->interstitials().at(0).shows, 1);
}

TEST_F(InterstitialTest, EndingsDeliverTheirCallbacksInOrder) {
    struct Case {
        const char* name;
        InterstitialEnding scripted;                               // how it ends by itself
        std::function<bool(adnet::OfflineBannerNetwork&)> player;  // what happens at 1 s, if anything
        std::vector<std::string> after;                            // callbacks after "impression"
        double endsAt;                                             // real seconds after the show
    };
    const std::vector<Case> cases = {
        {"closes by itself headless", InterstitialEnding::Closed, nullptr, {"closing", "closed", "destroyed"}, 3.0},
        {"screen destroyed by itself", InterstitialEnding::ScreenDestroyed, nullptr, {"destroyed"}, 3.0},
        {"player closes early",
         InterstitialEnding::ScreenDestroyed,
         [](adnet::OfflineBannerNetwork& n) { return n.closeInterstitial(); },
         {"closing", "closed", "destroyed"},
         1.0},
        {"system destroys the screen",
         InterstitialEnding::Closed,
         [](adnet::OfflineBannerNetwork& n) { return n.destroyInterstitialScreen(); },
         {"destroyed"},
         1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdnetWorld t;
        t.settings.interstitial.showSeconds = 3.0;
        t.settings.interstitial.answer = Answer::filled().endingWith(c.scripted);
        t.start();
        auto ad = makeLoaded(t);
        ASSERT_TRUE(ad->show());
        const double shownAt = t.h.world().time().unscaledTime;
        t.h.runSeconds(1.0);
        if (c.player) {
            EXPECT_TRUE(c.player(*t.banner));
        }
        t.h.runSeconds(3.0);
        std::vector<std::string> expected = {"loaded", "impression"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(t.names(), expected);
        const double endedAt = t.arrivalOf(c.after.front()) - shownAt;
        EXPECT_GE(endedAt, c.endsAt);
        EXPECT_LE(endedAt, c.endsAt + 3 * kStep);
        // One event: every ending callback in the same frame.
        EXPECT_EQ(t.arrivals.back().at, t.arrivalOf(c.after.front()));
        EXPECT_FALSE(t.banner->interstitialShowing());
        EXPECT_FALSE(t.banner->closeInterstitial());
    }
}

TEST_F(InterstitialTest, ScreenTeardownFollowsACloseEvenWhenTheClosedCallbackDisposesIt) {
    settings.interstitial.answer = Answer::filled();
    start();
    auto ad = makeLoaded(*this);
    // Replaces the callback set by makeLoaded, so it has to note "closed" itself. It disposes the
    // ad in the middle of its own ending, and "destroyed" must still follow.
    ad->onClosed = [&] {
        note("closed")();
        ad->dispose();
    };
    ad->show();
    // Lets the impression arrive before the click, which fixes the order expected below.
    h.step();
    banner->clickInterstitial();
    banner->closeInterstitial();
    h.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"loaded", "impression", "clicked", "closing", "closed", "destroyed"}));
    EXPECT_TRUE(banner->interstitials().at(0).disposed);
}

TEST_F(InterstitialTest, DisposingWhileShowingTakesItDownSilently) {
    // With the impression scripted off, a name after "loaded" could only come from the ending,
    // which is what must stay silent.
    settings.interstitial.answer = Answer::filled().withoutImpression();
    start();
    auto ad = makeLoaded(*this);
    ad->show();
    ad->dispose();
    EXPECT_FALSE(banner->interstitialShowing());
    // Runs on long after the disposal to catch an ending callback that arrives late.
    h.runSeconds(10.0);
    EXPECT_EQ(names(), std::vector<std::string>{"loaded"});
}

TEST_F(InterstitialTest, FailedLoadReportsItsErrorText) {
    start();
    // Queued on the running network instead of set in the settings. It has to come before
    // makeLoaded, whose request takes the answer.
    banner->queueInterstitialAnswer(Answer::failed("Network error", 0.2));
    auto ad = makeLoaded(*this);
    // The failure is scripted 0.2 s after the request, so half a second is enough for it to
    // arrive.
    h.runSeconds(0.5);
    EXPECT_EQ(names(), std::vector<std::string>{"failed: Network error"});
    EXPECT_FALSE(ad->show());
}

// A frequency cap counts from the last interstitial shown: requests answered
// within it get no fill, and an ad loaded before it does not show inside it.
// Without a cap, the next one loads and shows at once.
TEST(InterstitialCap, NoFillAndNoShowWithinTheCapOfTheLastShown) {
    for (const double cap : {60.0, 0.0}) {
        SCOPED_TRACE(cap);
        AdnetWorld w;
        w.settings.interstitial.answer = Answer::filled(0.5);
        w.settings.interstitial.showSeconds = 2.0;
        w.settings.interstitial.frequencyCap = cap;
        w.start();
        auto first = makeLoaded(w);
        auto early = makeLoaded(w);  // loaded before the first is shown
        w.h.runSeconds(0.6);
        ASSERT_TRUE(first->show());
        w.h.runSeconds(3.0);  // the first one closed by itself
        EXPECT_EQ(early->show(), cap == 0.0) << "a loaded ad waits out the cap";
        w.h.step();  // its impression, if it showed
        w.arrivals.clear();
        auto next = makeLoaded(w);
        w.h.runSeconds(0.6);
        EXPECT_EQ(w.names(), std::vector<std::string>{cap > 0.0 ? "failed: No fill (frequency cap)" : "loaded"});
        if (cap == 0.0) continue;
        w.h.runSeconds(cap - 4.5);
        w.arrivals.clear();
        auto still = makeLoaded(w);
        w.h.runSeconds(0.6);  // answered just inside the cap
        EXPECT_EQ(w.names(), std::vector<std::string>{"failed: No fill (frequency cap)"});
        w.arrivals.clear();
        auto later = makeLoaded(w);
        w.h.runSeconds(0.6);
        EXPECT_EQ(w.names(), std::vector<std::string>{"loaded"});
        EXPECT_TRUE(later->show());
        EXPECT_FALSE(early->show()) << "one shown again starts the cap again";
    }
}
