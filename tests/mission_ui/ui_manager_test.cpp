// The mission screens: the screen states, the back key, result panels, leaving
// the mission, and the ads asked for at each event.
#include "harness.h"

#include "ads/morlend_ads.h"
#include "audio/audio_manager.h"
#include "mission_ui/ui_manager.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

// Writes every video shown to the log, so one journal holds the order of all
// ad requests ("Ad not loaded. Trying to load it." marks an interstitial request).
class LoggingVideo : public adnet::VideoNetwork {
public:
    // Shares ownership of inner but only refers to log, so the log has to outlive this object.
    LoggingVideo(std::shared_ptr<adnet::VideoNetwork> inner, engine::Log& log) : inner_(std::move(inner)), log_(log) {}
    void setMetaData(const adnet::MetaData& m) override { inner_->setMetaData(m); }
    bool isSupported() const override { return inner_->isSupported(); }
    void initialize(const std::string& id, bool test) override { inner_->initialize(id, test); }
    bool isInitialized() const override { return inner_->isInitialized(); }
    bool isReady(const std::string& p) const override { return inner_->isReady(p); }
    void show(const std::string& p, adnet::ShowOptions o) override {
        // Logged before the call is passed on, so a request counts whatever inner makes of it.
        // ads() looks for this prefix.
        log_.info("test: video " + p);
        inner_->show(p, std::move(o));
    }
    void update(double s) override { inner_->update(s); }

private:
    std::shared_ptr<adnet::VideoNetwork> inner_;
    engine::Log& log_;
};

struct Screens {
    Harness h{{}, testDataDir() / "mission_ui_content"};
    // The networks go in before Boot loads, so the game's own startup already meets them. The
    // mission then gets one frame to reach its briefing, and the log is cleared last so that
    // requests made during startup do not count in a test.
    Screens() {
        adnet::Settings settings;
        settings.interstitial.answer = adnet::Answer::filled(1e6);  // requested, never loaded
        settings.video.readyDelay = 0.0;
        auto video =
            std::make_shared<LoggingVideo>(std::make_shared<adnet::OfflineVideoNetwork>(settings.video), h.log());
        adnet::installNetworks(
            std::make_shared<adnet::Networks>(std::make_shared<adnet::OfflineBannerNetwork>(settings), video));
        h.loadScene("Boot");
        h.step(2);  // the orchestrator marks itself to survive at first activation; videos get ready
        h.loadScene("Mission");
        h.step();
        h.captured().clear();
    }
    // The body runs before the member h is destroyed, so the networks are reset while the log that
    // LoggingVideo refers to still exists.
    ~Screens() { adnet::resetNetworks(); }
    // Instance is looked up at each call rather than kept, so tests can go on using ui() after the
    // mission scene has been reloaded, as NextMissionStopsAtNine does.
    UIManager& ui() { return *UIManager::Instance; }
    bool shown(const std::string& path) { return h.object(path).activeSelf(); }
    float timeScale() { return h.world().time().timeScale; }
    // The ads asked for since the log was last cleared, in order.
    std::vector<std::string> ads() {
        // An interstitial is matched by its whole message, a video by its prefix, since the
        // placement name follows it. Entries keep log order, so tests can compare the sequence of
        // requests and not just their number.
        std::vector<std::string> out;
        for (const auto& e : h.captured().entries()) {
            if (e.message == "Ad not loaded. Trying to load it.") out.push_back("interstitial");
            if (e.message.starts_with("test: video")) out.push_back("video");
        }
        return out;
    }
    void back() {
        // The press is acted on during a frame, so back() always includes one step; whatever it
        // triggers has happened by the time it returns.
        h.press("Escape");
        h.step();
    }
};

// Filled by position, in stateOf and in each expected row, so swapping two of the bools still
// compiles and silently tests the wrong thing. pausePanel and pause are separate facts: after
// PauseButton the panel is up while the flag stays down.
struct State {
    bool objective, pausePanel, complete, failed, cf;
    float timeScale;
    bool pause;
};

