// The orchestrator's interstitial states: requested at first activation,
// loaded, shown, closed (the next one requested at once), failed (retried only
// at the next show), shown while loading, and its screen destroyed unclosed.
#include "ads_fixture.h"

using namespace test;
using adnet::Answer;
using adnet::InterstitialEnding;

// The first interstitial is requested during start(), before the play function runs, and takes the
// first answer. If that answer has no delay its load message falls before the log is cleared,
// which is why several logs open with the impression.
TEST(OrchestratorInterstitial, StateTable) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;  // for the interstitial requests, in order
        std::function<void(AdsWorld&)> play;
        std::vector<std::string> log;  // everything logged after start-up
        int created;                   // interstitials made, the first activation's included
        bool isLoaded;
        // True from a close until the next interstitial has loaded, so a case whose replacement
        // arrives in time ends with false.
        bool didClose;
        bool firstDisposed;
    };
    const auto show = [](AdsWorld& w) { w.ads().ShowInterstitial(); };
    const std::vector<Case> cases = {
        {"first activation requests one",
         {Answer::filled(0.5)},
         [](AdsWorld& w) { w.h.runSeconds(0.6); },
         {"Interstitial ad loaded."},
         1,
         true,
         false,
         false},
        {"show while loading requests a further one",
         {Answer::filled(1.0), Answer::filled(1.0)},
         [&](AdsWorld& w) {
             // Nothing is loaded yet, so the call requests a second interstitial and shows
             // neither. The first is not cancelled or disposed: both answers arrive after about 1
             // s and each logs a load.
             show(w);
             w.h.runSeconds(1.2);
         },
         {"Ad not loaded. Trying to load it.", "Loading interstitial ad...", "Interstitial ad loaded.",
          "Interstitial ad loaded."},
         2,
         true,
         false,
         false},
        {"failed load is retried only at the next show",
         {Answer::failed("No fill", 0.5), Answer::filled()},
         [&](AdsWorld& w) {
             // The failure comes at 0.5 s and the rest of the 3 s passes without a loading
             // message, which proves there is no retry on a timer. The show then makes the second
             // request.
             w.h.runSeconds(3.0);
             show(w);
             w.h.step();
         },
         {"Interstitial ad failed to load with error: No fill", "Ad not loaded. Trying to load it.",
          "Loading interstitial ad...", "Interstitial ad loaded."},
         2,
         true,
         false,
         false},
        {"closing it requests the next at once",
         {Answer::filled(), Answer::filled()},
         [&](AdsWorld& w) {
             w.h.step();
             show(w);
             w.h.step();
             // Ends the display by hand before its 1 s is up. The close disposes the first
             // interstitial and requests the second, whose immediate load sets isLoaded and clears
             // didClose within the two frames below.
             EXPECT_TRUE(w.banner->closeInterstitial());
             w.h.step(2);
         },
         {"Interstitial ad logged impression.", "Interstitial ad did close.", "Loading interstitial ad...",
          "Interstitial ad loaded."},
         2,
         true,
         false,
         true},
        {"pause and resume: the second call comes before the next one loaded",
         {Answer::filled(), Answer::filled(1.0), Answer::filled(1.0)},
         [&](AdsWorld& w) {
             w.h.step();
             show(w);  // pause
             w.h.step();
             w.banner->closeInterstitial();
             w.h.step();
             // The replacement requested at the close needs 1 s and has had about one frame, so
             // this call shows nothing and requests yet another. That makes three: one from
             // activation, one from the close and one from here.
             show(w);  // resume
             w.h.step();
         },
         {"Interstitial ad logged impression.", "Interstitial ad did close.", "Loading interstitial ad...",
          "Ad not loaded. Trying to load it.", "Loading interstitial ad..."},
         3,
         false,
         true,
         true},
        {"closes by itself headless after its time",
         {Answer::filled(), Answer::filled(5.0)},
         [&](AdsWorld& w) {
             w.h.step();
             show(w);
             // Past the fixture's 1 s display time but far short of the 5 s the next answer takes,
             // so the check finds the replacement still loading and didClose still true.
             w.h.runSeconds(1.2);
         },
         {"Interstitial ad logged impression.", "Interstitial ad did close.", "Loading interstitial ad..."},
         2,
         false,
         true,
         true},
        {"screen destroyed without being closed",
         {Answer::filled().endingWith(InterstitialEnding::ScreenDestroyed)},
         [&](AdsWorld& w) {
             w.h.step();
             show(w);
             // Covers the 1 s display and leaves time for a follow-up request that must not come.
             // This ending is no close: didClose stays false, the interstitial is not disposed,
             // and no replacement is made.
             w.h.runSeconds(3.0);
         },
         {"Interstitial ad logged impression.", "Interstitial activity destroyed without being closed first.",
          "Game should resume."},
         1,
         false,
         false,
         false},
        {"clicked while showing",
         {Answer::filled()},
         [&](AdsWorld& w) {
             w.h.step();
             show(w);
             w.h.step();
             // A click neither closes the interstitial nor requests another. isLoaded is false at
             // the end because the show cleared it, not because of the click.
             w.banner->clickInterstitial();
             w.h.step();
         },
         {"Interstitial ad logged impression.", "Interstitial ad clicked."},
         1,
         false,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        w.settings.interstitial.answers = c.answers;
        w.start();
        c.play(w);
        EXPECT_EQ(w.messages(), c.log);
        const auto& made = w.banner->interstitials();
        // Stops the case on a wrong count, since the last check reads the first entry.
        ASSERT_EQ(made.size(), static_cast<std::size_t>(c.created));
        for (const auto& r : made) EXPECT_EQ(r.requests, 1) << "each one is requested once, when made";
        EXPECT_EQ(w.ads().isLoaded, c.isLoaded);
        EXPECT_EQ(w.ads().didClose, c.didClose);
        EXPECT_EQ(made[0].disposed, c.firstDisposed);
    }
}

TEST(OrchestratorInterstitial, ShowsOnlyTheLoadedOneAndClearsIsLoaded) {
    AdsWorld w;
    w.start();
    w.h.step();
    ASSERT_TRUE(w.ads().isLoaded);
    w.ads().ShowInterstitial();
    // Checked before any frame runs: the flag is cleared inside the call, so a second call in the
    // same frame would find nothing loaded and request an interstitial instead of showing this one
    // twice.
    EXPECT_FALSE(w.ads().isLoaded);
    EXPECT_TRUE(w.banner->interstitialShowing());
    EXPECT_EQ(w.banner->interstitials().at(0).shows, 1);
    // The next request waits for the close, or for a show that finds nothing loaded.
    EXPECT_EQ(w.banner->interstitials().size(), 1u) << "showing requests nothing";
}
