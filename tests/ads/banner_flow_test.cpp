// The orchestrator's banner states: prepared at first activation without a
// request, requested by ShowBanner, displayed at the top once loaded, and
// taken down by HideBanner only once it logged an impression.
#include "ads_fixture.h"

using namespace test;
using adnet::Answer;

// Each case plays on a fresh world whose first frame has run and whose log was then cleared, so
// the expected log holds only what the play function caused. The view made at first activation is
// still counted.
TEST(OrchestratorBanner, StateTable) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::function<void(AdsWorld&)> play;
        std::vector<std::string> log;
        std::vector<bool> disposed;  // per banner view made, the first activation's first
        int requests;                // load requests over all views
        bool onScreen;
        // Set by a load and not cleared by a later hide, so it can be true with nothing on screen.
        bool isBannerLoaded;
        // Follows the impression and not the display: a banner that loaded without logging one is
        // on screen while this is false.
        bool isBannerShown;
    };
    const auto showAndWait = [](AdsWorld& w) {
        w.ads().ShowBanner();
        // Enough frames for an immediate answer to arrive and then for its impression, which the
        // fixture gives no delay.
        w.h.step(3);
    };
    const std::vector<Case> cases = {
        {"prepared at first activation, nothing requested",
         {},
         [](AdsWorld& w) { w.h.step(3); },
         {},
         {false},
         0,
         false,
         false,
         false},
        {"shown: displayed at the top, then its impression",
         {Answer::filled()},
         showAndWait,
         {"Banner loaded.", "Banner logged impression."},
         {false},
         1,
         true,
         true,
         true},
        {"failed load stays without display",
         {Answer::failed("No fill")},
         showAndWait,
         {"Banner failed to load with error: No fill"},
         {false},
         1,
         false,
         false,
         false},
        {"hide before any load prepares a fresh view and requests nothing",
         {},
         [](AdsWorld& w) {
             // With neither flag set the first view is replaced without being disposed, hence two
             // views and no disposal. "Loading Banner..." is logged although no request is made.
             w.ads().HideBanner();
             w.h.step(2);
         },
         {"Loading Banner..."},
         {false, false},
         0,
         false,
         false,
         false},
        {"hide while still loading drops the view; its load shows the fresh one, which has none",
         {Answer::filled(0.5)},
         [](AdsWorld& w) {
             // The answer takes 0.5 s, so the hide comes before it. The replaced view is not
             // disposed and its load still arrives, setting the loaded flag, while the view then
             // told to show is the new and empty one.
             w.ads().ShowBanner();
             w.ads().HideBanner();
             w.h.runSeconds(1.0);
         },
         {"Loading Banner...", "Banner loaded."},
         {false, false},
         1,
         false,
         true,
         false},
        {"hide once it logged an impression disposes it and prepares another",
         {Answer::filled()},
         [&](AdsWorld& w) {
             showAndWait(w);
             // No frame follows, so the disposal, the new view and the log line must all happen
             // inside HideBanner().
             w.ads().HideBanner();
         },
         {"Banner loaded.", "Banner logged impression.", "Loading Banner..."},
         {true, false},
         1,
         false,
         true,
         true},
        {"hide when loaded without an impression leaves it on screen",
         {Answer::filled().withoutImpression()},
         [&](AdsWorld& w) {
             showAndWait(w);
             // Without an impression this call has no effect at all: no log line, no new view, and
             // the banner stays up.
             w.ads().HideBanner();
         },
         {"Banner loaded."},
         {false},
         1,
         true,
         true,
         false},
        {"the flags stay set: every later hide disposes the current view",
         {Answer::filled()},
         [&](AdsWorld& w) {
             showAndWait(w);
             w.ads().HideBanner();
             // The second call meets a replacement that never loaded, but both flags are still
             // true from the first banner. It is disposed as well and a third view is made, with
             // the request count still at 1.
             w.ads().HideBanner();
         },
         {"Banner loaded.", "Banner logged impression.", "Loading Banner...", "Loading Banner..."},
         {true, true, false},
         1,
         false,
         true,
         true},
        {"clicked",
         {Answer::filled()},
         [&](AdsWorld& w) {
             showAndWait(w);
             w.banner->clickBanner();
             w.h.step();
         },
         {"Banner loaded.", "Banner logged impression.", "Banner clicked."},
         {false},
         1,
         true,
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        // Has to come before start(), which builds the networks from these settings.
        w.settings.banner.answers = c.answers;
        w.start();
        c.play(w);
        EXPECT_EQ(w.messages(), c.log);
        // Disposed views stay in this list, so it gives the whole history of the case in the order
        // the views were made.
        const auto& views = w.banner->bannerViews();
        std::vector<bool> disposed;
        int requests = 0;
        for (const auto& v : views) {
            disposed.push_back(v.disposed);
            requests += v.requests;
            EXPECT_EQ(v.height, 50);
        }
        EXPECT_EQ(disposed, c.disposed);
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(w.banner->bannerShownAtTop(), c.onScreen);
        EXPECT_EQ(w.ads().isBannerLoaded, c.isBannerLoaded);
        EXPECT_EQ(w.ads().isBannerShown, c.isBannerShown);
        // Holds for cases that never display a banner too, so the position does not depend on a
        // load.
        EXPECT_EQ(w.ads().currentAdViewPosition, adnet::AdPosition::Top);
    }
}