State stateOf(Screens& s) {
    return {s.shown("Canvas/ObjectivePanel"),
            s.shown("Canvas/Pause"),
            s.shown("Canvas/LevelComplete"),
            s.shown("Canvas/LevelFailed"),
            s.shown("Canvas/Controls"),
            s.timeScale(),
            s.ui().paused()};
}

void expectState(Screens& s, const State& want, const std::string& where) {
    // Read once, so that all the comparisons describe the same moment. They are EXPECTs, so one
    // run reports every field that differs, and where names the case because the failing line is
    // the same for all callers.
    const State got = stateOf(s);
    EXPECT_EQ(got.objective, want.objective) << where << ": objective panel";
    EXPECT_EQ(got.pausePanel, want.pausePanel) << where << ": pause panel";
    EXPECT_EQ(got.complete, want.complete) << where << ": level-complete panel";
    EXPECT_EQ(got.failed, want.failed) << where << ": level-failed panel";
    EXPECT_EQ(got.cf, want.cf) << where << ": touch controls";
    EXPECT_FLOAT_EQ(got.timeScale, want.timeScale) << where << ": time scale";
    EXPECT_EQ(got.pause, want.pause) << where << ": pause flag";
}

}  // namespace

TEST(MissionScreens, ScreenStates) {
    struct Case {
        const char* state;
        std::function<void(Screens&)> enter;
        State expected;
    };
    const Case cases[] = {
        {"briefing", [](Screens&) {}, {true, false, false, false, true, 1.0f, false}},
        {"playing",
         [](Screens& s) { s.ui().ObjectPannelOKBtnClick(); },
         {false, false, false, false, true, 1.0f, false}},
        {"paused by back key",
         [](Screens& s) {
             s.ui().ObjectPannelOKBtnClick();
             s.back();
         },
         {false, true, false, false, false, 0.0f, true}},
        {"paused by button",
         [](Screens& s) {
             s.ui().ObjectPannelOKBtnClick();
             // Unlike the back key, the button leaves the touch controls showing and the flag
             // down; it shares only the panel and the stopped time.
             s.ui().PauseButton();
         },
         {false, true, false, false, true, 0.0f, false}},
        {"complete",
         [](Screens& s) {
             s.ui().ObjectPannelOKBtnClick();
             s.ui().OnLevelCompletePannelShow();
             // Needed because the complete panel arrives a frame after the request; the failed
             // case below has no step because its panel is up when the call returns.
             s.h.step();
         },
         {false, true, true, false, false, 0.0f, true}},
        {"failed",
         [](Screens& s) {
             s.ui().ObjectPannelOKBtnClick();
             s.ui().OnLevelFailedPannelShow();
         },
         {false, true, false, true, false, 0.0f, true}},
        {"complete from briefing",
         [](Screens& s) {
             // The briefing is not closed first, and the result does not close it either: the
             // objective panel stays up along with the other two.
             s.ui().OnLevelCompletePannelShow();
             s.h.step();
         },
         {true, true, true, false, false, 0.0f, true}},
    };
    for (const Case& c : cases) {
        // A fresh mission for each row, so no panel, flag or time scale carries over from the row
        // before.
        Screens s;
        c.enter(s);
        expectState(s, c.expected, c.state);
    }
}

TEST(MissionScreens, LevelCompletePanelComesOneFrameLater) {
    Screens s;
    s.ui().OnLevelCompletePannelShow();
    EXPECT_FALSE(s.shown("Canvas/LevelComplete"));
    // Time still runs in the frame of the request; it stops only when the panel comes.
    EXPECT_FLOAT_EQ(s.timeScale(), 1.0f);
    s.h.step();
    EXPECT_TRUE(s.shown("Canvas/LevelComplete"));
}

