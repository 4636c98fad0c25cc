// Banner views of the offline network: scripted and configured answers in
// real time, display and impression, clicks, dispose, and delivery through
// the attached object in the events phase.
#include "adnet_fixture.h"

#include "engine/data/registry.h"

using namespace test;
using adnet::AdPosition;
using adnet::AdSize;
using adnet::Answer;

namespace {

class FrameMarker : public engine::Component {
public:
    static std::vector<std::string>* journal;
    void onUpdate() override { journal->push_back("update"); }
};
std::vector<std::string>* FrameMarker::journal = nullptr;

class BannerViewTest : public AdnetTest {
protected:
    std::shared_ptr<adnet::BannerView> makeView() {
        auto view = banner->createBannerView("placement-1", AdSize::BannerHeight50);
        view->attachTo(*host);
        view->onLoaded = note("loaded");
        view->onFailed = [this](const std::string& e) { note("failed: " + e)(); };
        view->onImpression = note("impression");
        view->onClicked = note("clicked");
        return view;
    }
};

}  // namespace

TEST_F(BannerViewTest, AnswersComeFromTheScriptThenTheSettingsAfterTheirDelaysInRealTime) {
    settings.banner.answers = {Answer::filled(0.5)};  // scripted in the file
    settings.banner.answer = Answer::failed("No fill", 0.25);
    start();
    banner->queueBannerAnswer(Answer::failed("Timeout"));  // scripted by the test, after the file's
    h.world().time().timeScale = 0.0f;                     // paused: ads still run on real time
    auto view = makeView();
    for (int i = 0; i < 4; ++i) view->loadAd();
    EXPECT_TRUE(arrivals.empty()) << "callbacks never run inside the call";

    h.runSeconds(1.0);
    struct Expected {
        const char* what;
        double earliest;
    };
    const Expected expected[] = {
        {"failed: Timeout", 0.0}, {"failed: No fill", 0.25}, {"failed: No fill", 0.25}, {"loaded", 0.5}};
    // Arrivals in time order: the zero-delay answer first, the file's slow fill last.
    ASSERT_EQ(arrivals.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(arrivals[i].what, expected[i].what);
        EXPECT_GE(arrivals[i].at, expected[i].earliest);
        EXPECT_LE(arrivals[i].at, expected[i].earliest + 3 * kStep);
    }
    EXPECT_EQ(banner->bannerViews().at(0).requests, 4);
    EXPECT_EQ(banner->bannerViews().at(0).height, 50);
    EXPECT_EQ(banner->bannerViews().at(0).placement, "placement-1");
}

TEST_F(BannerViewTest, DisplaysOnlyOnceLoadedAndLogsItsImpressionAfterTheDelay) {
    settings.banner.answer = Answer::filled(0.0);
    settings.banner.impressionDelay = 0.5;
    start();
    auto view = makeView();
    EXPECT_FALSE(view->show(AdPosition::Top)) << "nothing loaded yet";
    EXPECT_FALSE(banner->bannerShown());

    view->loadAd();
    h.step();
    ASSERT_EQ(names(), std::vector<std::string>{"loaded"});
    const double shownAt = h.world().time().unscaledTime;
    EXPECT_TRUE(view->show(AdPosition::Top));
    EXPECT_TRUE(banner->bannerShownAtTop());
    h.runSeconds(1.0);
    ASSERT_EQ(names(), (std::vector<std::string>{"loaded", "impression"}));
    EXPECT_GE(arrivalOf("impression") - shownAt, 0.5);

    EXPECT_TRUE(banner->clickBanner());
    h.step();
    EXPECT_EQ(names().back(), "clicked");

    view->dispose();
    EXPECT_FALSE(banner->bannerShown());
    EXPECT_FALSE(banner->clickBanner());
    EXPECT_TRUE(banner->bannerViews().at(0).disposed);
}

TEST_F(BannerViewTest, AnAnswerWithoutImpressionNeverLogsOne) {
    start();
    banner->queueBannerAnswer(Answer::filled().withoutImpression());
    auto view = makeView();
    view->loadAd();
    h.step();
    EXPECT_TRUE(view->show(AdPosition::Bottom));
    h.runSeconds(3.0);
    EXPECT_EQ(names(), std::vector<std::string>{"loaded"});
    EXPECT_TRUE(banner->bannerShown());
    EXPECT_FALSE(banner->bannerShownAtTop());
}

TEST_F(BannerViewTest, DisposedViewDeliversNothingMoreAndDroppedViewStaysOnScreen) {
    start();
    banner->queueBannerAnswer(Answer::filled(0.5));
    auto disposed = makeView();
    disposed->loadAd();
    disposed->dispose();
    disposed->loadAd();  // ignored
    h.runSeconds(1.0);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_EQ(banner->bannerViews().at(0).requests, 1);

    // A view the game lets go of without disposing is still on screen, like a native one.
    banner->queueBannerAnswer(Answer::filled());
    auto dropped = makeView();
    dropped->loadAd();
    h.step();
    dropped->show(AdPosition::Top);
    dropped.reset();
    h.runSeconds(2.0);
    EXPECT_TRUE(banner->bannerShownAtTop());
    EXPECT_EQ(names(), (std::vector<std::string>{"loaded", "impression"}));
}

TEST_F(BannerViewTest, CallbacksRunInTheEventsPhaseThroughTheAttachedObjectOnly) {
    settings.banner.answer = Answer::filled(0.0);
    start();
    std::vector<std::string> journal;
    FrameMarker::journal = &journal;
    host->addComponent<FrameMarker>();
    h.step();
    journal.clear();

    auto view = makeView();
    view->onLoaded = [&] { journal.push_back("loaded"); };
    view->loadAd();
    h.step();
    // Posted events run before the frame's per-frame steps.
    EXPECT_EQ(journal, (std::vector<std::string>{"loaded", "update"}));

    // Answers that come due once their object is gone are dropped; so are
    // those of a view that was never attached.
    auto& other = h.world().createObject("Other");
    adnet::AdNetworkPump::on(other);
    banner->queueBannerAnswer(Answer::filled(0.2));
    banner->queueBannerAnswer(Answer::filled(0.2));
    auto orphan = makeView();
    orphan->loadAd();
    auto unattached = banner->createBannerView("loose", AdSize::BannerHeight50);
    unattached->onLoaded = note("unattached loaded");
    unattached->loadAd();
    h.world().remove(host);
    h.runSeconds(1.0);
    EXPECT_NEAR(banner->now(), h.world().time().unscaledTime, 1e-9) << "the other pump drives on";
    EXPECT_TRUE(arrivals.empty());
}
