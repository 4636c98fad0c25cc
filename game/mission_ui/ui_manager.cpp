/*
 * Drives the mission's panels, the world's time scale and the scene loads that leave or repeat a
 * mission. The briefing panel comes up at the start, and its OK button sets time running. The back
 * key and both result panels go through PauseMenu, which asks for an ad and then toggles between
 * enterPause and leavePause on the `pause` flag. The chosen mission number lives in playerData,
 * outside the scene, and picks the objective text from ObjectiveHandler.
 */
#include "mission_ui/ui_manager.h"

#include "ads/morlend_ads.h"
#include "audio/audio_clips_source.h"
#include "audio/audio_manager.h"
#include "mission_ui/mission_news.h"
#include "mission_ui/objective_handler.h"

#include "engine/services/log.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "touch/virtual_buttons.h"

engine::Ref<UIManager> UIManager::Instance;

void UIManager::describe(engine::TypeBuilder<UIManager>& t) {
    // The fields marked required are dereferenced below without a test. The three optional panels
    // are not used here.
    t.field("playerData", &UIManager::playerData)
        .required()
        .field("ObjectivePannel", &UIManager::ObjectivePannel)
        .required()
        .field("LevelCompletePannel", &UIManager::LevelCompletePannel)
        .required()
        .field("LevelFailedPannel", &UIManager::LevelFailedPannel)
        .required()
        .field("PausePannel", &UIManager::PausePannel)
        .required()
        .field("AchivementPannel", &UIManager::AchivementPannel)
        .field("InventoryPannel", &UIManager::InventoryPannel)
        .field("WatchVideoPannel", &UIManager::WatchVideoPannel)
        .field("cf", &UIManager::cf)
        .required()
        .field("intro1", &UIManager::intro1)
        .required("Skip hides all ten")
        .field("intro2", &UIManager::intro2)
        .required("Skip hides all ten")
        .field("intro3", &UIManager::intro3)
        .required("Skip hides all ten")
        .field("intro4", &UIManager::intro4)
        .required("Skip hides all ten")
        .field("intro5", &UIManager::intro5)
        .required("Skip hides all ten")
        .field("intro6", &UIManager::intro6)
        .required("Skip hides all ten")
        .field("intro7", &UIManager::intro7)
        .required("Skip hides all ten")
        .field("intro8", &UIManager::intro8)
        .required("Skip hides all ten")
        .field("intro9", &UIManager::intro9)
        .required("Skip hides all ten")
        .field("intro10", &UIManager::intro10)
        .required("Skip hides all ten")
        .op("OnObjectivePannelShow", &UIManager::OnObjectivePannelShow)
        .op("ObjectPannelOKBtnClick", &UIManager::ObjectPannelOKBtnClick)
        .op("PauseMenu", &UIManager::PauseMenu)
        .op("PauseButton", &UIManager::PauseButton)
        .op("OnGamePausePannelShow", &UIManager::OnGamePausePannelShow)
        .op("OnGameResume", &UIManager::OnGameResume)
        .op("OnMainMenuButtonClick", &UIManager::OnMainMenuButtonClick)
        .op("OnRestartLevel", &UIManager::OnRestartLevel)
        .op("RestartLevel", &UIManager::RestartLevel)
        .op("OnNextLevel", &UIManager::OnNextLevel)
        .op("OnLevelCompletePannelShow", &UIManager::OnLevelCompletePannelShow)
        .op("OnLevelFailedPannelShow", &UIManager::OnLevelFailedPannelShow)
        .op("Skip", &UIManager::Skip)
        .op("tempPaue", &UIManager::tempPaue)
        .op("ShowVictory", &UIManager::ShowVictory);
}

void UIManager::onCreate() {
    // The first live instance keeps the place; a later one does not displace it.
    if (!Instance) Instance = this;
}

// Needs ObjectiveHandler::Instance, which that component records in its onCreate.
void UIManager::onStart() { OnObjectivePannelShow(); }

void UIManager::onUpdate() {
    if (touch::VirtualButtons::BackKeyDown(world())) PauseMenu();
}

// Leaving the game (another app, the home screen, a minimised window) pauses
// a mission whatever it was doing, so the player comes back to the pause
// panel. No ad: an ad asked for now would be the first thing the player sees
// on coming back, and one asked for on return would greet every switch.
void UIManager::onApplicationPause(bool paused) {
    // Calls enterPause and not PauseMenu, since a toggle would resume a mission that is already
    // paused. A second enterPause only sets the same state again.
    if (paused) enterPause();
}

void UIManager::setTimeScale(float scale) { world().time().timeScale = scale; }

void UIManager::reloadMissionScene() { world().loadScene(world().activeSceneName()); }

void UIManager::OnObjectivePannelShow() {
    ObjectivePannel->setActive(true);
    // The panel's layout matters: child 1 must carry a Text. The lookup below throws if the
    // mission number has no entry in ObjectiveDescriptions.
    auto& label = ObjectivePannel->child(1).requireComponent<engine::Text>();
    label.text =
        ObjectiveHandler::Instance->ObjectiveDescriptions.at(static_cast<std::size_t>(playerData->levelChosen));
}