TEST(MissionScreens, BackKeyToggles) {
    Screens s;
    s.ui().ObjectPannelOKBtnClick();
    s.back();
    expectState(s, {false, true, false, false, false, 0.0f, true}, "first press");
    s.back();
    expectState(s, {false, false, false, false, true, 1.0f, false}, "second press");
    // One line for each press, pausing or resuming; the OK click before them adds none.
    EXPECT_EQ(s.h.captured().count("Clicked"), 2u);
}

TEST(MissionScreens, BackKeyOnAResultScreenResumesBehindThePanel) {
    Screens s;
    s.ui().ObjectPannelOKBtnClick();
    s.ui().OnLevelFailedPannelShow();
    // The failed screen has already raised the pause flag, so this press takes the resume path:
    // time and controls come back, while the result panel is left standing.
    s.back();
    expectState(s, {false, false, false, true, true, 1.0f, false}, "resumed");
    s.back();
    expectState(s, {false, true, false, true, false, 0.0f, true}, "paused again");
}

TEST(MissionScreens, PauseButtonThenBackKeyPausesAgain) {
    Screens s;
    s.ui().ObjectPannelOKBtnClick();
    s.ui().PauseButton();
    // The back key goes by the flag, not by the time scale or the panel. PauseButton left the flag
    // down, so this press pauses once more and raises it; only the next one resumes.
    s.back();
    expectState(s, {false, true, false, false, false, 0.0f, true}, "back after pause button");
    s.back();
    expectState(s, {false, false, false, false, true, 1.0f, false}, "second back");
}

// The on-screen Resume ends every kind of pause as the back key's resume
// does: the touch controls back, the flag down, time running, and no ad; so
// the next back press pauses again.
TEST(MissionScreens, ResumeEndsAnyPauseAsTheBackKeyDoes) {
    const std::pair<const char*, std::function<void(Screens&)>> pauses[] = {
        {"back key", [](Screens& s) { s.back(); }},
        {"pause button", [](Screens& s) { s.ui().PauseButton(); }},
        {"back key after pause button",
         [](Screens& s) {
             s.ui().PauseButton();
             s.back();
         }},
        {"app switch",
         [](Screens& s) {
             // No frame is stepped between leaving and returning, so the pause must take hold
             // within the call itself.
             s.h.world().setApplicationPaused(true);
             s.h.world().setApplicationPaused(false);
         }},
    };
    for (const auto& [how, pause] : pauses) {
        Screens s;
        s.ui().ObjectPannelOKBtnClick();
        pause(s);
        // Pausing with the back key asks for an interstitial; clearing here leaves only what
        // Resume asks for.
        s.h.captured().clear();
        s.ui().OnGameResume();
        expectState(s, {false, false, false, false, true, 1.0f, false}, std::string(how) + ", then Resume");
        EXPECT_EQ(s.ads(), std::vector<std::string>{}) << how;
        // Shows that Resume really lowered the flag: had it stayed up, this press would resume
        // instead of pausing.
        s.back();
        expectState(s, {false, true, false, false, false, 0.0f, true}, std::string(how) + ", Resume, then back");
    }
}

TEST(MissionScreens, ObjectivePanelShowsTheChosenMissionAndLeavesTheTimeScale) {
    Screens s;
    s.ui().playerData->levelChosen = 4;
    // Stopped by hand so that two things can be told apart: showing the objective leaves the 0
    // alone, while the OK handler sets it back to 1.
    s.h.world().time().timeScale = 0.0f;
    s.ui().OnObjectivePannelShow();
    EXPECT_EQ(s.h.text("Canvas/ObjectivePanel/Label"), "m4");
    EXPECT_FLOAT_EQ(s.timeScale(), 0.0f);
    s.h.click("Canvas/ObjectivePanel/OK");  // hidden: not clickable
    s.ui().ObjectPannelOKBtnClick();
    EXPECT_FLOAT_EQ(s.timeScale(), 1.0f);
    EXPECT_TRUE(s.h.captured().contains("click"));
}

