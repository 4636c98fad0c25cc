#pragma once
// The mission screens: the objective panel, pause and resume (the back key and
// the on-screen buttons), the level-complete and level-failed panels, and
// leaving the mission (main menu, restart, next mission). The only part of the
// game that changes the time scale.
#include "mission/player_data.h"

#include "engine/core/scene_object.h"

class UIManager : public engine::Component {
public:
    engine::AssetRef<PlayerData> playerData;
    // Gameplay panels.
    engine::Ref<engine::SceneObject> ObjectivePannel;  // child 1 carries the objective's label
    engine::Ref<engine::SceneObject> LevelCompletePannel;
    engine::Ref<engine::SceneObject> LevelFailedPannel;
    engine::Ref<engine::SceneObject> PausePannel;
    engine::Ref<engine::SceneObject> AchivementPannel;  // not read
    engine::Ref<engine::SceneObject> InventoryPannel;   // not read
    engine::Ref<engine::SceneObject> WatchVideoPannel;  // not read

    // The live mission screens.
    static engine::Ref<UIManager> Instance;

    engine::Ref<engine::SceneObject> cf;  // root of the on-screen touch controls
    engine::Ref<engine::SceneObject> intro1, intro2, intro3, intro4, intro5, intro6, intro7, intro8, intro9, intro10;

    void OnObjectivePannelShow();
    void ObjectPannelOKBtnClick();
    void PauseMenu();
    void PauseButton();
    void OnGamePausePannelShow();
    void OnGameResume();
    void OnMainMenuButtonClick();
    void OnRestartLevel();
    void RestartLevel();
    void OnNextLevel();
    void OnLevelCompletePannelShow();
    void OnLevelFailedPannelShow();
    void Skip();
    void tempPaue();
    void ShowVictory();

    bool paused() const { return pause; }

    static void describe(engine::TypeBuilder<UIManager>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    // Focus lost, the window minimised or the app sent to the background: the
    // back key's pause without its ad, whatever state the mission was in;
    // nothing happens on return (the pause panel waits for the player).
    void onApplicationPause(bool paused) override;

private:
    engine::Routine LevelComplete();
    engine::Routine Intro();
    // The back key's two halves, without its ad: the pause panel up, time
    // stopped, the touch controls away; and back again.
    void enterPause();
    void leavePause();
    void setTimeScale(float scale);
    void reloadMissionScene();
    // The pause panel's "Objective" label (if it has one) shows the mission's
    // objective again, and the step it has reached.
    void showObjectiveOnPause();

    bool pause = false;
};