void UIManager::ObjectPannelOKBtnClick() {
    log().info("click");
    // Sets time running whatever stopped it, tempPaue included. Hiding the panel is also what
    // MissionResults takes as the start of the fight.
    setTimeScale(1.0f);
    ObjectivePannel->setActive(false);
}

void UIManager::showObjectiveOnPause() {
    engine::SceneObject* label = PausePannel->find("Objective");
    engine::Text* text = label ? label->getComponent<engine::Text>() : nullptr;
    // The label is optional: without it, or without a briefing component, the pause goes ahead
    // with no text.
    if (!text || !ObjectiveHandler::Instance) return;
    // Assigned afresh on each pause, so the "Now:" line added below does not pile up over repeated
    // pauses.
    text->text =
        ObjectiveHandler::Instance->ObjectiveDescriptions.at(static_cast<std::size_t>(playerData->levelChosen));
    // Where the mission has got to, as the fight's objective line says.
    if (const MissionNews* news = world().findFirst<MissionNews>()) {
        const std::string& now = news->currentObjective();
        // currentObjective is empty when there is no objective line, and then the mission's
        // description stands alone.
        if (!now.empty()) text->text += "\nNow: " + now;
    }
}

// The ad is asked for on both halves of the toggle, on resuming as well as on pausing. The result
// panels call this too, so with `pause` false they stop time, put the touch controls away and
// bring up the pause panel along with their own.
void UIManager::PauseMenu() {
    MorlendAds::Instance->ShowInterstitial();
    log().info("Clicked");
    if (!pause) enterPause();
    else leavePause();
}

void UIManager::enterPause() {
    PausePannel->setActive(true);
    showObjectiveOnPause();
    setTimeScale(0.0f);
    cf->setActive(false);
    pause = true;
}

// Undoes each step of enterPause. The time scale goes to 1 and not to an earlier value, so a
// slower or stopped scale set before the pause is not restored.
void UIManager::leavePause() {
    cf->setActive(true);
    PausePannel->setActive(false);
    setTimeScale(1.0f);
    pause = false;
}

void UIManager::PauseButton() { OnGamePausePannelShow(); }

// Stops time and shows the panel but leaves `cf` and `pause` as they are, so paused() does not
// report this pause. OnGameResume ends it all the same, as leavePause does not look at the flag.
void UIManager::OnGamePausePannelShow() {
    PausePannel->setActive(true);
    showObjectiveOnPause();
    setTimeScale(0.0f);
}

// The on-screen Resume ends any pause as the back key does (without its ad):
// leaving `pause` set would make the next back press resume a game that is
// already running, and the next app switch find it "paused" already.
void UIManager::OnGameResume() { leavePause(); }

void UIManager::OnMainMenuButtonClick() {
    MorlendAds::Instance->ShowVideoAd();
    // A pause leaves the scale at 0, so it goes back to 1 before the menu is loaded.
    setTimeScale(1.0f);
    world().loadSceneAsync("MainMenu");
}

void UIManager::OnRestartLevel() {
    MorlendAds::Instance->ShowVideoAd();
    // The one difference from RestartLevel: the background music is started again as well.
    AudioManager::Instance->PlaySingleBg(AudioClipsSource::Instance->backgroundMusic, 100.0f, true);
    setTimeScale(1.0f);
    reloadMissionScene();
}

void UIManager::RestartLevel() {
    MorlendAds::Instance->ShowVideoAd();
    setTimeScale(1.0f);
    reloadMissionScene();
}

void UIManager::OnNextLevel() {
    playerData->levelChosen += 1;
    // 9 is the last mission number: from 8 the player goes on to 9, and from 9 the sum of 10 is
    // cut back, so mission 9 is played again. The same scene is reloaded each time; the number
    // alone tells the missions apart.
    if (playerData->levelChosen >= 9) playerData->levelChosen = 9;
    reloadMissionScene();
    setTimeScale(1.0f);
}

void UIManager::OnLevelCompletePannelShow() {
    MorlendAds::Instance->ShowVideoAd();
    startRoutine("LevelComplete", LevelComplete());
    playerData->levelUnlocked += 1;
}

// Runs as a routine so that the panel and the pause come after the wait, not within the call that
// reported the win. The panel goes up before PauseMenu stops time.
engine::Routine UIManager::LevelComplete() {
    co_await engine::waitSeconds(0.0);
    LevelCompletePannel->setActive(true);
    PauseMenu();
}

void UIManager::OnLevelFailedPannelShow() {
    MorlendAds::Instance->ShowVideoAd();
    LevelFailedPannel->setActive(true);
    PauseMenu();
}

void UIManager::Skip() {
    cf->setActive(true);
    // Walks pointers to the members, so the list holds no copies of the references. Each one must
    // be set, as an empty one would be dereferenced here.
    for (engine::Ref<engine::SceneObject>* intro :
         {&intro1, &intro2, &intro3, &intro4, &intro5, &intro6, &intro7, &intro8, &intro9, &intro10})
        (*intro)->setActive(false);
    OnObjectivePannelShow();
}

engine::Routine UIManager::Intro() {
    co_await engine::waitSeconds(4.0);
    intro10->setActive(false);
}

// Stops time alone: no panel, no change to `pause` and the touch controls stay.
void UIManager::tempPaue() { setTimeScale(0.0f); }

void UIManager::ShowVictory() {}