TEST(MissionScreens, SkipShowsTheControlsHidesTheIntroAndShowsTheObjective) {
    Screens s;
    // Closing the panel and hiding the controls first means that Skip itself has to bring both
    // back.
    s.ui().ObjectPannelOKBtnClick();
    s.h.object("Canvas/Controls").setActive(false);
    s.ui().Skip();
    EXPECT_TRUE(s.shown("Canvas/Controls"));
    for (int i = 1; i <= 10; ++i) EXPECT_FALSE(s.shown("Canvas/Intro" + std::to_string(i))) << i;
    EXPECT_TRUE(s.shown("Canvas/ObjectivePanel"));
}

TEST(MissionScreens, EveryCompletionRequestRaisesUnlockedByOne) {
    Screens s;
    // The record may start with any value, so the test measures the rise: two requests give before
    // + 2, with no check that the mission was already won, and a failure adds nothing.
    const int before = s.ui().playerData->levelUnlocked;
    s.ui().OnLevelCompletePannelShow();
    s.h.step();
    s.ui().OnLevelCompletePannelShow();  // a second win in the same visit
    s.h.step();
    EXPECT_EQ(s.ui().playerData->levelUnlocked, before + 2);
    s.ui().OnLevelFailedPannelShow();
    EXPECT_EQ(s.ui().playerData->levelUnlocked, before + 2);
}

TEST(MissionScreens, NextMissionStopsAtNine) {
    // An ordinary step, the last step up, and the cap: 3 gives 4, 8 gives 9, 9 stays 9.
    // levelUnlocked is held at 1 to show that moving on neither depends on it nor raises it.
    for (auto [from, to] : {std::pair{3, 4}, std::pair{8, 9}, std::pair{9, 9}}) {
        Screens s;
        s.ui().playerData->levelChosen = from;
        s.ui().playerData->levelUnlocked = 1;
        s.ui().tempPaue();
        s.ui().OnNextLevel();
        // Checked before any step: time and the chosen mission are set within the call.
        EXPECT_FLOAT_EQ(s.timeScale(), 1.0f);
        EXPECT_EQ(s.ui().playerData->levelChosen, to);
        EXPECT_EQ(s.ui().playerData->levelUnlocked, 1);
        s.h.step(2);  // reloaded; the new briefing shows the next mission
        EXPECT_EQ(s.h.world().activeSceneName(), "Mission");
        EXPECT_EQ(s.h.text("Canvas/ObjectivePanel/Label"), std::string("m").append(std::to_string(to)));
        EXPECT_FALSE(s.ui().paused());
    }
}

TEST(MissionScreens, AdsAskedForAtEachEvent) {
    using Ads = std::vector<std::string>;
    struct Case {
        const char* event;
        std::function<void(Screens&)> act;
        // atOnce is what has been asked for when act returns, nextFrame what one more step adds.
        // Completion splits over the two, its video at once and its interstitial with the panel a
        // frame later, while failure asks for both in the call, video first.
        Ads atOnce;
        Ads nextFrame;
    };
    const Case cases[] = {
        {"back key", [](Screens& s) { s.back(); }, {"interstitial"}, {}},
        {"mission complete", [](Screens& s) { s.ui().OnLevelCompletePannelShow(); }, {"video"}, {"interstitial"}},
        {"mission failed", [](Screens& s) { s.ui().OnLevelFailedPannelShow(); }, {"video", "interstitial"}, {}},
        {"main menu", [](Screens& s) { s.ui().OnMainMenuButtonClick(); }, {"video"}, {}},
        {"restart", [](Screens& s) { s.ui().OnRestartLevel(); }, {"video"}, {}},
        {"restart without music", [](Screens& s) { s.ui().RestartLevel(); }, {"video"}, {}},
        {"next mission", [](Screens& s) { s.ui().OnNextLevel(); }, {}, {}},
        {"pause button, resume, OK, skip",
         [](Screens& s) {
             s.ui().PauseButton();
             s.ui().OnGameResume();
             s.ui().ObjectPannelOKBtnClick();
             s.ui().Skip();
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        Screens s;
        c.act(s);
        EXPECT_EQ(s.ads(), c.atOnce) << c.event;
        // Without this the second list would repeat the first.
        s.h.captured().clear();
        s.h.step();
        EXPECT_EQ(s.ads(), c.nextFrame) << c.event << " (next frame)";
    }
}

TEST(MissionScreens, OnlyOnRestartLevelRestartsTheMusic) {
    for (bool withMusic : {true, false}) {
        Screens s;
        AudioManager& audio = *AudioManager::Instance;
        audio.PlaySingleBg(audio.MainMenuClip, 100.0f, true);  // the menu's music plays on
        s.h.step(30);
        // Both operands are void calls, which the conditional operator allows; only the chosen one
        // runs.
        withMusic ? s.ui().OnRestartLevel() : s.ui().RestartLevel();
        engine::AudioSource& music = *audio.SoundSource;
        // Read before the next step, so the music has changed, or been left alone, by the time the
        // call returns. The scene check below shows that both variants still restart the mission.
        EXPECT_EQ(music.playingClip()->name, withMusic ? "background_music" : "main_menu");
        s.h.step();
        EXPECT_EQ(s.h.world().activeSceneName(), "Mission");
    }
}

TEST(MissionScreens, MainMenuKeepsTheMissionRunningUntilTheMenuReplacesIt) {
    Screens s;
    s.ui().tempPaue();
    s.ui().OnMainMenuButtonClick();
    EXPECT_FLOAT_EQ(s.timeScale(), 1.0f);
    EXPECT_EQ(s.h.world().activeSceneName(), "Mission");
    // The menu does not replace the mission within the call. The 1 ms sleep lets real time pass
    // along with the frames, and the limit turns a menu that never arrives into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 600 && s.h.world().activeSceneName() == "Mission"; ++i) {
        s.h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(s.h.world().activeSceneName(), "MainMenu");
    EXPECT_FLOAT_EQ(s.timeScale(), 1.0f);
}

// Leaving the app pauses whatever the mission was doing and asks for no ad,
// going or coming back; the player returns to the pause panel.
TEST(MissionScreens, LeavingTheAppPausesWithoutAnAd) {
    const std::pair<const char*, std::function<void(Screens&)>> before[] = {
        {"briefing", [](Screens&) {}},
        {"playing", [](Screens& s) { s.ui().ObjectPannelOKBtnClick(); }},
        {"paused by back key",
         [](Screens& s) {
             s.ui().ObjectPannelOKBtnClick();
             s.back();
         }},
        {"paused by button",
         [](Screens& s) {
             s.ui().ObjectPannelOKBtnClick();
             s.ui().PauseButton();
         }},
        {"resumed behind a result panel",
         [](Screens& s) {
             s.ui().ObjectPannelOKBtnClick();
             s.ui().OnLevelFailedPannelShow();
             s.back();
         }},
    };
    for (const auto& [state, enter] : before) {
        Screens s;
        enter(s);
        // Noted before leaving, because the pause must keep these two panels as they were;
        // everything else has one fixed result whatever the state before.
        const bool objective = s.shown("Canvas/ObjectivePanel"), failed = s.shown("Canvas/LevelFailed");
        s.h.captured().clear();
        s.h.world().setApplicationPaused(true);
        // Several frames on each side, so that an ad asked for a frame late, as completion does,
        // would be caught too.
        s.h.step(3);
        s.h.world().setApplicationPaused(false);
        s.h.step(3);
        expectState(s, {objective, true, false, failed, false, 0.0f, true}, std::string(state) + ": away and back");
        EXPECT_EQ(s.ads(), std::vector<std::string>{}) << state;
        // Leaving raised the flag even where PauseButton had left it down, and did not toggle it
        // where the back key had raised it, so one press resumes from every state.
        s.back();
        EXPECT_FLOAT_EQ(s.timeScale(), 1.0f) << state << ": back resumes";
    }
}
